// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/atlas.h"

#include "glyphs/picturegen.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cstring>

static void initGlyphResources() {
    Q_INIT_RESOURCE(veldim_pictures);
}

namespace glyphs {

QRect GlyphCellRect(int code, int topOffset) {
    const int left = (code % CellsPerRow) * CellWidth + 4;
    const int top = (code / CellsPerRow) * CellHeight + topOffset;
    return QRect(left, top, CellWidth, CellHeight);
}

int PictureScale() {
    if (!qGuiApp) return 1;  // no screens yet: nothing is fixed before there are
    static const int scale = std::max(1, qRound(qGuiApp->devicePixelRatio()));
    return scale;
}

int ScaleOf(const QImage& picture) {
    return std::max(1, qRound(picture.devicePixelRatio()));
}

QImage MakeScaledPicture(QSize size, int scale) {
    QImage picture(size * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setDevicePixelRatio(scale);
    return picture;
}

QImage DevicePixels(QImage& picture) {
    uchar* bits = picture.bits();
    return QImage(bits, picture.width(), picture.height(), picture.bytesPerLine(),
                  picture.format());
}

QRect LayoutRect(const QImage& picture) {
    const int s = ScaleOf(picture);
    return QRect(0, 0, picture.width() / s, picture.height() / s);
}

namespace {

constexpr QRgb White = 0xffffffff;

// Both pictures in the program's own format: a cell is then copied line by line, which is
// what a painter in plain-copy mode does with them, without setting a painter up for each
// of the 25 cells of a row.
bool PlainPictures(const QImage& atlas, const QImage& target, bool blank) {
    return target.format() == QImage::Format_RGB32 &&
           (blank || (atlas.format() == QImage::Format_RGB32 && ScaleOf(atlas) == ScaleOf(target)));
}

QRect Scaled(const QRect& r, int s) {
    return QRect(r.topLeft() * s, r.size() * s);
}

// Copies `source` of `atlas` to `at` on `target`, in device pixels, clipped to both
// pictures as a painter clips: a part of the block outside the atlas is not copied, a part
// outside the target is dropped.
void CopyLines(const QImage& atlas, const QRect& source, QImage& target, QPoint at) {
    const QPoint offset = at - source.topLeft();  // from atlas to target coordinates
    const QRect dest = (source & atlas.rect()).translated(offset) & target.rect();
    if (dest.isEmpty()) return;
    const QPoint from = dest.topLeft() - offset;
    const size_t bytes = size_t(dest.width()) * sizeof(QRgb);
    const qsizetype inLine = atlas.bytesPerLine(), outLine = target.bytesPerLine();
    const uchar* in = atlas.constBits() + from.y() * inLine + from.x() * 4;
    uchar* out = target.bits() + dest.y() * outLine + dest.x() * 4;
    if (dest.width() == CellWidth) {  // a whole cell: a copy of known size, done inline
        for (int line = 0; line < dest.height(); ++line, in += inLine, out += outLine)
            std::memcpy(out, in, CellWidth * sizeof(QRgb));
        return;
    }
    for (int line = 0; line < dest.height(); ++line, in += inLine, out += outLine)
        std::memcpy(out, in, bytes);
}

void FillWhite(QImage& target, const QRect& rect) {
    const QRect dest = rect & target.rect();
    if (dest.isEmpty()) return;
    const qsizetype outLine = target.bytesPerLine();
    uchar* out = target.bits() + dest.y() * outLine + dest.x() * 4;
    for (int line = 0; line < dest.height(); ++line, out += outLine) {
        auto* pixels = reinterpret_cast<QRgb*>(out);
        std::fill(pixels, pixels + dest.width(), White);
    }
}

}  // namespace

void CopyGlyphCell(const QImage& atlas, int code, int topOffset, QImage& target, int left,
                   int top) {
    const bool blank = code < 0 || code > store::MaxGlyphCode;
    const QRect dest(left, top, CellWidth, CellHeight);
    if (PlainPictures(atlas, target, blank)) {
        const int s = ScaleOf(target);
        if (blank)
            FillWhite(target, Scaled(dest, s));
        else
            CopyLines(atlas, Scaled(GlyphCellRect(code, topOffset), s), target, dest.topLeft() * s);
        return;
    }
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (blank) {
        p.fillRect(dest, Qt::white);
        return;
    }
    p.drawImage(QRectF(dest), atlas,
                QRectF(Scaled(GlyphCellRect(code, topOffset), ScaleOf(atlas))));
}

void DrawGlyphWord(const QImage& atlas, const GlyphWord& word, int topOffset, QImage& target,
                   int x0, int y0) {
    for (int i = 0; i < store::GlyphWordPlaces; ++i)
        CopyGlyphCell(atlas, word[i], topOffset, target, x0 + CellWidth * i, y0);
}

namespace {
// Each picture is decoded once; the screens that show it share the one copy.
QImage LoadResourcePicture(const QString& path) {
    initGlyphResources();
    static QHash<QString, QImage> loaded;
    auto it = loaded.find(path);
    if (it == loaded.end())
        it = loaded.insert(path, QImage(path).convertToFormat(QImage::Format_RGB32));
    return *it;
}
}  // namespace

// Above 100 % each picture is drawn once at the screen's resolution and kept.
QImage LoadGlyphAtlas() {
    if (PictureScale() == 1) return LoadResourcePicture(QStringLiteral(":/veldim/atlas.png"));
    static const QImage drawn = DrawAtlasPicture(PictureScale());
    return drawn;
}

QImage LoadKeyboardPicture() {
    if (PictureScale() == 1) return LoadResourcePicture(QStringLiteral(":/veldim/keyboard.png"));
    static const QImage drawn = DrawKeyboardPicture(LoadGlyphAtlas(), PictureScale());
    return drawn;
}

QImage LoadArrowPicture(bool up) {
    if (PictureScale() == 1)
        return LoadResourcePicture(up ? QStringLiteral(":/veldim/arrow_up.png")
                                      : QStringLiteral(":/veldim/arrow_down.png"));
    static const QImage drawnUp = DrawArrowPicture(true, PictureScale());
    static const QImage drawnDown = DrawArrowPicture(false, PictureScale());
    return up ? drawnUp : drawnDown;
}

}  // namespace glyphs
