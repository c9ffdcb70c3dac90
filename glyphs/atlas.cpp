#include "glyphs/atlas.h"

#include <QPainter>

static void initGlyphResources() {
    Q_INIT_RESOURCE(veldim_pictures);
}

namespace glyphs {

QRect GlyphCellRect(int code, int topOffset) {
    const int left = (code % CellsPerRow) * CellWidth + 4;
    const int top = (code / CellsPerRow) * CellHeight + topOffset;
    return QRect(left, top, CellWidth, CellHeight);
}

void CopyGlyphCell(const QImage& atlas, int code, int topOffset, QImage& target, int left,
                   int top) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect dest(left, top, CellWidth, CellHeight);
    if (code < 0 || code > store::MaxGlyphCode) {
        p.fillRect(dest, Qt::white);
        return;
    }
    p.drawImage(dest.topLeft(), atlas, GlyphCellRect(code, topOffset));
}

void DrawGlyphWord(const QImage& atlas, const GlyphWord& word, int topOffset, QImage& target,
                   int x0, int y0) {
    for (int i = 0; i < store::GlyphWordPlaces; ++i)
        CopyGlyphCell(atlas, word[i], topOffset, target, x0 + CellWidth * i, y0);
}

QImage LoadGlyphAtlas() {
    initGlyphResources();
    return QImage(QStringLiteral(":/veldim/atlas.png")).convertToFormat(QImage::Format_RGB32);
}

QImage LoadKeyboardPicture() {
    initGlyphResources();
    return QImage(QStringLiteral(":/veldim/keyboard.png")).convertToFormat(QImage::Format_RGB32);
}

QImage LoadArrowPicture(bool up) {
    initGlyphResources();
    return QImage(up ? QStringLiteral(":/veldim/arrow_up.png")
                     : QStringLiteral(":/veldim/arrow_down.png"))
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace glyphs
