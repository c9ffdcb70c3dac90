// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/inputbox.h"

#include "glyphs/fonts.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace glyphs {

void TypingState::ResetTypedWord() {
    TypedWord.fill(BlankGlyph);
    TypeCursor = 0;
}

bool TypingState::TypedWordIsEmpty() const {
    return TypedWord[0] == BlankGlyph;
}

int TypeGlyphCode(TypingState& state, int code, bool backspace) {
    // This test comes before the cursor moves, so a key that types nothing leaves both the word
    // and the cursor as they were.
    if (code == NoGlyph || code == -1) return -1;
    // Stepping back before the full-box test lets Backspace work in a full box: TypeCursor 25
    // becomes 24 and place 24 is overwritten. At cursor 0 it rewrites place 0 and stays there.
    if (backspace && state.TypeCursor > 0) --state.TypeCursor;
    if (state.TypeCursor >= FullBox) return -1;  // a full box ignores the key silently
    const int place = state.TypeCursor;
    state.TypedWord[place] = code;
    // Backspace stays on the place it has just blanked.
    if (!backspace) ++state.TypeCursor;
    return place;
}

KeyAction InputBoxKeyDown(int16_t focusMode, const VirtualKey& key, const KeyGlyphMap& map,
                          TypingState& state, GlyphBox& box, const QImage& atlas) {
    if (focusMode == FocusBox) {
        const int level = ShiftLevel(key.shift, key.alt, key.ctrl);
        const int code = map.lookup(key.code, level);
        // Backspace goes through the map like other keys: its looked-up code is what gets stored
        // and drawn, and without a code it does nothing.
        const int place = TypeGlyphCode(state, code, key.code == vk::Back);
        if (place < 0) return KeyAction::None;
        box.DrawTypedCell(atlas, code, place);
        return KeyAction::Typed;
    }
    if (focusMode == FocusList) {
        if (key.code == vk::Next) return KeyAction::NextRow;
        if (key.code == vk::Prior) return KeyAction::PreviousRow;
    }
    return KeyAction::None;  // FocusNative: the native field gets the key
}

GlyphBox::GlyphBox(QWidget* parent, const char* name, QRect geometry)
    : QWidget(parent), image_(MakeScaledPicture(geometry.size(), PictureScale())) {
    setObjectName(QLatin1String(name));
    setGeometry(geometry);
    // Qt no longer clears the background before a paint, so paintEvent has to cover all of the
    // exposed rectangle; DrawPictureOn does this with the picture and white.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlyphBox::ClearGlyphBox() {
    image_.fill(Qt::white);
    update();
}

void GlyphBox::DrawGlyphWordInBox(const QImage& atlas, const GlyphWord& word, int topOffset) {
    DrawGlyphWord(atlas, word, topOffset, image_, 0, 0);
    update(0, 0, CellWidth * store::GlyphWordPlaces, BoxHeight);
}

void GlyphBox::DrawTypedCell(const QImage& atlas, int code, int place) {
    // Place 24 gives left 337, so the cell covers columns 337 to 350. Its rows run from 2 to 28,
    // and the copy clips those below the 27-row picture.
    const int left = CellWidth * place + 1;
    CopyGlyphCell(atlas, code, TypeTopOffset, image_, left, 2);
    update(left, 2, CellWidth, CellHeight);
}

void GlyphBox::BlankWithSpaces(int y) {
    update(WritePictureText(image_, 0, y, TwentyFiveSpaces()));
}

void GlyphBox::paintEvent(QPaintEvent* e) {
    DrawPictureOn(this, e->rect(), image_);
}

void DrawPictureOn(QWidget* widget, const QRect& rect, const QImage& picture) {
    QPainter p(widget);
    // White only where the widget is larger than its picture: the picture covers the rest.
    const QRect inImage = rect & LayoutRect(picture);
    if (inImage != rect) p.fillRect(rect, Qt::white);
    // The target is in layout pixels but the source in the picture's own pixels: at scale 2 the
    // area (14, 0, 14, 27) is read from (28, 0, 28, 54).
    const int s = ScaleOf(picture);
    if (!inImage.isEmpty())
        p.drawImage(QRectF(inImage), picture,
                    QRectF(QRect(inImage.topLeft() * s, inImage.size() * s)));
}

void GlyphBox::mousePressEvent(QMouseEvent* e) {
    // A press of another button clears the flag, so it cancels a left click in progress.
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void GlyphBox::mouseReleaseEvent(QMouseEvent* e) {
    const bool click =
        pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    // Emitted last, when pressed_ is already reset, so a slot may do anything to the box without
    // later code here touching it.
    if (click) emit clicked();
}

QString TwentyFiveSpaces() {
    return QString(store::NativeTextMax, QLatin1Char(' '));
}

QRect WritePictureText(QImage& picture, int x, int y, const QString& text) {
    return PictureText().write(picture, x, y, text);
}

namespace {
constexpr int PictureTextPixels = 19;
}

// metrics_ is built from font_, so font_ must stay declared before it in the class.
PictureText::PictureText()
    : font_(pictureFont(QStringLiteral("Courier New"), PictureTextPixels)), metrics_(font_) {}

// Keeps the font of the last scale asked for. fontScale_ starts at 1 with scaledFont_ not set up,
// so this is only for scales above 1, as write() calls it.
const QFont& PictureText::scaledFont(int scale) const {
    if (scale != fontScale_) {
        // The font at the screen's resolution, its letters spread to exactly `scale` times
        // the 100 % advance, so that a text covers the same layout pixels at every scale.
        QFont f = pictureFont(QStringLiteral("Courier New"), PictureTextPixels * scale);
        const QFontMetrics m(f);
        const QLatin1Char em('M');
        // If M advances 11 pixels at 100 % and 23 in the font for scale 2, the spacing is 2 * 11 -
        // 23 = -1. One letter serves for all because the font is monospaced.
        f.setLetterSpacing(QFont::AbsoluteSpacing,
                           scale * metrics_.horizontalAdvance(em) - m.horizontalAdvance(em));
        scaledFont_ = f;
        fontScale_ = scale;
    }
    return scaledFont_;
}

QRect PictureText::write(QImage& picture, int x, int y, const QString& text) const {
    // Measured with the 100 % font at every scale, so callers get the same layout rectangle to
    // update.
    const QRect cell(x, y, metrics_.horizontalAdvance(text), metrics_.height());
    const int s = ScaleOf(picture);
    if (s == 1) {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(cell, Qt::white);
        p.setFont(font_);
        p.setPen(Qt::black);
        p.drawText(x, y + metrics_.ascent(), text);
        return cell;
    }
    // Above 100 % the letters are laid out on the device pixels, on the 100 % baseline.
    QImage device = DevicePixels(picture);
    QPainter p(&device);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(cell.topLeft() * s, cell.size() * s), Qt::white);
    p.setFont(scaledFont(s));
    p.setPen(Qt::black);
    p.drawText(x * s, (y + metrics_.ascent()) * s, text);
    return cell;
}

}  // namespace glyphs
