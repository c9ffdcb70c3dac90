// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/Unit4.h"

#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "screens/grading.h"
#include "screens/main.h"
#include "screens/screenparts.h"
#include "screens/screens.h"
#include "screens/tjecko.h"

namespace veldim {
namespace {

// Runs a test over the pairs of the selected list and then turns the same screen into a review of
// the answers. focusMode_ tells the two apart: under FocusBox, Continue stores the typed word and
// puts the next question; under FocusList, a row is picked and its correct word is read back. The
// selected row of imgMAIN doubles as the number of the current question. Row k, answers_[k] and
// place k of order_ belong together, so a new order needs blank answers. StartTest opens the store
// and FormHide closes it, because questions and review rows are read on demand.
const QColor Lavender(0xD9, 0xD9, 0xFF);
const QColor TestRunning(0xFF, 0xFF, 0xE1);
const QColor RightColour(0xC5, 0xFF, 0x8A);
const QColor WrongColour(0xFF, 0x99, 0x99);

// Applied only by the constructor; each accepted answer then sets the range by AnswerRule.
constexpr int InitialScrollRange = 2216;
constexpr int PenAnswering = 2;
constexpr int PenReview = 1;

// k counts the answers given, not the question on display: ProgressText(0, 12) gives "0 out of 12
// pair of words rehearsed". The closing full stop is left to the caller.
QString ProgressText(int k, int n) {
    return QString::number(k) + QStringLiteral(" out of ") + QString::number(n) +
           QStringLiteral(" pair of words rehearsed");
}

}  // namespace

// Builds the controls once; the question and the list contents come with each FormShow. FormCreate
// has to run last, since it already uses imgMAIN.
TForm4::TForm4(Screens& screens)
    : Form(screens, "TForm4", QSize(792, 572), QColor(0xFF, 0xFF, 0xAE)) {
    setFont(glyphs::screenFont(QStringLiteral("MS Sans Serif"), 10));
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);

    Label1 = MakeLabel(this, "Label1", QRect(16, 4, 764, 20), QStringLiteral("Label1"), verdana16,
                       Qt::AlignCenter, Lavender);
    Shape1 = new Shape(this, "Shape1", QRect(13, 43, 372, 33), false, Qt::white);
    lblNATIVE = MakeLabel(this, "lblNATIVE", QRect(32, 50, 337, 20), QString(),
                          glyphs::screenFont(QStringLiteral("Courier New"), 19),
                          Qt::AlignRight | Qt::AlignTop, Qt::white);
    std::tie(shapeC, Panel2, imgCBOX) = MakeInputBoxPanel(
        this, "Panel2", QRect(392, 34, 390, 49), QRect(400, 43, 372, 33), 4, glyphs::TestBoxWidth);
    shapeC->setPenWidth(PenAnswering);

    Panel3 = MakePanel(this, "Panel3", QRect(16, 87, 750, 33), Lavender, Bevel::Lowered);
    Label3 = MakeLabel(Panel3, "Label3", QRect(8, 8, 729, 18), QStringLiteral(" "), verdana16,
                       Qt::AlignCenter);

    ScrollBox1 = new glyphs::ListScrollBox(this, "ScrollBox1", QRect(16, 127, 761, 222), false);
    ScrollBox1->setRange(InitialScrollRange);
    imgMAIN = new glyphs::ListCanvas(ScrollBox1, "imgMAIN", glyphs::TestCanvasParams);

    // The review arrows stay hidden until a test ends.
    imgUP = MakeRowArrow(this, Arrow::Up, QRect(777, 128, 15, 28));
    imgDOWN = MakeRowArrow(this, Arrow::Down, QRect(777, 320, 15, 28));

    imgRUkeyboard = MakeKeyboardPicture(this, QRect(21, 376, 416, 180));

    std::tie(Panel1, buttNEXT, BitBtn1, buttEXIT) = MakeContinueMenuExitPanel(
        this, QRect(456, 376, 321, 180),
        {QRect(24, 10, 273, 50), QRect(24, 64, 273, 50), QRect(24, 114, 273, 50)}, verdana16);

    // Tab order: the input box first, then Continue, Exit, Menu.
    setTabOrder(Panel2, buttNEXT);
    setTabOrder(buttNEXT, buttEXIT);
    setTabOrder(buttEXIT, BitBtn1);
    setTabOrder(BitBtn1, ScrollBox1);

    setKeyPreview(true);
    setDefaultButton(buttNEXT);

    onClick(buttNEXT, [this] { buttNEXTClick(); });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
    // The picture and canvas signals are wrapped in ask::guarded here, because a failed read of
    // the store must end in an error box and not leave a Qt slot as an exception.
    connect(imgUP, &Picture::clicked, this, [this] { ask::guarded([this] { imgUPClick(); }); });
    connect(imgDOWN, &Picture::clicked, this, [this] { ask::guarded([this] { imgDOWNClick(); }); });
    connect(imgRUkeyboard, &Picture::clicked, this,
            [this] { ask::guarded([this] { imgRUkeyboardClick(); }); });
    // Capturing button and point by reference is enough, as guarded runs the handler before it
    // returns.
    connect(imgMAIN, &glyphs::ListCanvas::pressed, this,
            [this](Qt::MouseButton button, QPoint point) {
                ask::guarded([&] { imgMAINMouseDown(button, point); });
            });

    FormCreate();
}

// Row 0 stands for no question, so Continue stores nothing until StartTest has selected row 1.
void TForm4::FormCreate() {
    focusMode_ = glyphs::FocusBox;
    imgMAIN->SetSelectedRow(0);
    typing_.ResetTypedWord();
    // keyMap_ is filled by its constructor, as the list editor's is.
}

const QImage& TForm4::atlas() const {
    return screens().form1->atlas();
}

// Needs an open store and a k from 1 to n_; at() checks the bounds of the array, not n_. If order_
// holds 7 at place 1, question 1 reads pair 7 of the slot.
store::WordPairRecord TForm4::ReadQuestion(int k) {
    return store_.ReadPairAt(slot_, order_.at(k));
}

void TForm4::SetPanel3Colour(const QColor& colour) {
    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::Window, colour);
    Panel3->setPalette(pal);
}

void TForm4::SetStatus(const QColor& colour, const QString& text) {
    SetPanel3Colour(colour);
    Label3->setText(text);
}

void TForm4::SetReviewArrowsVisible(bool visible) {
    imgUP->setVisible(visible);
    imgDOWN->setVisible(visible);
}

// Blanks all the rows whatever n_ is, so nothing of a longer earlier test remains when a shorter
// list follows.
void TForm4::ClearAnswerTable() {
    for (store::GlyphWord& w : answers_) w.fill(store::BlankGlyph);
}

// Needs n_ of at least 1 and a freshly drawn order_, since question 1 is read at once. The
// pictures of the list and the input box are left to the callers, which clear them beforehand.
void TForm4::PrepareFirstQuestion() {
    lblNATIVE->setText(ReadQuestion(1).nativeText);
    Label3->setText(ProgressText(0, n_) + QLatin1Char('.'));
    focusMode_ = glyphs::FocusBox;
    imgMAIN->SetSelectedRow(1);
    ClearAnswerTable();
    typing_.ResetTypedWord();
}

void TForm4::FormShow() {
    showFailed_ = false;
    try {
        StartTest();
    } catch (const std::exception& e) {
        // Nothing is written from now on, as after damage.
        store::damage::latch(QString::fromUtf8(e.what()));
        // The list could not be read: no question is left to answer, and the main menu
        // takes the screen back as soon as it has been shown.
        showFailed_ = true;
        // With n_ at 0 the review handlers return at once, and with row 0 Continue finds no
        // question to store.
        n_ = 0;
        imgMAIN->SetSelectedRow(0);
        throw;
    }
}

// The mode, colour, frame and arrows are reset before the store is opened, so a failing open does
// not leave the review state of an earlier test behind.
void TForm4::StartTest() {
    focusMode_ = glyphs::FocusBox;
    // toInt gives 0 when the label holds no number.
    slot_ = screens().form2->lblLISTNR->text().toInt();
    SetPanel3Colour(TestRunning);
    shapeC->setPenWidth(PenAnswering);
    SetReviewArrowsVisible(false);
    imgMAIN->ClearListCanvas();
    imgCBOX->ClearGlyphBox();
    store_.OpenPairStore();
    const std::optional<int32_t> count = store_.CheckPairStore(slot_);
    if (!count) return;  // the store is damaged and the program is ending
    // The low half of the count record; a negative count is no pair.
    n_ = static_cast<int16_t>(*count & 0xFFFF);
    if (n_ < 0) n_ = 0;
    if (n_ != 0) {
        DrawPairOrder(order_, n_);
        PrepareFirstQuestion();
        Panel2->setFocus();
        return;
    }
    // A slot without pairs (VDNX.dat was missing and has just been made empty): no
    // question, and nothing of an earlier test is left for Continue to act on.
    lblNATIVE->clear();
    Label3->setText(QStringLiteral(" "));
    imgMAIN->SetSelectedRow(0);
    ClearAnswerTable();
    typing_.ResetTypedWord();
}

// ReadQuestion relies on the open store, so nothing may call it between this and the next
// FormShow.
void TForm4::FormHide() {
    store_.ClosePairStore();
    imgMAIN->ReleasePicture();
}

// A typed character has been dealt with inside InputBoxKeyDown, which gets typing_ and the box;
// only the row moves are left to do here.
void TForm4::FormKeyDown(const glyphs::VirtualKey& key) {
    switch (glyphs::InputBoxKeyDown(focusMode_, key, keyMap_, typing_, *imgCBOX, atlas())) {
        case glyphs::KeyAction::NextRow:
            ReviewNextRow();
            break;
        case glyphs::KeyAction::PreviousRow:
            ReviewPreviousRow();
            break;
        case glyphs::KeyAction::None:
        case glyphs::KeyAction::Typed:
            break;
    }
}

// While answering, the word goes to the selected row k and question k + 1 follows. With n_ = 3,
// rows 1 and 2 take the else branch below and row 3 ends the test. In the review the button offers
// a new test instead, and No leaves the review as it is.
void TForm4::buttNEXTClick() {
    if (focusMode_ == glyphs::FocusBox && typing_.TypedWordIsEmpty()) {
        ask::ShowMessage(QStringLiteral("Nothing is entered"));
        return;
    }
    if (focusMode_ == glyphs::FocusList) {
        if (ask::Confirm(QStringLiteral("New test"))) StartNewTest();
        return;
    }
    const int k = imgMAIN->SelectedRow();
    // Row 0 is no question: it is what a slot without pairs leaves.
    if (k >= 1 && k <= n_) {
        answers_.at(k) = typing_.TypedWord;
        // Must come before the clearing below: the row is made from the picture in the box and the
        // text of lblNATIVE.
        imgMAIN->CopyTypedRow(k, imgCBOX->image(), lblNATIVE->text());
        lblNATIVE->clear();
        typing_.TypeCursor = 0;
        imgCBOX->ClearGlyphBox();
        imgMAIN->SetListScrollRange(glyphs::AnswerRule, k);
        imgMAIN->ScrollRowIntoView(k, glyphs::MarginDown);
        Label3->setText(ProgressText(k, n_));
        if (k == n_) {
            shapeC->setPenWidth(PenReview);
            // Switched before grading: should a read in ShowFinalScore throw, Continue already
            // offers a new test and does not store row k again.
            focusMode_ = glyphs::FocusList;
            ShowFinalScore();
            SetReviewArrowsVisible(true);
        } else {
            imgMAIN->SetSelectedRow(k + 1);
            lblNATIVE->setText(ReadQuestion(k + 1).nativeText);
            typing_.ResetTypedWord();
        }
    }
    Panel2->setFocus();
}

// Reached only from the review, so n_ is at least 1 and the store is open; the count is not read
// again. PrepareFirstQuestion must follow the new order, as it blanks the answers that belonged to
// the old one.
void TForm4::StartNewTest() {
    DrawPairOrder(order_, n_);
    slot_ = screens().form2->lblLISTNR->text().toInt();
    imgMAIN->ClearListCanvas();
    imgCBOX->ClearGlyphBox();
    SetPanel3Colour(TestRunning);
    PrepareFirstQuestion();
    shapeC->setPenWidth(PenAnswering);
    SetReviewArrowsVisible(false);
}

// Leaving gives up the test: the next showing starts over with blank answers.
void TForm4::BitBtn1Click() {
    if (ask::Confirm(QStringLiteral("Back to the main menu"))) SwitchScreen(this, screens().form2);
}

void TForm4::buttEXITClick() {
    ConfirmExit(QStringLiteral("exit program"));
}

void TForm4::imgRUkeyboardClick() {
    ask::ShowMessage(QStringLiteral("Use your physical keyboard!"));
}

void TForm4::imgUPClick() {
    ReviewPreviousRow();
}

void TForm4::imgDOWNClick() {
    ReviewNextRow();
}

// Clicks count only in the review. During the test the selected row is the question number, and
// moving it would store the answer under another row.
void TForm4::imgMAINMouseDown(Qt::MouseButton, QPoint point) {
    if (focusMode_ != glyphs::FocusList || n_ == 0) return;
    imgMAIN->SelectRowAtPoint(point.y(), n_);
    ShowReviewRow(imgMAIN->SelectedRow());
}

// The qualifier is needed: inside the class the plain name finds this member, which takes a row
// number.
bool TForm4::GradeRow(int r) {
    return veldim::GradeRow(answers_.at(r), ReadQuestion(r).word);
}

// m starts at n_ and loses one for each wrong row, which also gets a # beside it. With 10 pairs
// and 3 errors the strip reads "7 correct answer(s), out of 10 possible." Each row is read from
// the store again, so this can throw.
void TForm4::ShowFinalScore() {
    int m = n_;
    const int markX = imgMAIN->params().boxWidth + 5;
    for (int r = 1; r <= n_; ++r) {
        if (GradeRow(r)) continue;
        --m;
        imgMAIN->WriteCanvasText(markX, glyphs::RowTop(r), QStringLiteral("#"));
    }
    imgMAIN->SetSelectedRow(n_);
    if (m == n_) {
        SetStatus(RightColour, QStringLiteral("Excellent, no errors."));
        return;
    }
    SetStatus(WrongColour, QString::number(m) + QStringLiteral(" correct answer(s), out of ") +
                               QString::number(n_) + QStringLiteral(" possible."));
    ask::ShowMessage(QStringLiteral("Click on the # and the correct answer will appear above"));
}

// r must be 1 to n_. The pair is read once and graded with the free function, as the member
// GradeRow would read the same record a second time.
void TForm4::ShowReviewRow(int r) {
    const store::WordPairRecord question = ReadQuestion(r);
    lblNATIVE->setText(question.nativeText);
    imgCBOX->DrawGlyphWordInBox(atlas(), question.word, glyphs::TopOffsetEditorTest);
    if (veldim::GradeRow(answers_.at(r), question.word))
        SetStatus(RightColour, QStringLiteral("Correct answer!"));
    else
        SetStatus(WrongColour,
                  QStringLiteral("Wrong answer, the correct translation appears above."));
}

// Without pairs there is no row to read, hence the early return. The row is asked back from
// imgMAIN because SelectNextRow decides where the selection ends up, also at the last row.
void TForm4::ReviewNextRow() {
    if (n_ == 0) return;
    imgMAIN->SelectNextRow(n_);
    ShowReviewRow(imgMAIN->SelectedRow());
}

void TForm4::ReviewPreviousRow() {
    if (n_ == 0) return;
    imgMAIN->SelectPreviousRow(n_);
    ShowReviewRow(imgMAIN->SelectedRow());
}

}  // namespace veldim
