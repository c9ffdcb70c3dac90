// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/scrollrules.h"

#include <algorithm>

namespace glyphs {

int ListScrollRange(ScrollRule rule, int n, int currentRange, int h) {
    const int r = RowHeight;
    switch (rule) {
        case ShownRule:
            return r * (n + 2) < h ? h : r * (n + 1);
        case AppendRule:
            return r * (n + 1) < h ? h : r * (n + 1);
        case RemoveRule:
            // This rule and InsertRule step the current range by one row instead of computing it
            // from n, so currentRange must be up to date.
            return r * n < h ? h : currentRange - r;
        case InsertRule:
            return r * n < h ? h : currentRange + r;
        case ShowStepRule:
            return r * (n + 2) < h ? h : r * (n + 3);
        case RestartRule:
            return h;
        case AnswerRule:
            return r * (n + 1) < h ? h : r * (n + 2);
    }
    return currentRange;
}

int ScrollRowIntoViewPosition(int k, int topMargin, int position, int h) {
    const int y = RowHeight * k;  // the line just below row k
    const int v = h - RowHeight;
    // Both tests look at the position as it was; with the heights of the three boxes they
    // never both hold.
    int result = position;
    // With h 300, row 12 at position 0 has y 324, beyond v 273; the result 51 leaves one row
    // height free below it.
    if (y - position > v) result = y - v;
    if (y - position < topMargin) result = y - RowHeight;
    return result;
}

int ClampScrollPosition(int position, int range, int visibleHeight) {
    // The floor of 0 keeps the clamp bounds in order when the range is shorter than the view.
    const int maximum = std::max(0, range - visibleHeight);
    return std::clamp(position, 0, maximum);
}

int RowAtPoint(int y, int n) {
    const int k = y / RowHeight + 1;
    return k > n ? n : k;
}

int NextRow(int selected, int n) {
    if (n == 0) return selected;
    return std::min(selected + 1, n);
}

// With nothing selected (0), a list that has rows yields row 1.
int PreviousRow(int selected, int n) {
    if (n == 0) return selected;
    return std::max(selected - 1, 1);
}

}  // namespace glyphs
