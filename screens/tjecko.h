// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list editor: the user fills and changes the selected list.
#include "glyphs/inputbox.h"
#include "glyphs/keymap.h"
#include "glyphs/listcanvas.h"
#include "screens/controls.h"
#include "screens/shell.h"
#include "store/pairstore.h"

#include <QLineEdit>

#include <cstdint>
#include <optional>

namespace veldim {

// How long after Remove words has drawn the list its compaction waits.
inline constexpr int CompactionDelayMs = 30;

class TForm1 : public Form {
    Q_OBJECT
public:
    explicit TForm1(Screens& screens);

    QLabel* Label5;
    QLabel* Label1;  // the name of the current list, set by the main menu
    Shape* shapeC;   // the focus frame around the input box: solid while typing goes there
    QFrame* Panel1;  // holds the input box and takes the keyboard focus for it
    glyphs::GlyphBox* imgCBOX;
    QLineEdit* edtNATIVE;
    glyphs::ListScrollBox* ScrollBox1;
    glyphs::ListCanvas* imgMAIN;
    Picture* imgUP;
    Picture* imgDOWN;
    Picture* imgRUkeyboard;
    QFrame* Panel2;
    QPushButton* BitBtn1;  // Menu
    QPushButton* buttSPARA;
    QPushButton* buttTABORT;
    QPushButton* buttSKJUTIN;
    QPushButton* buttEXIT;
    QPushButton* buttUP;    // never shown
    QPushButton* buttDOWN;  // never shown
    Picture* imgFONTS;  // the glyph atlas, never visible; the show and test screens copy from it

    const QImage& atlas() const { return imgFONTS->image(); }

    // The screen's state, for the asking side of tests.
    int16_t FocusMode() const { return focusMode_; }
    int pairCount() const { return n_; }
    // The last showing could not read the list (or the store refused it): the screen writes
    // nothing, and the main menu takes it back at once.
    bool showFailed() const { return showFailure_.has_value(); }
    const glyphs::TypingState& typing() const { return typing_; }

    void FormShow() override;
    void FormHide() override;
    void FormKeyDown(const glyphs::VirtualKey& key) override;

    void buttSPARAClick();
    void buttSKJUTINClick();
    void buttTABORTClick();
    void imgMAINMouseDown(Qt::MouseButton button, QPoint point);
    void imgUPClick();
    void imgDOWNClick();
    void Panel1Enter();
    void Panel1Exit();
    void imgCBOXClick();
    void edtNATIVEEnter();
    void edtNATIVEExit();
    void ScrollBox1Enter();
    void imgRUkeyboardClick();
    void BitBtn1Click();
    void buttEXITClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void compactAfterDrawing();
    void showList();
    // Throws the refusal that stops every change of the list.
    void refuseWrites() const;
    bool inputIsEmpty() const;
    bool inputAccepted(const QString& nothingTyped, const QString& listFull);
    store::WordPairRecord pairFromInput() const;
    int selectedSlot() const;
    int readPairCount();
    void drawList();
    void setChangeButtons(bool enabled);
    void focusPanel1();
    void selectOpeningBlanksOnClick(QEvent* event);
    void controlEntered(QWidget* w);
    void controlLeft(QWidget* w);

    glyphs::KeyGlyphMap keyMap_;
    glyphs::TypingState typing_;
    int16_t focusMode_ = glyphs::FocusBox;
    bool storeCheckEnded_ = false;  // the store check has ended the program
    std::optional<QString> showFailure_;
    int slot_ = 1;
    int n_ = 0;
    store::PairStore store_;
    // The box, field or list whose enter handler ran last and whose exit handler has not:
    // the window's own idea of the focus, which a modal box or a deactivation leaves alone.
    QWidget* entered_ = nullptr;
    // The native field got the focus by a click while it held its opening blanks: the
    // release of that click selects them, as Tab does.
    bool selectBlanksOnRelease_ = false;
};

}  // namespace veldim
