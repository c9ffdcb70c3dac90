// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/listcanvas.h"

#include "glyphs/inputbox.h"

#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace glyphs {

ListScrollBox::ListScrollBox(QWidget* parent, const char* name, QRect geometry, bool tracking)
    : QAbstractScrollArea(parent) {
    setObjectName(QLatin1String(name));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setGeometry(geometry);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list is entered by Tab; a click on a row selects it without moving the focus.
    setFocusPolicy(Qt::TabFocus);
    QScrollBar* bar = verticalScrollBar();
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setTracking(tracking);
    bar->setSingleStep(8);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    connect(bar, &QScrollBar::valueChanged, this, &ListScrollBox::positionChanged);
    updateBar();
}

void ListScrollBox::setRange(int range) {
    range_ = range;
    updateBar();
}

void ListScrollBox::setPosition(int position) {
    verticalScrollBar()->setValue(ClampScrollPosition(position, range_, visibleHeight()));
}

int ListScrollBox::position() const {
    return verticalScrollBar()->value();
}

// From the fixed geometry rather than the viewport, which is laid out only once shown.
int ListScrollBox::visibleHeight() const {
    return height() - 2 * frameWidth();
}

void ListScrollBox::setCanvas(QWidget* canvas) {
    canvas_ = canvas;
    if (canvas->parentWidget() != viewport()) canvas->setParent(viewport());
    placeCanvas();
}

void ListScrollBox::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    emit focusEntered();
}

// The window's key handling decides what PageUp and PageDown do; the box itself never
// scrolls on a key.
void ListScrollBox::keyPressEvent(QKeyEvent* e) {
    e->ignore();
}

void ListScrollBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateBar();
}

void ListScrollBox::scrollContentsBy(int, int) {
    placeCanvas();
}

void ListScrollBox::updateBar() {
    QScrollBar* bar = verticalScrollBar();
    const int view = visibleHeight();
    bar->setPageStep(view);
    bar->setRange(0, std::max(0, range_ - view));  // also keeps the position in range
    placeCanvas();
}

void ListScrollBox::placeCanvas() {
    if (canvas_) canvas_->move(0, -position());
}

ListCanvas::ListCanvas(ListScrollBox* box, const char* name, const ListCanvasParams& params)
    : QWidget(box->viewport()), box_(box), params_(params) {
    setObjectName(QLatin1String(name));
    resize(CanvasWidth, CanvasHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    box->setCanvas(this);
}

ListCanvas::~ListCanvas() = default;

namespace {

// The picture's device pixels: CanvasWidth x CanvasHeight layout pixels at PictureScale.
qsizetype PictureLine() {
    return qsizetype(CanvasWidth) * PictureScale() * 4;
}
size_t PictureBytes() {
    return size_t(PictureLine()) * CanvasHeight * PictureScale();
}

#ifdef Q_OS_UNIX
void unmapPicture(void* pixels) {
    munmap(pixels, PictureBytes());
}
#endif

// Pictures of hidden screens, still mapped.
std::vector<QImage>& Released() {
    static std::vector<QImage> released;
    return released;
}
constexpr int ReleaseDelayMs = 100;

// A white canvas picture. Its 8 MB (at 100 %) are mapped from the system for it alone, so
// that giving the picture back returns them at once; the heap would keep them after the
// first few.
QImage MakeWhitePicture() {
    Released().clear();  // never two pictures where one will do
    const int s = PictureScale();
#ifdef Q_OS_UNIX
    void* pixels =
        mmap(nullptr, PictureBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels != MAP_FAILED) {
        std::memset(pixels, 0xFF, PictureBytes());  // every RGB32 pixel 0xFFFFFFFF: white
        QImage picture(static_cast<uchar*>(pixels), CanvasWidth * s, CanvasHeight * s,
                       PictureLine(), QImage::Format_RGB32, unmapPicture, pixels);
        picture.setDevicePixelRatio(s);
        return picture;
    }
#endif
    return MakeScaledPicture(QSize(CanvasWidth, CanvasHeight), s);
}

QImage& Spare() {
    static QImage spare;
    return spare;
}

}  // namespace

QImage& ListCanvas::picture() {
    QImage& picture = canvasPicture();
    // What the caller draws is not known: all of it counts as drawn on.
    drawnBottom_ = CanvasHeight;
    return picture;
}

QImage& ListCanvas::canvasPicture() {
    if (picture_.isNull()) {
        picture_ = Spare().isNull() ? MakeWhitePicture() : std::exchange(Spare(), QImage());
        drawnBottom_ = 0;
    }
    return picture_;
}

void ListCanvas::drawnOn(const QRect& r) {
    drawnBottom_ = std::max(drawnBottom_, std::min(r.bottom() + 1, CanvasHeight));
}

void ListCanvas::ReleasePicture() {
    if (picture_.isNull()) return;
    // Unmapping takes milliseconds (33 MB at 200 %), which the switch to the next screen
    // would wait for: it is done once that screen is drawn.
    Released().push_back(std::exchange(picture_, QImage()));
    if (Released().size() == 1) QTimer::singleShot(ReleaseDelayMs, [] { Released().clear(); });
}

bool ListCanvas::hasReleasedPictures() {
    return !Released().empty();
}

void ListCanvas::PrepareSparePicture() {
    if (Spare().isNull()) Spare() = MakeWhitePicture();
}

void ListCanvas::DropSparePicture() {
    Spare() = QImage();
}

bool ListCanvas::hasSparePicture() {
    return !Spare().isNull();
}

void ListCanvas::ClearListCanvas() {
    // A picture given back while the screen was hidden is made anew, already white: the
    // 757 x 2727 pixels need not be painted white twice. Below the lowest line drawn on
    // since it was last white it is white already (at 200 % the picture is 33 MB).
    if (hasPicture() && drawnBottom_ > 0) {
        const int lines = drawnBottom_ * ScaleOf(picture_);
        uchar* bits = picture_.bits();
        std::memset(bits, 0xFF, size_t(picture_.bytesPerLine()) * size_t(lines));  // RGB32 white
    } else {
        canvasPicture();
    }
    drawnBottom_ = 0;
    updateInView(rect());
}

void ListCanvas::DrawPairRow(const QImage& atlas, int k, const GlyphWord& word,
                             const QString& text) {
    const int top = RowTop(k);
    DrawGlyphWord(atlas, word, params_.atlasTopOffset, canvasPicture(), 2, top);
    const QRect strip(2, top, CellWidth * store::GlyphWordPlaces, RowHeight);
    drawnOn(strip);
    updateInView(strip);
    writeText(params_.textColumnX(), top + params_.pairTextOffset, PadNativeText(text));
}

void ListCanvas::CopyTypedRow(int k, const QImage& box, const QString& text) {
    const int top = RowTop(k);
    const QRect target(1, top, params_.boxWidth, BoxHeight);
    // The strip reaches one column right of and two lines below the box picture; those
    // pixels come out white, like a cleared row.
    const QRect source = QRect(1, 2, params_.boxWidth, BoxHeight) & LayoutRect(box);
    {
        QPainter p(&canvasPicture());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(target, Qt::white);
        const int s = ScaleOf(box);
        p.drawImage(QRectF(QRect(target.topLeft(), source.size())), box,
                    QRectF(QRect(source.topLeft() * s, source.size() * s)));
    }
    drawnOn(target);
    updateInView(target);
    writeText(params_.textColumnX(), top + params_.typedTextOffset, PadNativeText(text));
}

void ListCanvas::DrawRowFrame(int k, const QColor& colour) {
    // A 2-pixel line on the coordinate c covers c - 1 and c, so all four sides of the
    // rectangle (0, y1)..(757, y2) fall inside the picture (left at x = 0, right at 756) and
    // the shared line of two neighbouring rows is the same two pixel lines for both.
    const int y1 = RowTop(k) - 1;
    const int y2 = RowHeight * k - 1;
    const int w = CanvasWidth;
    const QRect outline(-1, y1 - 1, w + 2, y2 - y1 + 2);
    {
        QPainter p(&canvasPicture());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(-1, y1 - 1, w + 2, 2), colour);
        p.fillRect(QRect(-1, y2 - 1, w + 2, 2), colour);
        p.fillRect(QRect(-1, y1 - 1, 2, y2 - y1 + 2), colour);
        p.fillRect(QRect(w - 1, y1 - 1, 2, y2 - y1 + 2), colour);
    }
    drawnOn(outline);
    updateInView(outline);
}

void ListCanvas::WriteCanvasText(int x, int y, const QString& text) {
    writeText(x, y, text);
}

namespace {

// What writing a text leaves in the picture, relative to the place it is written at: its
// cell painted white and the pixels of its letters. The list font draws without
// antialiasing, so each pixel a letter touches takes the pen's colour whatever was under
// it, and the same text written at another whole-pixel place touches the same pixels
// moved: a text written once is written again from these runs, without laying it out
// and drawing it again (a list is drawn anew after every change).
struct TextPixels {
    struct Run {
        int y, x, length;
        QRgb colour;
    };
    QRect cell;
    std::vector<Run> runs;
};

constexpr int TextMargin = 8;  // room around the cell for letters that reach out of it
constexpr int MaxRecordedTexts = 256;

// Writes `text` into a white scratch picture and reads back what it drew; nothing when
// the letters reach the edge of the room around the cell (they might reach further).
std::optional<TextPixels> RecordText(const PictureText& writer, const QString& text) {
    // Recorded in device pixels, at the scale of every canvas picture.
    const int s = PictureScale();
    static QImage scratch;
    if (scratch.isNull()) scratch = MakeScaledPicture(QSize(640, 64), s);
    TextPixels t;
    t.cell =
        writer.write(scratch, TextMargin, TextMargin, text).translated(-TextMargin, -TextMargin);
    const QRect room = t.cell.adjusted(-TextMargin, -TextMargin, TextMargin, TextMargin)
                           .translated(TextMargin, TextMargin);
    const QRect deviceRoom(room.topLeft() * s, room.size() * s);
    const QRect device(0, 0, scratch.width(), scratch.height());
    const bool fits = device.contains(deviceRoom);
    const QRect scanned = deviceRoom & device;
    const int margin = TextMargin * s;
    const QRgb white = 0xFFFFFFFFu;
    bool atEdge = false;
    // White stretches are passed over eight pixels at a time, white lines at once.
    static const std::vector<QRgb> whiteLine(size_t(scratch.width()), white);
    const size_t eight = 8 * sizeof(QRgb);
    for (int y = scanned.top(); y <= scanned.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(scratch.scanLine(y));
        if (std::memcmp(line + scanned.left(), whiteLine.data(),
                        size_t(scanned.width()) * sizeof(QRgb)) == 0)
            continue;
        for (int x = scanned.left(); x <= scanned.right(); ++x) {
            if (x + 8 <= scanned.right() + 1 &&
                std::memcmp(line + x, whiteLine.data(), eight) == 0) {
                x += 7;
                continue;
            }
            if (line[x] == white) continue;
            if (y == deviceRoom.top() || y == deviceRoom.bottom() || x == deviceRoom.left() ||
                x == deviceRoom.right())
                atEdge = true;
            int end = x;
            while (end + 1 <= scanned.right() && line[end + 1] == line[x]) ++end;
            t.runs.push_back({y - margin, x - margin, end - x + 1, line[x]});
            std::fill(line + x, line + end + 1, white);
            x = end;
        }
    }
    if (!fits || atEdge) {
        scratch.fill(Qt::white);  // letters beyond the room must not stay for the next text
        return std::nullopt;
    }
    return t;
}

// The cell painted white and the letters set, clipped to the picture, as the writer does
// (x, y in layout pixels; the runs in device pixels).
void ApplyText(QImage& picture, int x, int y, const TextPixels& t) {
    const int s = ScaleOf(picture);
    const QRect bounds(0, 0, picture.width(), picture.height());
    const QRect layoutCell = t.cell.translated(x, y);
    const QRect cell = QRect(layoutCell.topLeft() * s, layoutCell.size() * s) & bounds;
    for (int row = cell.top(); row <= cell.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        std::fill(line + cell.left(), line + cell.right() + 1, 0xFFFFFFFFu);
    }
    x *= s;
    y *= s;
    for (const TextPixels::Run& r : t.runs) {
        const int row = y + r.y;
        if (row < bounds.top() || row > bounds.bottom()) continue;
        const int from = std::max(x + r.x, bounds.left());
        const int to = std::min(x + r.x + r.length - 1, bounds.right());
        if (from > to) continue;
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        std::fill(line + from, line + to + 1, r.colour);
    }
}

// The texts written once, with what they left; shared by every canvas.
QHash<QString, std::optional<TextPixels>>& RecordedTexts() {
    static QHash<QString, std::optional<TextPixels>> recorded;
    return recorded;
}

QHash<QString, std::optional<TextPixels>>::const_iterator Recorded(const PictureText& writer,
                                                                   const QString& text) {
    auto& recorded = RecordedTexts();
    auto it = recorded.constFind(text);
    if (it == recorded.constEnd()) {
        if (recorded.size() >= MaxRecordedTexts) recorded.clear();
        it = recorded.insert(text, RecordText(writer, text));
    }
    return it;
}

}  // namespace

void ListCanvas::PrepareTexts(const QStringList& nativeTexts) {
    static const PictureText writer;
    QStringList padded;
    for (const QString& text : nativeTexts) padded << PadNativeText(text);
    // The list as a whole, or the texts of lists prepared before would push part of it out.
    auto& recorded = RecordedTexts();
    const auto missing = std::count_if(padded.cbegin(), padded.cend(),
                                       [&](const QString& t) { return !recorded.contains(t); });
    if (recorded.size() + missing > MaxRecordedTexts) recorded.clear();
    for (const QString& text : padded) Recorded(writer, text);
}

bool ListCanvas::textPrepared(const QString& nativeText) {
    return RecordedTexts().contains(PadNativeText(nativeText));
}

void ListCanvas::writeText(int x, int y, const QString& text) {
    if (!text_) text_ = std::make_unique<PictureText>();
    // Texts whose letters reach far out of their cells are written directly, every time.
    const auto it = Recorded(*text_, text);
    if (!it->has_value()) {
        // Its letters may reach out of the cell, by less than a row.
        const QRect cell = text_->write(canvasPicture(), x, y, text);
        drawnOn(cell.adjusted(0, 0, 0, RowHeight));
        updateInView(cell);
        return;
    }
    ApplyText(canvasPicture(), x, y, **it);
    const QRect cell = (*it)->cell.translated(x, y);
    drawnOn(QRect(cell.left(), cell.top(), cell.width(), cell.height() + TextMargin));
    updateInView(cell);
}

// Only the part of the canvas inside the scroll box's view is marked for repainting: the
// rest is painted from the picture when it is scrolled into view. Marking it all would
// make the window collect a region of rows nobody sees (the 50 marks of a graded test
// are 50 rectangles), merged again at every mark and every paint.
void ListCanvas::updateInView(const QRect& r) {
    const QWidget* view = parentWidget();
    const QRect inView = view ? QRect(-pos(), view->size()) : rect();
    const QRect part = r & inView;
    if (part.isEmpty() || wholeViewMarked_.contains(part)) return;
    update(part);
    if (part == inView) wholeViewMarked_ = part;
}

void ListCanvas::ScrollRowIntoView(int k, int topMargin) {
    const int p = box_->position();
    const int wanted = ScrollRowIntoViewPosition(k, topMargin, p, box_->outerHeight());
    if (wanted != p) box_->setPosition(wanted);
}

void ListCanvas::SetListScrollRange(ScrollRule rule, int n) {
    box_->setRange(ListScrollRange(rule, n, box_->range(), box_->outerHeight()));
}

void ListCanvas::SelectNextRow(int n) {
    if (n == 0) return;
    selectedRow_ = static_cast<int16_t>(NextRow(selectedRow_, n));
    // On the last row this erases the row above and draws the shared line green again.
    DrawRowFrame(selectedRow_ - 1, FrameWhite);
    DrawRowFrame(selectedRow_, FrameGreen);
    ScrollRowIntoView(selectedRow_, MarginDown);
}

void ListCanvas::SelectPreviousRow(int n) {
    if (n == 0) return;
    selectedRow_ = static_cast<int16_t>(PreviousRow(selectedRow_, n));
    DrawRowFrame(selectedRow_ + 1, FrameWhite);
    DrawRowFrame(selectedRow_, FrameGreen);
    ScrollRowIntoView(selectedRow_, MarginUp);
}

int ListCanvas::RowAtPoint(int y, int n) const {
    return glyphs::RowAtPoint(y, n);
}

void ListCanvas::SelectRowAtPoint(int y, int n) {
    DrawRowFrame(selectedRow_, FrameWhite);
    selectedRow_ = static_cast<int16_t>(RowAtPoint(y, n));
    DrawRowFrame(selectedRow_, FrameGreen);
}

void ListCanvas::paintEvent(QPaintEvent* e) {
    wholeViewMarked_ = QRect();
    QPainter p(this);
    for (const QRect& r : e->region()) {
        if (picture_.isNull()) {
            p.fillRect(r, Qt::white);  // not drawn on yet: white, without making the picture
            continue;
        }
        const int s = ScaleOf(picture_);
        if (s == 1)
            p.drawImage(r.topLeft(), picture_, r);
        else
            p.drawImage(QRectF(r), picture_, QRectF(QRect(r.topLeft() * s, r.size() * s)));
    }
}

void ListCanvas::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit pressed(e->button(), e->position().toPoint());
}

QString PadNativeText(const QString& text) {
    return text.size() >= store::NativeTextMax
               ? text
               : text + QString(store::NativeTextMax - text.size(), QLatin1Char(' '));
}

}  // namespace glyphs
