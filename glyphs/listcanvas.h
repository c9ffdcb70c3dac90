// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list canvas: the tall picture imgMAIN in the scroll box ScrollBox1, on which word
// pairs are drawn as rows of 27 pixels and one row can be framed as selected.
#include "glyphs/atlas.h"
#include "glyphs/scrollrules.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace glyphs {

class PictureText;

// The frame colours: green marks the selected row, white erases the mark.
inline const QColor FrameGreen{0, 128, 0};
inline const QColor FrameWhite{255, 255, 255};

// ScrollBox1: a white scroll box with a 2-pixel sunken border and a vertical bar only. The
// program sets its range and position; the box keeps the position between 0 and the range
// minus its visible height. It moves the canvas it holds as the position changes, takes
// the focus by Tab only (a click on the canvas does not move the focus), and leaves every
// key to the window (it never scrolls by itself on PageUp or PageDown).
class ListScrollBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    // `tracking`: the view follows the thumb while it is dragged (show screen); otherwise it
    // moves when the thumb is released. The outer height of `geometry` is H.
    ListScrollBox(QWidget* parent, const char* name, QRect geometry, bool tracking);

    void setRange(int range);
    int range() const { return range_; }
    void setPosition(int position);  // kept within 0 .. range - visibleHeight
    int position() const;
    int visibleHeight() const;                    // the height of the view inside the border
    int outerHeight() const { return height(); }  // H

    // Puts `canvas` at the top left of the scrolled area (ListCanvas does this itself).
    void setCanvas(QWidget* canvas);
    QWidget* canvas() const { return canvas_; }

signals:
    void focusEntered();  // ScrollBox1Enter
    void positionChanged(int position);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateBar();
    void placeCanvas();

    int range_ = 0;
    QWidget* canvas_ = nullptr;
};

// The parameters in which the three screens draw their rows.
struct ListCanvasParams {
    int boxWidth;         // width of the screen's imgCBOX; the text column is at + 30
    int atlasTopOffset;   // DrawPairRow's atlas grid
    int pairTextOffset;   // DrawPairRow's text below the row top
    int typedTextOffset;  // CopyTypedRow's text below the row top
    int textColumnX() const { return boxWidth + 30; }
};
inline constexpr ListCanvasParams EditorCanvasParams{358, 17, 2, 1};
inline constexpr ListCanvasParams ShowCanvasParams{369, 16, 1, 1};  // no typed rows
inline constexpr ListCanvasParams TestCanvasParams{368, 17, 0, 0};  // typed rows only

// imgMAIN: 757 x 2727 pixels, the child of a ListScrollBox. Its picture (Format_RGB32)
// is made, white, when it is first drawn on, so that a screen that is never shown costs
// no memory. Every operation repaints only the rectangle it drew.
class ListCanvas : public QWidget {
    Q_OBJECT
public:
    ListCanvas(ListScrollBox* box, const char* name, const ListCanvasParams& params);
    ~ListCanvas() override;

    const ListCanvasParams& params() const { return params_; }
    ListScrollBox* scrollBox() const { return box_; }
    bool hasPicture() const { return !picture_.isNull(); }
    QImage& picture();  // makes the picture on first use; all of it counts as drawn on
    const QImage& picture() const { return picture_; }  // null until first drawn on
    // Gives the picture's memory back to the system while the screen is hidden. Every
    // screen clears its canvas before it draws again when it is shown, so nothing of it
    // could be seen again; the next use makes a white picture.
    // The picture goes; its memory goes back to the system shortly after (the next screen's
    // first frame is not held up by it).
    void ReleasePicture();
    static bool hasReleasedPictures();

    // One white picture made ahead, while the user looks at the screen from which a list
    // screen is opened: the next canvas that needs a picture takes it instead of making
    // one. Dropped again when no list screen can come next.
    static void PrepareSparePicture();
    static void DropSparePicture();
    static bool hasSparePicture();
    // Lays out and draws the native texts of a list that may be drawn next, once, so that
    // its first drawing only copies their pixels (see writeText). Draws on no canvas.
    static void PrepareTexts(const QStringList& nativeTexts);
    static bool textPrepared(const QString& nativeText);

    // Paints the whole picture white; range, position and SelectedRow stay.
    void ClearListCanvas();
    // Row k from a stored pair: place i from the atlas grid at the screen's top offset to
    // (14 i + 2, row top); the native text padded to 25 characters at
    // (box width + 30, row top + pair text offset).
    void DrawPairRow(const QImage& atlas, int k, const GlyphWord& word, const QString& text);
    // Row k from the input box picture: its strip (1, 2)..(box width + 1, 29) to
    // (1, row top), so typed cells land at x = 14 i + 1; what lies outside the box picture
    // comes out white. Then the text as in DrawPairRow, at the typed text offset.
    void CopyTypedRow(int k, const QImage& box, const QString& text);
    // The selection frame of row k: the rectangle (0, 27(k - 1) - 1)..(757, 27k - 1)
    // drawn with a 2-pixel pen, in FrameGreen or FrameWhite. Row 0 draws nothing visible.
    void DrawRowFrame(int k, const QColor& colour);
    // Writes `text` (Courier New 14 pt, black on white, opaque) at (x, y): the test
    // screen's "#" mark.
    void WriteCanvasText(int x, int y, const QString& text);

    // Moves the scroll position so that row k can be seen (top margin 27 or 54).
    void ScrollRowIntoView(int k, int topMargin);
    // Sets the scroll box's range by `rule` (n pairs, or p the row just drawn).
    void SetListScrollRange(ScrollRule rule, int n);

    // PageDown / PageUp over a list of n pairs: move SelectedRow, erase the old frame
    // (white), draw the new one (green) and scroll. Nothing at all when n is 0.
    void SelectNextRow(int n);
    void SelectPreviousRow(int n);
    // The row under canvas line y, at most n.
    int RowAtPoint(int y, int n) const;
    // A click that selects a row: erase the old frame, SelectedRow := RowAtPoint (y, n),
    // draw its frame. Does not scroll.
    void SelectRowAtPoint(int y, int n);

    int SelectedRow() const { return selectedRow_; }  // 0: no row selected
    void SetSelectedRow(int k) { selectedRow_ = static_cast<int16_t>(k); }

signals:
    void pressed(Qt::MouseButton button, QPoint point);  // any button, canvas coordinates

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void writeText(int x, int y, const QString& text);
    void updateInView(const QRect& r);
    QImage& canvasPicture();       // picture() for the canvas's own drawing
    void drawnOn(const QRect& r);  // lowers drawnBottom_ to below r

    int drawnBottom_ = 0;  // layout lines from here down are white

    ListScrollBox* box_;
    ListCanvasParams params_;
    QImage picture_;
    // The part of the view marked for repainting as a whole since the last paint: a row
    // drawn inside it is painted with it and needs no mark of its own.
    QRect wholeViewMarked_;
    std::unique_ptr<PictureText> text_;  // set up at the first text written
    int16_t selectedRow_ = 0;
};

// The native text padded with spaces to at least 25 characters.
QString PadNativeText(const QString& text);

}  // namespace glyphs
