// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the list canvas: rows of 27 pixels, the scroll range rules, scrolling a
// row into view and the row under a point. Plain functions, so the numbers can be checked
// without a window; ListCanvas applies them to its scroll box.

namespace glyphs {

constexpr int RowHeight = 27;
constexpr int CanvasWidth = 757;    // the list canvas picture, on every screen
constexpr int CanvasHeight = 2727;  // 101 rows: 99 pairs and two empty rows

// Outer heights H of the three scroll boxes (border included).
constexpr int EditorScrollBoxHeight = 273;
constexpr int ShowScrollBoxHeight = 370;
constexpr int TestScrollBoxHeight = 222;

// The top margins of ScrollRowIntoView: 27 after PageDown and appends, 54 after PageUp
// (aligns the row with the top of the view).
constexpr int MarginDown = 27;
constexpr int MarginUp = 54;

// Row k (from 1) covers the lines 27(k - 1) .. 27k - 1.
constexpr int RowTop(int k) {
    return RowHeight * (k - 1);
}

// How the scroll range follows the list. n is the number of pairs after the change; for
// ShowStepRule and AnswerRule it is p, the row just drawn.
enum ScrollRule {
    ShownRule,     // list editor shown; show screen shown with n > 0
    AppendRule,    // list editor, after a pair was appended
    RemoveRule,    // list editor, after a pair was removed (relative to the current range)
    InsertRule,    // list editor, after a pair was inserted (relative to the current range)
    ShowStepRule,  // show screen, after Continue drew row p and more pairs follow
    RestartRule,   // show screen, when the words are shown again
    AnswerRule,    // test screen, after answer row p was drawn
};

// The new range by `rule`. `currentRange` is used by RemoveRule and InsertRule only;
// `h` is the scroll box's outer height H.
int ListScrollRange(ScrollRule rule, int n, int currentRange, int h);

// The scroll position after bringing row k into view from `position`, before the scroll
// box keeps it within its limits: with y = 27k and v = h - 27, y - v when y - position > v;
// else y - 27 when y - position < topMargin; else `position` unchanged.
int ScrollRowIntoViewPosition(int k, int topMargin, int position, int h);

// What a scroll box makes of a position: between 0 and range - visibleHeight (0 when the
// range is smaller than the view).
int ClampScrollPosition(int position, int range, int visibleHeight);

// The row under the canvas line y: y div 27 + 1, at most n (0 for an empty list).
int RowAtPoint(int y, int n);

// SelectedRow after PageDown (one down, at most n) and PageUp (one up, at least 1); both
// return `selected` unchanged when n is 0.
int NextRow(int selected, int n);
int PreviousRow(int selected, int n);

}  // namespace glyphs
