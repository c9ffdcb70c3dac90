// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/tjecko.h"

#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "screens/main.h"
#include "screens/screenparts.h"
#include "screens/screens.h"
#include "store/cp1252.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTimer>

namespace veldim {

namespace {

const QColor LabelBackground(0xFF, 0xCE, 0xCE);

QString NotStorable(const QString& text) {
    QString bad;
    for (const QChar c : text)
        if (!store::cp1252CanEncode(QString(c)) && !bad.contains(c)) bad += c;
    return QStringLiteral(
               "The native words hold letters that cannot be stored (%1). "
               "Please use Western European letters only.")
        .arg(bad);
}

}  // namespace

TForm1::TForm1(Screens& screens)
    : Form(screens, "TForm1", QSize(792, 573), QColor(0xFF, 0x7D, 0x7D)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    Label5 = MakeLabel(this, "Label5", QRect(13, 4, 124, 20), QStringLiteral("selected list:"),
                       verdana16, Qt::AlignHCenter | Qt::AlignTop, LabelBackground);
    Label1 = MakeLabel(this, "Label1", QRect(136, 4, 625, 20), QString(), verdana16,
                       Qt::AlignLeft | Qt::AlignTop, LabelBackground);

    // Panel1 is entered by Tab or by a click on the box (imgCBOXClick), as the box's
    // handlers expect.
    std::tie(shapeC, Panel1, imgCBOX) = MakeInputBoxPanel(
        this, "Panel1", QRect(8, 40, 377, 49), QRect(14, 48, 363, 33), 1, glyphs::EditorBoxWidth);
    shapeC->setPenWidth(2);

    edtNATIVE = new QLineEdit(this);
    edtNATIVE->setObjectName(QStringLiteral("edtNATIVE"));
    edtNATIVE->setGeometry(400, 48, 361, 33);
    edtNATIVE->setFont(glyphs::screenFont(QStringLiteral("Courier New"), 23));
    edtNATIVE->setMaxLength(store::NativeTextMax);

    ScrollBox1 = new glyphs::ListScrollBox(
        this, "ScrollBox1", QRect(16, 96, 761, glyphs::EditorScrollBoxHeight), false);
    imgMAIN = new glyphs::ListCanvas(ScrollBox1, "imgMAIN", glyphs::EditorCanvasParams);

    imgUP = MakeRowArrow(this, Arrow::Up, QRect(777, 96, 15, 28));
    imgDOWN = MakeRowArrow(this, Arrow::Down, QRect(777, 341, 15, 28));
    imgRUkeyboard = MakeKeyboardPicture(this, QRect(16, 376, 416, 180));

    Panel2 = MakePanel(this, "Panel2", QRect(440, 376, 337, 180), LabelBackground, Bevel::Lowered);
    BitBtn1 = MakeMenuButton(Panel2, QRect(176, 8, 145, 49), verdana16);
    // These stand on the form, over Panel2.
    buttSPARA = MakeButton(this, "buttSPARA", QRect(456, 384, 153, 49),
                           QStringLiteral("Save words"), verdana16);
    buttTABORT = MakeButton(this, "buttTABORT", QRect(456, 440, 153, 49),
                            QStringLiteral("Remove words"), verdana16);
    buttSKJUTIN = MakeButton(this, "buttSKJUTIN", QRect(456, 496, 153, 49),
                             QStringLiteral("Insert words"), verdana16);
    buttEXIT =
        MakeButton(this, "buttEXIT", QRect(616, 440, 145, 49), QStringLiteral("Exit"), verdana16);
    const QFont bold = glyphs::screenFont(QStringLiteral("MS Sans Serif"), 11, true);
    buttUP = MakeButton(this, "buttUP", QRect(624, 496, 137, 25), QStringLiteral("up"), bold);
    buttDOWN = MakeButton(this, "buttDOWN", QRect(624, 520, 137, 25), QStringLiteral("down"), bold);
    for (QPushButton* b : {buttUP, buttDOWN}) {
        b->setEnabled(false);
        b->hide();
    }

    imgFONTS = new Picture(this, "imgFONTS", QRect(384, 560, 483, 176));
    imgFONTS->setImageSource(glyphs::LoadGlyphAtlas);
    imgFONTS->hide();

    QWidget::setTabOrder(Panel1, edtNATIVE);
    QWidget::setTabOrder(edtNATIVE, buttSPARA);
    QWidget::setTabOrder(buttSPARA, buttTABORT);
    QWidget::setTabOrder(buttTABORT, buttSKJUTIN);
    QWidget::setTabOrder(buttSKJUTIN, ScrollBox1);
    QWidget::setTabOrder(ScrollBox1, buttEXIT);
    QWidget::setTabOrder(buttEXIT, BitBtn1);

    setKeyPreview(true);
    setDefaultButton(buttSPARA);

    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(edtNATIVE),
                       static_cast<QWidget*>(ScrollBox1)})
        w->installEventFilter(this);
    ConnectGuarded(imgCBOX, &glyphs::GlyphBox::clicked, this, [this] { imgCBOXClick(); });
    ConnectGuarded(imgMAIN, &glyphs::ListCanvas::pressed, this,
                   [this](Qt::MouseButton b, QPoint p) { imgMAINMouseDown(b, p); });
    ConnectGuarded(imgUP, &Picture::clicked, this, [this] { imgUPClick(); });
    ConnectGuarded(imgDOWN, &Picture::clicked, this, [this] { imgDOWNClick(); });
    ConnectGuarded(imgRUkeyboard, &Picture::clicked, this, [this] { imgRUkeyboardClick(); });
    onClick(buttSPARA, [this] { buttSPARAClick(); });
    onClick(buttSKJUTIN, [this] { buttSKJUTINClick(); });
    onClick(buttTABORT, [this] { buttTABORTClick(); });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });

    // FormCreate: the key map is filled by its constructor.
    storeCheckEnded_ = false;
    focusMode_ = glyphs::FocusBox;
    imgMAIN->SetSelectedRow(0);
    typing_.ResetTypedWord();
}

void TForm1::FormShow() {
    showFailure_.reset();
    try {
        showList();
    } catch (const std::exception& e) {
        // The list could not be read whole: nothing may be added to it or changed in it. The
        // main menu takes the screen back as soon as it has been shown.
        showFailure_ = QString::fromUtf8(e.what());
        store::damage::latch(*showFailure_);
        n_ = 0;
        setChangeButtons(false);
        throw;
    }
}

void TForm1::showList() {
    store::damage::refuseIfLatched();
    typing_.ResetTypedWord();
    store_.OpenPairStore();
    shapeC->show();
    shapeC->setPenWidth(2);
    focusPanel1();
    focusMode_ = glyphs::FocusBox;
    edtNATIVE->setText(glyphs::TwentyFiveSpaces());
    // The whole box is cleared: 25 blanks in the text font would cover only its left 275
    // pixels and 22 lines, leaving parts of a word typed before on show.
    imgCBOX->ClearGlyphBox();

    slot_ = selectedSlot();
    const std::optional<int32_t> checked = store_.CheckPairStore(slot_);
    if (!checked) {
        storeCheckEnded_ = true;  // the program is ending; the files stay as they are
        return;
    }
    n_ = static_cast<int16_t>(*checked);
    if (n_ < 0) n_ = 0;
    setChangeButtons(n_ > 0);
    imgMAIN->SetListScrollRange(glyphs::ShownRule, n_);
    imgMAIN->ClearListCanvas();
    imgMAIN->SetSelectedRow(0);
    if (n_ == 0) return;
    drawList();
    imgMAIN->SetSelectedRow(1);
    imgMAIN->DrawRowFrame(1, glyphs::FrameGreen);
    typing_.ResetTypedWord();
    ScrollBox1->setPosition(0);
    shapeC->show();
    shapeC->setPenWidth(2);
    focusPanel1();
}

void TForm1::FormHide() {
    if (storeCheckEnded_) return;
    typing_.ResetTypedWord();
    store_.ClosePairStore();
    imgMAIN->ReleasePicture();
}

void TForm1::FormKeyDown(const glyphs::VirtualKey& key) {
    switch (glyphs::InputBoxKeyDown(focusMode_, key, keyMap_, typing_, *imgCBOX, atlas())) {
        case glyphs::KeyAction::NextRow:
            imgMAIN->SelectNextRow(n_);
            break;
        case glyphs::KeyAction::PreviousRow:
            imgMAIN->SelectPreviousRow(n_);
            break;
        case glyphs::KeyAction::None:
        case glyphs::KeyAction::Typed:
            break;
    }
}

void TForm1::refuseWrites() const {
    if (showFailure_) throw store::StoreError(*showFailure_);
    store::damage::refuseIfLatched();
}

void TForm1::buttSPARAClick() {
    refuseWrites();
    if (!inputAccepted(QStringLiteral("You have not entered anything!"),
                       QStringLiteral("This list is full -create a new one.")))
        return;
    const int o = imgMAIN->SelectedRow();
    // The pair record, the count and the index entry, in an order that a stop between two
    // writes cannot lose a pair by.
    const int newCount = static_cast<int16_t>(store_.AppendPair(slot_, pairFromInput()));
    imgMAIN->CopyTypedRow(newCount, imgCBOX->image(), edtNATIVE->text());
    edtNATIVE->setText(QString());
    typing_.ResetTypedWord();
    imgCBOX->ClearGlyphBox();
    imgMAIN->SetListScrollRange(glyphs::AppendRule, newCount);
    imgMAIN->ScrollRowIntoView(newCount, glyphs::MarginDown);
    imgMAIN->DrawRowFrame(o, glyphs::FrameWhite);
    imgMAIN->DrawRowFrame(newCount, glyphs::FrameGreen);
    n_ = newCount;
    setChangeButtons(true);
    imgMAIN->SetSelectedRow(n_);
    screens().form2->buttLearn->setEnabled(true);
    screens().form2->buttTest->setEnabled(true);
    focusPanel1();
}

void TForm1::buttSKJUTINClick() {
    refuseWrites();
    if (!inputAccepted(QStringLiteral("You have not written anything!"),
                       QStringLiteral("The list is full -create a new one")))
        return;
    if (ask::Confirm(QStringLiteral("Insert the words at the selected position"))) {
        const int t = imgMAIN->SelectedRow();
        // Makes room behind row t and writes the new pair there, so that a stop between
        // two writes cannot lose a pair.
        store_.InsertPair(slot_, t, pairFromInput());
        typing_.ResetTypedWord();
        imgCBOX->ClearGlyphBox();
        edtNATIVE->setText(QStringLiteral(" "));
        imgMAIN->ClearListCanvas();
        slot_ = selectedSlot();
        n_ = readPairCount();
        if (n_ == 0) {
            setChangeButtons(false);
            return;
        }
        drawList();
        imgMAIN->SetSelectedRow(t);
        imgMAIN->DrawRowFrame(t, glyphs::FrameGreen);
        typing_.ResetTypedWord();
        imgMAIN->SetListScrollRange(glyphs::InsertRule, n_);
        imgMAIN->ScrollRowIntoView(t, glyphs::MarginDown);
    }
    imgCBOX->ClearGlyphBox();
    shapeC->show();
    shapeC->setPenWidth(2);
    typing_.ResetTypedWord();
    focusPanel1();
}

void TForm1::buttTABORTClick() {
    refuseWrites();
    if (ask::Confirm(QStringLiteral("Remove the selected words"))) {
        int t = imgMAIN->SelectedRow();
        // Closes the gap and lowers the count, so that a stop between two writes cannot
        // lose a pair; the removed pair's record waits for the compaction below.
        store_.RemovePair(slot_, t);
        imgCBOX->ClearGlyphBox();
        imgMAIN->ClearListCanvas();
        slot_ = selectedSlot();
        n_ = readPairCount();
        if (n_ == 0) setChangeButtons(false);
        if (n_ > 0) {
            drawList();
            if (n_ < t) t = n_;
            imgMAIN->DrawRowFrame(t, glyphs::FrameGreen);
        }
        imgMAIN->SetListScrollRange(glyphs::RemoveRule, n_);
        imgMAIN->ScrollRowIntoView(n_, glyphs::MarginDown);
        imgMAIN->SetSelectedRow(t);
    }
    edtNATIVE->setText(QString());
    typing_.ResetTypedWord();
    imgCBOX->ClearGlyphBox();
    shapeC->show();
    shapeC->setPenWidth(2);
    focusPanel1();
    compactAfterDrawing();
}

// The compaction's syncs would hold the frame back: the screen is drawn first, and the
// place the confirmation box covered is given time to be repainted (the X server reports
// it only after the box has gone), then the compaction follows; the store runs it first
// should anything reach it sooner.
void TForm1::compactAfterDrawing() {
    store_.ScheduleCompaction();
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    QTimer::singleShot(CompactionDelayMs, this,
                       [this] { ask::guarded([this] { store_.RunScheduledCompaction(); }); });
}

void TForm1::imgMAINMouseDown(Qt::MouseButton, QPoint point) {
    imgUP->show();
    imgDOWN->show();
    focusMode_ = glyphs::FocusList;
    shapeC->setPenWidth(1);
    imgMAIN->SelectRowAtPoint(point.y(), n_);
}

void TForm1::imgUPClick() {
    imgMAIN->SelectPreviousRow(n_);
}
void TForm1::imgDOWNClick() {
    imgMAIN->SelectNextRow(n_);
}

void TForm1::Panel1Enter() {
    focusMode_ = glyphs::FocusBox;
    shapeC->show();
    shapeC->setPenWidth(2);
    imgUP->hide();
    imgDOWN->hide();
}

void TForm1::Panel1Exit() {
    shapeC->setPenWidth(1);
}

void TForm1::imgCBOXClick() {
    focusMode_ = glyphs::FocusBox;
    focusPanel1();
    shapeC->show();
    shapeC->setPenWidth(2);
    imgUP->hide();
    imgDOWN->hide();
}

void TForm1::edtNATIVEEnter() {
    focusMode_ = glyphs::FocusNative;
    shapeC->setPenWidth(1);
    imgUP->hide();
    imgDOWN->hide();
}

void TForm1::edtNATIVEExit() {
    focusMode_ = glyphs::FocusList;
    imgUP->show();
    imgDOWN->show();
}

void TForm1::ScrollBox1Enter() {
    focusMode_ = glyphs::FocusList;
    shapeC->setPenWidth(1);
}

void TForm1::imgRUkeyboardClick() {
    ask::ShowMessage(QStringLiteral("Use your physical keyboard!"));
}

void TForm1::BitBtn1Click() {
    SwitchScreen(this, screens().form2);
}
void TForm1::buttEXITClick() {
    ConfirmExit(QStringLiteral("Exit program"));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == edtNATIVE) selectOpeningBlanksOnClick(event);
    if (event->type() == QEvent::FocusIn) {
        ask::guarded([&] { controlEntered(w); });
    } else if (event->type() == QEvent::FocusOut) {
        // A modal box or another window taking the keyboard is no change of focus
        // within this window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ask::guarded([&] { controlLeft(w); });
    }
    return Form::eventFilter(watched, event);
}

// The field opens holding 25 blanks, its whole length: Tab selects them, so typing
// replaces them, but a click only puts the caret among them and every key is refused. A
// click that gives the field the focus while it holds just those blanks selects them too.
// The selection is made when the button is released, after the field has placed its caret;
// a drag that selected some of them keeps its own selection.
void TForm1::selectOpeningBlanksOnClick(QEvent* event) {
    const bool openingBlanks = edtNATIVE->text() == glyphs::TwentyFiveSpaces();
    switch (event->type()) {
        case QEvent::FocusIn:
            selectBlanksOnRelease_ =
                openingBlanks && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::FocusOut:
            selectBlanksOnRelease_ = false;
            break;
        case QEvent::MouseButtonRelease:
            if (selectBlanksOnRelease_ && openingBlanks && !edtNATIVE->hasSelectedText() &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                edtNATIVE->selectAll();
            selectBlanksOnRelease_ = false;
            break;
        default:
            break;
    }
}

void TForm1::controlEntered(QWidget* w) {
    if (entered_ == w) return;  // the window got the keyboard back
    if (entered_) controlLeft(entered_);
    entered_ = w;
    if (w == Panel1)
        Panel1Enter();
    else if (w == edtNATIVE)
        edtNATIVEEnter();
    else if (w == ScrollBox1)
        ScrollBox1Enter();
}

void TForm1::controlLeft(QWidget* w) {
    if (entered_ != w) return;
    entered_ = nullptr;
    if (w == Panel1)
        Panel1Exit();
    else if (w == edtNATIVE)
        edtNATIVEExit();
}

// Gives Panel1 the focus. While the window is not active (being shown, or a modal box just
// closed) the toolkit only notes the focus; the enter and exit handlers run at once anyway.
void TForm1::focusPanel1() {
    Panel1->setFocus(Qt::OtherFocusReason);
    controlEntered(Panel1);
}

bool TForm1::inputIsEmpty() const {
    return edtNATIVE->text() == glyphs::TwentyFiveSpaces() || typing_.TypedWordIsEmpty();
}

// The checks before a pair is added, each with its message: something typed, room in the
// list, and a native text that the pair file can hold (refused before anything is written).
bool TForm1::inputAccepted(const QString& nothingTyped, const QString& listFull) {
    if (inputIsEmpty()) {
        ask::ShowMessage(nothingTyped);
        return false;
    }
    if (n_ >= store::MaxPairs) {
        ask::ShowMessage(listFull);
        return false;
    }
    const QString text = edtNATIVE->text().left(store::NativeTextMax);
    if (store::cp1252CanEncode(text)) return true;
    ask::ShowMessage(NotStorable(text));
    return false;
}

store::WordPairRecord TForm1::pairFromInput() const {
    store::WordPairRecord r;
    r.nativeText = edtNATIVE->text().left(store::NativeTextMax);
    r.word = typing_.TypedWord;
    return r;
}

int TForm1::selectedSlot() const {
    return screens().form2->lblLISTNR->text().toInt();
}

// The count is the low half of its record, and a negative one counts as none.
int TForm1::readPairCount() {
    const int n = static_cast<int16_t>(store_.ReadPairCount(slot_));
    return n < 0 ? 0 : n;
}

void TForm1::drawList() {
    for (int k = 1; k <= n_; ++k) {
        const store::WordPairRecord pair = store_.ReadPairAt(slot_, k);
        imgMAIN->DrawPairRow(atlas(), k, pair.word, pair.nativeText);
    }
}

void TForm1::setChangeButtons(bool enabled) {
    buttTABORT->setEnabled(enabled);
    buttSKJUTIN->setEnabled(enabled);
}

}  // namespace veldim
