// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small controls with the looks the screens ask for (labels with a background colour,
// panels with a lowered bevel, hollow or filled rectangle shapes, buttons with a square
// glyph). Every control gets its given name as objectName, so tests find it by name.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace veldim {

// A label of fixed place and size. An invalid `background` leaves it transparent.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text,
                  const QFont& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                  QColor background = QColor(), QColor foreground = Qt::black);

enum class Bevel { None, Lowered, SingleBorder };
// A panel: a plain area of one colour, with a lowered bevel or a 1-pixel black border.
QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry, QColor background,
                  Bevel bevel);

// A push button; Enter is handled by the window (default button), never by the button.
QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& text,
                        const QFont& font);
// A button with a 16 x 16 glyph left of its caption: a 12 x 12 square of `square` inside a
// 1-pixel black frame, with a 1-pixel transparent margin.
QPushButton* MakeGlyphButton(QWidget* parent, const char* name, QRect geometry, const QString& text,
                             const QFont& font, QColor square);
// At `scale` device pixels to a pixel (the same 16 x 16 layout pixels).
QImage SquareGlyph(QColor square, int scale = 1);

// A rectangle shape. With pen width 1 and `dashed` the outline is a 1-pixel dashed line; a
// wider dashed pen draws solid, as on the original platform. The outline lies inside
// the shape's rectangle.
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(QWidget* parent, const char* name, QRect geometry, bool dashed, QColor fill = QColor());
    void setPenWidth(int w);
    int penWidth() const { return penWidth_; }
    bool dashed() const { return dashed_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dashed_;
    QColor fill_;
    int penWidth_ = 1;
};

// A picture control that shows a QImage at its top-left corner and reports presses.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(QWidget* parent, const char* name, QRect geometry);
    QImage& image();
    const QImage& image() const;
    void setImage(const QImage& image);
    // The picture is made by `source` when it is first needed (shown, or asked for), not
    // at start-up, where decoding every screen's pictures would delay the first window.
    void setImageSource(std::function<QImage()> source);

signals:
    void pressed(Qt::MouseButton button, QPoint point);  // any mouse button
    void clicked();                                      // left button released inside

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    mutable QImage image_;
    mutable std::function<QImage()> source_;
};

}  // namespace veldim
