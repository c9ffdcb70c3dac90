// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/Unit5.h"

#include "glyphs/fonts.h"
#include "screens/main.h"
#include "screens/screens.h"

#include <QScrollBar>

namespace veldim {

// Shows a fixed text about the program and offers two ways on: Continue switches to form2, Exit
// goes through ConfirmExit. The text is kept as one string per line, indented and broken by hand,
// and the constructor joins the strings with newlines. Two literals side by side inside one
// QStringLiteral form a single line. Nothing in the text is computed, so the limits and file names
// it mentions must be updated by hand. Closing the window ends the program without a question.
QStringList InformationText() {
    return {
        QStringLiteral("    VELDIM:"),
        QString(),
        QStringLiteral(
            "    VELDIM is intended as a help for memorizing Russian words. VELDIM comes"),
        QStringLiteral("    with a few pre-entered lists but the idea is that you should create "
                       "your own lists."),
        QStringLiteral(
            "    VELDIM can then help you to train those words. This might be especially useful"),
        QStringLiteral("    before an upcoming test or examination."),
        QString(),
        QStringLiteral(
            "    The main benefit with VELDIM is the automatic switching between Latin fonts"),
        QStringLiteral("    and Cyrillic fonts."),
        QString(),
        QStringLiteral("    Limitations and warnings:"),
        QString(),
        QStringLiteral(
            "    As the version number (0.90) indicates, Veldim is a Beta version. Hopefully good"),
        QStringLiteral("    enough to be useful though."),
        QString(),
        QStringLiteral(
            "    The pre-entered lists contain some errors. Finding and correcting them is left"),
        QStringLiteral("    as an excercise to the user."),
        QString(),
        QStringLiteral(
            "    VELDIM is intended for the English-style keyboard-setting. Some other european"),
        QStringLiteral(
            "    keyboards place the y & z differently. Live with it or change to English ;-)"),
        QString(),
        QStringLiteral(
            "    VELDIM doesn't behave like standard windows programs. E.g. it's not possible"),
        QStringLiteral(
            "    to select or cut-and-paste the Cyrillic words. The listboxes are different too."),
        QString(),
        QStringLiteral(
            "    VELDIM only supports lower-case cyrillic letters. Trying other key-combinations"),
        QStringLiteral(
            "    is likely to give some poker-style symbols. They look nice but confuse the"),
        QStringLiteral("    test function."),
        QString(),
        QStringLiteral("    VELDIM has no spell-check, be careful when creating your lists."),
        QString(),
        QStringLiteral("    The lists are stored in the files -VDBU.dat, VDLX.dat and VDNX.dat."),
        QStringLiteral("    If they become lost or corrupted VELDIM will not function properly."),
        QString(),
        QStringLiteral("    Maximum storage capacity:"),
        QString(),
        QStringLiteral("    98 lists"),
        QStringLiteral("    98 pair of words/expressions per list"),
        QStringLiteral("    25 + 25 characters per wordpair"),
        QString(),
        QStringLiteral("    Good Luck!"),
    };
}

// Sets up the whole screen once; the class has no work of its own to do when it is shown again.
TForm5::TForm5(Screens& screens)
    : Form(screens, "TForm5", QSize(792, 573), QColor(0xD8, 0xB0, 0xFF)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);

    Label1 = MakeLabel(this, "Label1", QRect(88, 4, 625, 25),
                       QStringLiteral("Some information about VELDIM"), verdana16, Qt::AlignCenter,
                       QColor(0xE4, 0xCA, 0xFF));

    // The form passed as parent owns the editor and deletes it, as Qt does for child widgets.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(88, 34, 625, 425);
    Memo1->setFont(glyphs::screenFont(QStringLiteral("Verdana"), 13));
    Memo1->setPlainText(InformationText().join(QLatin1Char('\n')));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this bar a line too wide for the editor is wrapped, which is the default of
    // QPlainTextEdit, and the hand-made line breaks then look uneven.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set on the viewport because QPlainTextEdit gives that its own text cursor, which would win
    // over one set on the editor itself.
    Memo1->viewport()->setCursor(Qt::ArrowCursor);
    // Must come after setReadOnly, which sets these flags itself and would let the mouse select
    // text again.
    Memo1->setTextInteractionFlags(Qt::NoTextInteraction);
    // Keeps the text reachable by click and by Tab although it cannot be edited or selected.
    Memo1->setFocusPolicy(Qt::StrongFocus);

    Panel1 = MakePanel(this, "Panel1", QRect(88, 470, 625, 94), QColor(0xE4, 0xCA, 0xFF),
                       Bevel::Lowered);
    // A QFrame draws no text, so a label carries the caption. The buttons created next lie above
    // it: they span x 104 to 696 and meet at 400, just where the centred caption falls.
    MakeLabel(Panel1, "Panel1Caption", QRect(0, 0, 625, 94), QStringLiteral("Panel1"),
              glyphs::screenFont(QStringLiteral("MS Sans Serif"), 11), Qt::AlignCenter);

    // The buttons are placed in form coordinates, not relative to Panel1, so moving the panel
    // means moving them too.
    BitBtn1 = MakeGlyphButton(this, "BitBtn1", QRect(104, 480, 296, 74), QStringLiteral("Continue"),
                              verdana16, QColor(0xCB, 0xFF, 0x97));
    Button2 =
        MakeButton(this, "Button2", QRect(400, 480, 296, 74), QStringLiteral("Exit"), verdana16);
    setDefaultButton(BitBtn1);

    const QFont small = glyphs::screenFont(QStringLiteral("MS Sans Serif"), 11);
    // Both labels start with their own name as text, which is no number. They are hidden because
    // they carry values and are not there to be read by the user.
    lblPOSX = MakeLabel(this, "lblPOSX", QRect(8, 376, 39, 13), QStringLiteral("lblPOSX"), small);
    lblPOSY = MakeLabel(this, "lblPOSY", QRect(8, 408, 39, 13), QStringLiteral("lblPOSY"), small);
    lblPOSX->hide();
    lblPOSY->hide();

    setTabOrder(BitBtn1, Button2);
    setTabOrder(Button2, Memo1);
    // The panel is only a backdrop; neither Tab nor a click should stop at it.
    Panel1->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setFocus();

    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(Button2, [this] { Button2Click(); });
}

void TForm5::BitBtn1Click() {
    SwitchScreen(this, screens().form2);
}

void TForm5::Button2Click() {
    ConfirmExit(QStringLiteral("Exit program"));
}

// Replaces the inherited handling, as the CloseBox of Form is not called. EndProgram returns
// normally, so a statement added after it would still run.
void TForm5::CloseBox() {
    // The main window: its close box ends the program at once.
    ask::EndProgram();
}

}  // namespace veldim
