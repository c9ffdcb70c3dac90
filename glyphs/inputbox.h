// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Cyrillic input box: the word being typed with its cursor, the key handling of the
// typing screens, and the picture imgCBOX on which typed and stored words are drawn.
#include "glyphs/atlas.h"
#include "glyphs/keymap.h"
#include "glyphs/keytranslate.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <cstdint>

namespace glyphs {

constexpr int BoxHeight = 27;
// Widths of imgCBOX on the list editor, the show screen and the test screen.
constexpr int EditorBoxWidth = 358;
constexpr int ShowBoxWidth = 369;
constexpr int TestBoxWidth = 368;
constexpr int TypeTopOffset = 17;  // typed cells always come from the list editor's grid
constexpr int FullBox = 25;        // TypeCursor of a full box

// FocusMode: which part of a typing screen receives the keys.
constexpr int16_t FocusBox = 1;     // the Cyrillic input box
constexpr int16_t FocusNative = 2;  // the native entry field edtNATIVE (list editor only)
constexpr int16_t FocusList = 3;    // the list: PageUp and PageDown move through the rows

// The word being typed on a typing screen. Every place from TypeCursor to 24 holds
// BlankGlyph; the places before it hold what was typed (BlankGlyph where Space was).
struct TypingState {
    GlyphWord TypedWord;
    int16_t TypeCursor = 0;  // 0..25; 25 means the box is full

    TypingState() { ResetTypedWord(); }
    // Every place := BlankGlyph, TypeCursor := 0. The picture is not touched.
    void ResetTypedWord();
    // Place 0 holds BlankGlyph (a word that begins with a typed Space counts as empty).
    bool TypedWordIsEmpty() const;
};

// The typing steps of a key in FocusBox mode, once the key map has given `code`:
// NoGlyph and -1 type nothing; Backspace first steps the cursor back (not below 0); a
// full box ignores the key; otherwise `code` is stored at the cursor and the cursor
// advances (Backspace leaves it on the place just blanked). Returns the place written,
// which the caller draws, or -1 when nothing was written.
int TypeGlyphCode(TypingState& state, int code, bool backspace);

// What a key-down event asks of the screen after the input box has seen it.
enum class KeyAction {
    None,         // nothing (also: a key that types nothing, a full box, mode 2)
    Typed,        // a cell was written into TypedWord and drawn into the box
    NextRow,      // FocusList and PageDown: the screen's next-row operation
    PreviousRow,  // FocusList and PageUp: the screen's previous-row operation
};

class GlyphBox;

// The whole key handling of a typing screen's FormKeyDown for `focusMode`. In FocusBox
// mode the key is looked up in `map` at its ShiftLevel, typed into `state` and the cell
// drawn into `box`; in FocusList mode only PageDown and PageUp give an action; in
// FocusNative mode nothing happens. The key is never consumed: the caller lets it go on
// to the focused control.
KeyAction InputBoxKeyDown(int16_t focusMode, const VirtualKey& key, const KeyGlyphMap& map,
                          TypingState& state, GlyphBox& box, const QImage& atlas);

// The picture imgCBOX: width x 27 pixels at PictureScale, white at first (Format_RGB32). It shows
// what it holds at its top left; a left click on it emits clicked().
class GlyphBox : public QWidget {
    Q_OBJECT
public:
    GlyphBox(QWidget* parent, const char* name, QRect geometry);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // Paints the whole picture white.
    void ClearGlyphBox();
    // Draws all 25 places of `word`, place i at (14 i, 0), from the atlas grid at
    // `topOffset` (16 on the show screen, 17 on the test screen). A shorter word thus
    // erases what a longer one left.
    void DrawGlyphWordInBox(const QImage& atlas, const GlyphWord& word, int topOffset);
    // Draws a typed cell of place `place` (0..24) at (14 place + 1, 2), top offset 17.
    void DrawTypedCell(const QImage& atlas, int code, int place);
    // Writes 25 spaces in Courier New 14 pt, opaque white, with their top left at (0, y).
    // This blanks only the band that the 25 spaces cover (about 275 x 22 pixels), not
    // the whole box; ClearGlyphBox blanks everything.
    void BlankWithSpaces(int y);

signals:
    void clicked();  // left button pressed and released on the box

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage image_;
    bool pressed_ = false;
};

// Paints the part `rect` (layout pixels) of `widget` from `picture` at its top left, device
// pixel for device pixel at the picture's scale; white where the widget is larger.
void DrawPictureOn(QWidget* widget, const QRect& rect, const QImage& picture);

// The text of 25 spaces (the native field's "untouched" text and the blanking text).
QString TwentyFiveSpaces();

// Writes `text` on `picture` in Courier New 14 pt (19 pixels), black, on an opaque white
// background, with the top left of its text cell at (x, y), as the screens write on their
// pictures. Returns the rectangle painted (before clipping to the picture). Places are
// layout pixels; on a picture of a higher scale the letters are drawn at its resolution.
QRect WritePictureText(QImage& picture, int x, int y, const QString& text);

// The same with the font set up once: finding the font and its metrics costs more than
// writing a row's text, so a picture that is written on often keeps one of these.
class PictureText {
public:
    PictureText();
    QRect write(QImage& picture, int x, int y, const QString& text) const;

private:
    const QFont& scaledFont(int scale) const;

    QFont font_;  // at 100 %
    QFontMetrics metrics_;
    mutable QFont scaledFont_;
    mutable int fontScale_ = 1;
};

}  // namespace glyphs
