// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon, a green V on lilac in a black frame, at every size the desktop
// asks for, and writes it as a scalable SVG from the same shapes, so that all of them agree.
// Run from the top of the checkout after changing the shapes:
//   build/tools/gen_icons resources
// writes resources/icon.png (the windows' 16 x 16 icon), resources/icons/veldim-N.png and
// resources/icons/veldim.svg. With --check it writes nothing and fails when a committed
// file differs from what it would write (a test runs that).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The shapes, on a grid of 16 units: the size of the smallest icon, where a unit is a pixel
// and the frame falls on whole pixels.
constexpr int Grid = 16;
constexpr double Frame = 1.0;  // width of the black frame
const QColor FrameColour(0x00, 0x00, 0x00);
const QColor Background(0xD8, 0xB0, 0xFF);  // the information screen's colour
const QColor Letter(0x00, 0x80, 0x00);
const QPolygonF V(
    {{3.0, 3.0}, {7.0, 3.0}, {8.0, 7.5}, {9.0, 3.0}, {13.0, 3.0}, {10.0, 14.0}, {6.0, 14.0}});

const int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size) / Grid, double(size) / Grid);
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(0, 0, Grid, Grid), FrameColour);
    p.fillRect(QRectF(Frame, Frame, Grid - 2 * Frame, Grid - 2 * Frame), Background);
    QPainterPath path;
    path.addPolygon(V);
    path.closeSubpath();
    p.fillPath(path, Letter);
    return image;
}

QByteArray svgText() {
    QByteArray points;
    for (const QPointF& pt : V)
        points += QByteArray::number(pt.x()) + ',' + QByteArray::number(pt.y()) + ' ';
    points.chop(1);
    const QByteArray inner = QByteArray::number(Grid - 2 * Frame);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 " +
           QByteArray::number(Grid) + ' ' + QByteArray::number(Grid) +
           "\">\n"
           "  <rect x=\"0\" y=\"0\" width=\"" +
           QByteArray::number(Grid) + "\" height=\"" + QByteArray::number(Grid) + "\" fill=\"" +
           FrameColour.name().toLatin1() +
           "\"/>\n"
           "  <rect x=\"" +
           QByteArray::number(Frame) + "\" y=\"" + QByteArray::number(Frame) + "\" width=\"" +
           inner + "\" height=\"" + inner + "\" fill=\"" + Background.name().toLatin1() +
           "\"/>\n"
           "  <polygon points=\"" +
           points + "\" fill=\"" + Letter.name().toLatin1() + "\"/>\n</svg>\n";
}

struct Output {
    QString path;
    QByteArray svg;  // the SVG's text, or empty for a picture
    QImage image;
};

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: gen_icons [--check] <resources directory>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[argc - 1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "gen_icons: no directory %s\n", argv[argc - 1]);
        return 1;
    }
    std::vector<Output> outputs;
    // The windows' icon: no alpha channel, like the other pictures the program shows.
    outputs.push_back(
        {dir.filePath("icon.png"), {}, drawIcon(16).convertToFormat(QImage::Format_RGB888)});
    for (int size : Sizes)
        outputs.push_back(
            {dir.filePath(QStringLiteral("icons/veldim-%1.png").arg(size)), {}, drawIcon(size)});
    outputs.push_back({dir.filePath("icons/veldim.svg"), svgText(), {}});

    int differing = 0;
    for (const Output& out : outputs) {
        if (check) {
            bool same;
            if (!out.svg.isEmpty()) {
                QFile f(out.path);
                same = f.open(QIODevice::ReadOnly) && f.readAll() == out.svg;
            } else {
                const QImage committed(out.path);
                same = !committed.isNull() &&
                       committed.convertToFormat(out.image.format()) == out.image;
            }
            if (!same) {
                std::fprintf(stderr, "gen_icons: %s differs from the drawing (run gen_icons)\n",
                             qPrintable(out.path));
                ++differing;
            }
            continue;
        }
        QDir().mkpath(QFileInfo(out.path).absolutePath());
        bool ok;
        if (!out.svg.isEmpty()) {
            QFile f(out.path);
            ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                 f.write(out.svg) == out.svg.size();
        } else {
            ok = out.image.save(out.path, "PNG");
        }
        if (!ok) {
            std::fprintf(stderr, "gen_icons: cannot write %s\n", qPrintable(out.path));
            return 1;
        }
        std::printf("%s\n", qPrintable(out.path));
    }
    return differing ? 1 : 0;
}
