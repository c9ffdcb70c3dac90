// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The show screen: rehearses the pairs of a list in a random order, first the native
// word, then on the next Continue its Russian word, and writes every pair seen as a row
// of the list below.
#include "glyphs/inputbox.h"
#include "glyphs/listcanvas.h"
#include "screens/controls.h"
#include "screens/pairorder.h"
#include "screens/shell.h"
#include "store/pairstore.h"
#include "store/records.h"

#include <cstdint>
#include <optional>

namespace veldim {

// Whether the Russian word of the pair on display has been shown yet.
enum class ShowPhase { Hidden, Revealed };

class TForm3 : public Form {
    Q_OBJECT
public:
    explicit TForm3(Screens& screens);

    QFrame* Panel3;
    QLabel* Label2;  // "the list:"
    QLabel* Label1;  // the list's name, set by the main menu
    QFrame* Panel4;
    QLabel* Label3;  // the counter
    Shape* Shape1;   // the white field behind lblNATIVE
    QLabel* lblNATIVE;
    Shape* shapeC;  // the dashed frame around the Cyrillic box
    QFrame* Panel2;
    glyphs::GlyphBox* imgCBOX;
    glyphs::ListScrollBox* ScrollBox1;
    glyphs::ListCanvas* imgMAIN;
    QFrame* Panel1;
    QPushButton* buttNEXT;  // Continue
    QPushButton* BitBtn1;   // Menu
    QPushButton* buttEXIT;

    void buttNEXTClick();
    void BitBtn1Click();
    void buttEXITClick();

    // The text of the counter before the first reveal (p = 0) and after pair p.
    static QString CounterText(int p, int n);
    // The message shown when the list to rehearse holds no pairs.
    static QString EmptyListMessage();
    static QString AgainQuestion() {
        return QStringLiteral("Do you wish to see the words again? ");
    }

    ShowPhase phase() const { return phase_; }
    int position() const { return p_; }  // P, the place in the order of the pair on display
    int pairCount() const { return n_; }
    const PairOrder& order() const { return order_; }
    // The last showing could not read the list; the main menu takes the screen back.
    bool showFailed() const { return showFailed_; }

protected:
    void FormShow() override;
    void FormHide() override;
    QString exitQuestion() const override { return QStringLiteral("exit program"); }

private:
    void showList();
    const QImage& atlas() const;
    // Reads the pair at place p of the order and shows its native word.
    void readCurrentPair(int p);

    store::PairStore store_;
    int slot_ = 0;
    int16_t n_ = 0;
    PairOrder order_{};
    int16_t p_ = 1;
    ShowPhase phase_ = ShowPhase::Hidden;
    bool showFailed_ = false;
    // The pair on display; none after an empty list (or a failed read), and then Continue
    // does nothing until the screen is shown again.
    std::optional<store::WordPairRecord> current_;
};

}  // namespace veldim
