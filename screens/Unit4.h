// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test screen: asks for the Russian word of each native word, grades, reviews.
#include "glyphs/inputbox.h"
#include "glyphs/keymap.h"
#include "glyphs/listcanvas.h"
#include "screens/controls.h"
#include "screens/pairorder.h"
#include "screens/shell.h"
#include "store/pairstore.h"

#include <array>
#include <cstdint>

namespace veldim {

class TForm4 : public Form {
    Q_OBJECT
public:
    explicit TForm4(Screens& screens);

    QLabel* Label1;  // heading, set by the main menu
    Shape* Shape1;   // the white box behind lblNATIVE
    QLabel* lblNATIVE;
    Shape* shapeC;  // solid while the user answers, dashed during the review
    QFrame* Panel2;
    glyphs::GlyphBox* imgCBOX;
    QFrame* Panel3;  // status strip, coloured by the state of the test
    QLabel* Label3;
    glyphs::ListScrollBox* ScrollBox1;
    glyphs::ListCanvas* imgMAIN;
    Picture* imgUP;
    Picture* imgDOWN;
    Picture* imgRUkeyboard;
    QFrame* Panel1;
    QPushButton* buttNEXT;  // Continue, the default button
    QPushButton* BitBtn1;   // Menu
    QPushButton* buttEXIT;

    // Rows of the answer table: 0 is never used, questions are 1 to 99.
    static constexpr int AnswerRows = 101;

    // The state of the test, for the asking side of tests.
    int16_t FocusMode() const { return focusMode_; }
    int pairCount() const { return n_; }
    int SelectedRow() const { return imgMAIN->SelectedRow(); }
    const glyphs::TypingState& typing() const { return typing_; }
    const store::GlyphWord& answer(int k) const { return answers_.at(k); }
    const PairOrder& pairOrder() const { return order_; }
    // The last showing could not read the list; the main menu takes the screen back.
    bool showFailed() const { return showFailed_; }

    void FormShow() override;
    void FormHide() override;
    void FormKeyDown(const glyphs::VirtualKey& key) override;

    void buttNEXTClick();
    void BitBtn1Click();
    void buttEXITClick();
    void imgRUkeyboardClick();
    void imgUPClick();
    void imgDOWNClick();
    void imgMAINMouseDown(Qt::MouseButton button, QPoint point);

    // Grading and review of a finished test.
    bool GradeRow(int r);
    void ShowFinalScore();
    void ShowReviewRow(int r);
    void ReviewNextRow();
    void ReviewPreviousRow();

protected:
    QString exitQuestion() const override { return QStringLiteral("exit program"); }

private:
    void FormCreate();
    void StartTest();  // FormShow's work
    void StartNewTest();
    void PrepareFirstQuestion();
    void ClearAnswerTable();
    // The pair asked by question k: place k of the pair order.
    store::WordPairRecord ReadQuestion(int k);
    void SetPanel3Colour(const QColor& colour);
    void SetStatus(const QColor& colour, const QString& text);
    void SetReviewArrowsVisible(bool visible);
    const QImage& atlas() const;

    glyphs::KeyGlyphMap keyMap_;
    glyphs::TypingState typing_;
    int16_t focusMode_ = glyphs::FocusBox;
    int slot_ = 0;
    int16_t n_ = 0;  // pair count of the selected slot
    bool showFailed_ = false;
    PairOrder order_{};
    std::array<store::GlyphWord, AnswerRows> answers_{};
    store::PairStore store_;
};

}  // namespace veldim
