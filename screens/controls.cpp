// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/controls.h"

#include "glyphs/atlas.h"
#include "glyphs/inputbox.h"

#include <QMouseEvent>
#include <QPainter>

namespace veldim {

// Builds the labels, panels and buttons of the screens and paints their shapes and pictures. The
// Make functions hand each widget to the parent passed in, which deletes it, so callers keep plain
// pointers. A Picture holds either a finished image or a source that can make one, and the first
// painting or image() call turns the source into the image.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text,
                  const QFont& font, Qt::Alignment align, QColor background, QColor foreground) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setFont(font);
    l->setAlignment(align);
    l->setWordWrap(false);
    l->setTextFormat(Qt::PlainText);
    l->setMargin(0);
    l->setIndent(0);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, foreground);
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        l->setAutoFillBackground(true);
    }
    l->setPalette(pal);
    return l;
}

QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry, QColor background,
                  Bevel bevel) {
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(geometry);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, Qt::black);
    p->setPalette(pal);
    p->setAutoFillBackground(true);
    switch (bevel) {
        case Bevel::None:
            p->setFrameStyle(QFrame::NoFrame);
            break;
        case Bevel::Lowered:
            p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            p->setLineWidth(1);
            break;
        case Bevel::SingleBorder:
            p->setFrameStyle(QFrame::Box | QFrame::Plain);
            p->setLineWidth(1);
            break;
    }
    return p;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& text,
                        const QFont& font) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFont(font);
    // In a dialog an auto-default button would take Enter while it has the focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QImage SquareGlyph(QColor square, int scale) {
    QImage img(16 * scale, 16 * scale, QImage::Format_ARGB32);
    // Set before the painter opens, so that the rectangles below count in layout pixels: at scale
    // 2 the black square covers device pixels 2 to 29 of 32.
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(1, 1, 14, 14, Qt::black);
    p.fillRect(2, 2, 12, 12, square);
    return img;
}

QPushButton* MakeGlyphButton(QWidget* parent, const char* name, QRect geometry, const QString& text,
                             const QFont& font, QColor square) {
    auto* b = MakeButton(parent, name, geometry, text, font);
    // The glyph at the screen's resolution too, so that it is not an enlarged 16 x 16.
    QIcon icon(QPixmap::fromImage(SquareGlyph(square)));
    if (const int s = glyphs::PictureScale(); s > 1)
        icon.addPixmap(QPixmap::fromImage(SquareGlyph(square, s)));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    return b;
}

Shape::Shape(QWidget* parent, const char* name, QRect geometry, bool dashed, QColor fill)
    : QWidget(parent), dashed_(dashed), fill_(fill) {
    setObjectName(QLatin1String(name));
    setGeometry(geometry);
    // Clicks on a shape go to the widget under it, as if the shape were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setPenWidth(int w) {
    if (w == penWidth_) return;
    penWidth_ = w;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (fill_.isValid()) p.fillRect(r, fill_);
    if (dashed_ && penWidth_ == 1) {
        // A 1-pixel dashed outline: 4 on, 2 off, along each side.
        QPen pen(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({4, 2});
        p.setPen(pen);
        // A 1-pixel pen draws one pixel past the rectangle's width and height, so both are cut by
        // one: a shape 372 wide is outlined from column 0 to 371.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    const int w = penWidth_;
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), Qt::black);
    // QRect::bottom() is the last row inside, hence the + 1: with height 33 and pen 3 the strip
    // starts at 30 and fills rows 30 to 32.
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), Qt::black);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), Qt::black);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), Qt::black);
}

Picture::Picture(QWidget* parent, const char* name, QRect geometry) : QWidget(parent) {
    setObjectName(QLatin1String(name));
    setGeometry(geometry);
    // Qt does not erase the background first, so paintEvent has to cover the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& Picture::image() {
    // The const overload does any pending loading. The cast is allowed because image_ is mutable,
    // but a change made through the reference is not repainted until update() is called.
    return const_cast<QImage&>(static_cast<const Picture*>(this)->image());
}

const QImage& Picture::image() const {
    if (source_) {
        image_ = source_();
        // Dropped only after it has returned, so the source runs once, yet is tried again at the
        // next call if it threw.
        source_ = nullptr;
    }
    return image_;
}

void Picture::setImage(const QImage& image) {
    // A source still pending would otherwise replace this image at the next image() call.
    source_ = nullptr;
    image_ = image;
    update();
}

void Picture::setImageSource(std::function<QImage()> source) {
    image_ = QImage();
    source_ = std::move(source);
    update();
}

void Picture::paintEvent(QPaintEvent* e) {
    glyphs::DrawPictureOn(this, e->rect(), image());
}

void Picture::mousePressEvent(QMouseEvent* e) {
    emit pressed(e->button(), e->position().toPoint());
    e->accept();
}

void Picture::mouseReleaseEvent(QMouseEvent* e) {
    // The widget pressed also gets the release when the mouse has left it, so the position decides
    // whether it was a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    e->accept();
}

}  // namespace veldim
