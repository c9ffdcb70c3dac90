// SPDX-License-Identifier: GPL-3.0-or-later
// The show screen: its controls, the rehearsal of a list click by click, starting over,
// the scroll range and position, the empty list and the damaged store.
#include "datafiles.h"
#include "render.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "glyphs/atlas.h"
#include "glyphs/inputbox.h"
#include "glyphs/listcanvas.h"
#include "screens/Unit3.h"
#include "screens/main.h"
#include "screens/pairorder.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/pairstore.h"
#include "store/records.h"

#include <QMap>
#include <QPainter>
#include <QScrollBar>

#include <memory>

using namespace veldim;
using store::WordPairRecord;

namespace {

const QString Again = QStringLiteral("Do you wish to see the words again? ");
constexpr int H = 370;        // the scroll box's outer height
constexpr int Visible = 366;  // inside its 2-pixel border

// Pair i of a fixture: a native text and a Russian word of its own, so that every pair
// can be told apart on the screen and in its pictures.
WordPairRecord pairNo(int i) {
    WordPairRecord r;
    r.nativeText = QStringLiteral("word %1").arg(i);
    const int letters = 3 + i % 6;
    for (int j = 0; j < letters; ++j) r.word[j] = (i * 5 + j * 3) % 33;
    return r;
}

QList<WordPairRecord> pairs(int n, int first = 1) {
    QList<WordPairRecord> list;
    for (int i = first; i < first + n; ++i) list << pairNo(i);
    return list;
}

// Writes VDNX.dat and VDBU.dat for lists by slot. The pairs are stored in reverse order
// behind one record that no list refers to, so that only a screen that follows the index
// shows the right pairs.
void writeStore(const WorkDir& dir, const QMap<int, QList<WordPairRecord>>& lists) {
    QByteArray index(store::IndexRecordCount * store::IndexRecordSize, '\0');
    QByteArray pairFile = store::encodePairRecord(pairNo(999));
    int32_t next = 1;
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        const QList<WordPairRecord>& list = it.value();
        datafiles::PutIndexRecord(index, it.key(), 0, quint32(list.size()));
        for (int k = list.size(); k >= 1; --k) {
            pairFile += store::encodePairRecord(list[k - 1]);
            datafiles::PutIndexRecord(index, it.key(), k, quint32(next++));
        }
    }
    dir.write(QLatin1String(store::IndexFileName), index);
    dir.write(QLatin1String(store::PairFileName), pairFile);
}

// The Cyrillic box as it must look with `word` revealed: cell i from the atlas grid at
// top offset 16, at (14 i, 0).
QImage boxWith(const QImage& atlas, const store::GlyphWord& word) {
    QImage img(glyphs::ShowBoxWidth, glyphs::BoxHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < 25; ++i)
        p.drawImage(QPoint(14 * i, 0), atlas, glyphs::GlyphCellRect(word[i], 16));
    return img;
}

// A canvas row as it must look: cell i at (14 i + 2, 0) from the atlas grid at top offset
// 16, the native text padded to 25 characters at x = 369 + 30, one line below the top.
QImage rowWith(const QImage& atlas, const WordPairRecord& pair) {
    QImage img(glyphs::CanvasWidth, glyphs::RowHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        for (int i = 0; i < 25; ++i)
            p.drawImage(QPoint(14 * i + 2, 0), atlas, glyphs::GlyphCellRect(pair.word[i], 16));
    }
    glyphs::WritePictureText(img, 399, 1, pair.nativeText.leftJustified(25, QLatin1Char(' ')));
    return img;
}

QImage rowOf(TForm3* f, int k) {
    return f->imgMAIN->picture().copy(0, glyphs::RowTop(k), glyphs::CanvasWidth, glyphs::RowHeight);
}

bool allWhite(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

QString counter(int p, int n) {
    return QStringLiteral("%1 out of %2 pair of words shown.").arg(p).arg(n);
}

// A program run in a fresh working directory, with the show screen reached from the
// main menu as the user reaches it.
struct Run {
    WorkDir dir;
    ScriptedAsker asker;
    std::unique_ptr<Screens> screens = CreateScreens();
    TForm3* f = screens->form3;

    const QImage& atlas() const { return screens->form1->atlas(); }
    void show(int slot, const QString& name = QStringLiteral("Animals")) {
        f->Label1->setText(name);
        drive::openFromMenu(*screens, f, slot);
    }
    void next() { drive::click(f->buttNEXT); }
    void menu() { drive::click(f->BitBtn1); }
    // The pair whose native word is on display, by its fixture number.
    int shown() const { return f->lblNATIVE->text().mid(5).toInt(); }
};

// The order that DrawPairOrder gives for n pairs with `seed`.
PairOrder orderFor(uint32_t seed, int n) {
    SetPairOrderSeedSource([seed] { return seed; });
    PairOrder o;
    DrawPairOrder(o, n);
    SetPairOrderSeedSource({});
    return o;
}

}  // namespace

class TestShow : public QObject {
    Q_OBJECT

private slots:
    void init() { ask::resetProgramEnd(); }
    void cleanup() { SetPairOrderSeedSource({}); }

    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void looksAndTabOrder();
    void onePair();
    void sevenPairsTakeFourteenClicks();
    void everyShowingShowsEachPairOnce();
    void noAndContinueAsksAgain();
    void yesStartsAgain();
    void scrollRangeAndPosition();
    void ninetyNinePairsAllComeIntoView();
    void emptyListMessage();
    void damagedStoreEndsTheProgram();
    void nativeLabelShowsTheTextAsStored_data();
    void nativeLabelShowsTheTextAsStored();
    void menuAndExit();
};

void TestShow::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontPixels");  // 0: no font to check
    QTest::newRow("Panel3") << "Panel3"
                            << "TForm3" << QRect(13, 2, 372, 33) << "" << 0;
    QTest::newRow("Label1") << "Label1"
                            << "Panel3" << QRect(88, 4, 281, 20) << "Animals" << 16;
    QTest::newRow("Panel4") << "Panel4"
                            << "TForm3" << QRect(400, 2, 372, 33) << "" << 0;
    QTest::newRow("Label3") << "Label3"
                            << "Panel4" << QRect(16, 4, 337, 20) << "3 av 7 ordpar visade" << 16;
    QTest::newRow("Shape1") << "Shape1"
                            << "TForm3" << QRect(13, 43, 372, 33) << "" << 0;
    QTest::newRow("lblNATIVE") << "lblNATIVE"
                               << "TForm3" << QRect(29, 50, 340, 20) << "" << 19;
    QTest::newRow("shapeC") << "shapeC"
                            << "TForm3" << QRect(394, 38, 386, 43) << "" << 0;
    QTest::newRow("Panel2") << "Panel2"
                            << "TForm3" << QRect(400, 43, 372, 33) << "" << 0;
    // (4, 0) from the client origin of the panel, which lies inside its 1-pixel border.
    QTest::newRow("imgCBOX") << "imgCBOX"
                             << "Panel2" << QRect(5, 1, 369, 27) << "" << 0;
    QTest::newRow("ScrollBox1") << "ScrollBox1"
                                << "TForm3" << QRect(13, 85, 761, 370) << "" << 0;
    QTest::newRow("Panel1") << "Panel1"
                            << "TForm3" << QRect(16, 470, 761, 94) << "" << 0;
    QTest::newRow("buttNEXT") << "buttNEXT"
                              << "Panel1" << QRect(16, 16, 233, 65) << "Continue" << 16;
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "Panel1" << QRect(264, 16, 233, 65) << "Menu" << 16;
    QTest::newRow("buttEXIT") << "buttEXIT"
                              << "Panel1" << QRect(514, 16, 222, 65) << "Exit" << 16;
}

void TestShow::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, fontPixels);
    Run run;
    run.f->Label1->setText(QStringLiteral("Animals"));
    auto* w = run.f->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), geometry);
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), text);
    if (auto* b = qobject_cast<QPushButton*>(w)) QCOMPARE(b->text(), text);
    if (fontPixels) QCOMPARE(w->font().pixelSize(), fontPixels);
    QVERIFY(w->isVisibleTo(run.f));
    QVERIFY(w->isEnabled());
}

void TestShow::looksAndTabOrder() {
    Run run;
    writeStore(run.dir, {{1, pairs(3)}});
    run.show(1);
    TForm3* f = run.f;
    QVERIFY(!f->keyPreview());
    QVERIFY(!f->defaultButton());
    QCOMPARE(f->Label2->text(), QStringLiteral("the list:"));
    QCOMPARE(f->Label2->pos(), QPoint(16, 4));
    QCOMPARE(f->Label2->size(), f->Label2->sizeHint());  // sized to its text
    QCOMPARE(f->Label2->font().family(), f->buttNEXT->font().family());
    QCOMPARE(f->lblNATIVE->font().family(), QStringLiteral("Liberation Mono"));
    QVERIFY(f->lblNATIVE->alignment() & Qt::AlignRight);
    QCOMPARE(f->imgMAIN->size(), QSize(757, 2727));
    QCOMPARE(f->imgMAIN->parentWidget(), f->ScrollBox1->viewport());
    QVERIFY(f->ScrollBox1->verticalScrollBar()->hasTracking());
    QCOMPARE(f->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(f->BitBtn1->icon().availableSizes().contains(QSize(16, 16)));
    QVERIFY(f->BitBtn1->icon().pixmap(16, 16).toImage().pixelColor(8, 8) ==
            QColor(0xCB, 0xFF, 0x97));

    // The rendered screen, at places of the table.
    const QImage img = RenderWidget(f);
    SaveArtifact(img, QStringLiteral("show-screen"));
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    const QColor screen(0xA8, 0xA8, 0xFF), black(Qt::black), white(Qt::white);
    QCOMPARE(at(5, 300), screen);
    QCOMPARE(at(390, 20), screen);                     // between Panel3 and Panel4
    QCOMPARE(at(272, 520), QColor(0xD9, 0xD9, 0xFF));  // Panel1 between its buttons
    QCOMPARE(at(300, 200), white);                     // the list
    // A solid 1-pixel black line all round `r`.
    auto solidOutline = [&](const QRect& r) {
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(x, r.top()) != black || at(x, r.bottom()) != black) return false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (at(r.left(), y) != black || at(r.right(), y) != black) return false;
        return true;
    };
    // Shape1: white with a black outline.
    QVERIFY(solidOutline(QRect(13, 43, 372, 33)));
    QCOMPARE(at(20, 47), white);
    // Panel2's single border is whole around the box.
    QVERIFY(solidOutline(QRect(400, 43, 372, 33)));
    QCOMPARE(at(770, 60), white);
    // shapeC: a dashed 1-pixel line on (394, 38)..(779, 80), the screen colour between dashes.
    int dark = 0, light = 0;
    for (int x = 394; x <= 779; ++x) {
        const QColor c = at(x, 38);
        QVERIFY(c == black || c == screen);
        (c == black ? dark : light)++;
        if (x > 394 && x < 779) QCOMPARE(at(x, 39), screen);
    }
    QVERIFY(dark > 100 && light > 50);
    for (int y = 40; y <= 78; ++y) QVERIFY(at(394, y) == black || at(394, y) == screen);

    // Tab: the box panel, Exit, Continue, Menu, the list, and round again.
    f->activateWindow();
    QVERIFY(drive::activate(f));
    f->Panel2->setFocus();
    QCOMPARE(QApplication::focusWidget(), f->Panel2);
    QList<QWidget*> chain;
    for (int i = 0; i < 5; ++i) {
        drive::key(Qt::Key_Tab);
        chain << QApplication::focusWidget();
    }
    QCOMPARE(chain,
             QList<QWidget*>({f->buttEXIT, f->buttNEXT, f->BitBtn1, f->ScrollBox1, f->Panel2}));
    VERIFY_ASKER(run.asker);
}

void TestShow::onePair() {
    Run run;
    const WordPairRecord pair = pairNo(4);
    writeStore(run.dir, {{2, {pair}}});
    run.show(2);
    TForm3* f = run.f;
    QCOMPARE(f->lblNATIVE->text(), pair.nativeText);
    QCOMPARE(f->Label3->text(), counter(0, 1));
    QVERIFY(allWhite(f->imgCBOX->image()));
    QCOMPARE(f->focusWidget(), f->buttNEXT);

    run.next();  // reveals
    QCOMPARE(f->imgCBOX->image(), boxWith(run.atlas(), pair.word));
    QCOMPARE(f->Label3->text(), counter(1, 1));
    QVERIFY(allWhite(f->imgMAIN->picture()));

    run.asker.expectConfirm(Again, false);
    run.next();  // writes row 1 and asks
    VERIFY_ASKER(run.asker);
    QCOMPARE(rowOf(f, 1), rowWith(run.atlas(), pair));
    QVERIFY(allWhite(f->imgMAIN->picture().copy(0, 27, 757, 2700)));
    QCOMPARE(f->focusWidget(), f->BitBtn1);
    QCOMPARE(f->Label3->text(), counter(1, 1));
}

void TestShow::sevenPairsTakeFourteenClicks() {
    Run run;
    const QList<WordPairRecord> list = pairs(7, 11);
    writeStore(run.dir, {{1, pairs(2, 40)}, {3, list}});
    const QByteArray index = run.dir.read(QLatin1String(store::IndexFileName));
    const QByteArray pairFile = run.dir.read(QLatin1String(store::PairFileName));
    const PairOrder expected = orderFor(1234, 7);
    SetPairOrderSeedSource([] { return 1234u; });
    run.show(3);
    TForm3* f = run.f;
    QList<int> seen;
    for (int click = 1; click <= 13; ++click) {
        const int p = (click + 1) / 2;
        if (click % 2) {  // a reveal
            QCOMPARE(f->lblNATIVE->text(), list[expected[p] - 1].nativeText);
            seen << run.shown();
        }
        run.next();
        QCOMPARE(f->Label3->text(), counter(p, 7));  // a step leaves the counter
        QCOMPARE(f->focusWidget(), f->buttNEXT);
    }
    QVERIFY(run.asker.asked().isEmpty());
    run.asker.expectConfirm(Again, false);
    run.next();  // the 14th writes row 7 and asks
    VERIFY_ASKER(run.asker);
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, QList<int>({11, 12, 13, 14, 15, 16, 17}));
    for (int k = 1; k <= 7; ++k)
        QVERIFY2(rowOf(f, k) == rowWith(run.atlas(), list[expected[k] - 1]),
                 qPrintable(QString::number(k)));
    QVERIFY(allWhite(f->imgMAIN->picture().copy(0, 27 * 7, 757, 27)));

    // The screen only reads the store.
    run.menu();
    QCOMPARE(run.dir.read(QLatin1String(store::IndexFileName)), index);
    QCOMPARE(run.dir.read(QLatin1String(store::PairFileName)), pairFile);
}

void TestShow::everyShowingShowsEachPairOnce() {
    // Over a fixed range of seeds every showing shows each pair once, and every pair
    // comes at every place.
    Run run;
    const int n = 4, showings = 60;
    writeStore(run.dir, {{1, pairs(n)}});
    uint32_t seed = 1;
    SetPairOrderSeedSource([&] { return seed++; });
    int count[n + 1][n + 1] = {};
    QList<QList<int>> orders;
    for (int s = 0; s < showings; ++s) {
        run.show(1);
        QList<int> order;
        for (int p = 1; p <= n; ++p) {
            order << run.shown();
            ++count[p][order.last()];
            if (p < n) run.next(), run.next();
        }
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, QList<int>({1, 2, 3, 4}));
        orders << order;
        run.menu();
    }
    for (int p = 1; p <= n; ++p)
        for (int a = 1; a <= n; ++a)
            QVERIFY2(
                count[p][a] >= showings / n / 3,
                qPrintable(QStringLiteral("place %1 pair %2: %3").arg(p).arg(a).arg(count[p][a])));
    int changed = 0;
    for (int s = 1; s < showings; ++s) changed += orders[s] != orders[s - 1];
    QVERIFY(changed > showings / 2);
    VERIFY_ASKER(run.asker);
}

void TestShow::noAndContinueAsksAgain() {
    Run run;
    writeStore(run.dir, {{1, pairs(3)}});
    run.show(1);
    TForm3* f = run.f;
    for (int i = 0; i < 5; ++i) run.next();
    run.asker.expectConfirm(Again, false);
    run.next();
    VERIFY_ASKER(run.asker);
    const QImage canvas = f->imgMAIN->picture();
    const QImage box = f->imgCBOX->image();
    const QString native = f->lblNATIVE->text();
    QCOMPARE(f->Label3->text(), counter(3, 3));

    for (int again = 0; again < 2; ++again) {
        run.asker.expectConfirm(Again, false);
        run.next();
        VERIFY_ASKER(run.asker);
        QCOMPARE(f->imgMAIN->picture(), canvas);
        QCOMPARE(f->imgCBOX->image(), box);
        QCOMPARE(f->lblNATIVE->text(), native);
        QCOMPARE(f->Label3->text(), counter(3, 3));
        QCOMPARE(f->focusWidget(), f->BitBtn1);
        QCOMPARE(f->phase(), ShowPhase::Revealed);
        QCOMPARE(f->position(), 3);
    }
}

void TestShow::yesStartsAgain() {
    Run run;
    const int n = 20;
    writeStore(run.dir, {{1, pairs(n)}});
    const PairOrder second = orderFor(78, n);
    uint32_t seed = 77;
    SetPairOrderSeedSource([&] { return seed++; });
    run.show(1);
    TForm3* f = run.f;
    for (int i = 0; i < 2 * n - 1; ++i) run.next();
    QCOMPARE(f->ScrollBox1->range(), 27 * (19 + 3));
    run.asker.expectConfirm(Again, true);
    run.next();
    VERIFY_ASKER(run.asker);
    QVERIFY(allWhite(f->imgMAIN->picture()));
    QVERIFY(allWhite(f->imgCBOX->image()));
    QCOMPARE(f->Label3->text(), counter(0, n));
    QCOMPARE(f->lblNATIVE->text(), pairNo(second[1]).nativeText);
    QCOMPARE(f->order(), second);
    QCOMPARE(f->ScrollBox1->range(), H);
    QCOMPARE(f->ScrollBox1->position(), H - Visible);  // kept within the new range
    QCOMPARE(f->focusWidget(), f->buttNEXT);
    QCOMPARE(f->phase(), ShowPhase::Hidden);
    QCOMPARE(f->position(), 1);

    // The rehearsal goes on in the new order.
    run.next();
    QCOMPARE(f->Label3->text(), counter(1, n));
    QCOMPARE(f->imgCBOX->image(), boxWith(run.atlas(), pairNo(second[1]).word));
    run.next();
    QCOMPARE(rowOf(f, 1), rowWith(run.atlas(), pairNo(second[1])));
    QCOMPARE(f->lblNATIVE->text(), pairNo(second[2]).nativeText);
    VERIFY_ASKER(run.asker);
}

void TestShow::scrollRangeAndPosition() {
    Run run;
    writeStore(run.dir, {{1, pairs(20)}, {2, pairs(5, 30)}, {3, pairs(12, 50)}});
    TForm3* f = run.f;
    run.show(2);
    QCOMPARE(f->ScrollBox1->range(), H);  // 27 x 7 < 370
    run.menu();
    run.show(3);
    QCOMPARE(f->ScrollBox1->range(), 27 * 13);  // 27 x 14 is not below 370
    run.menu();
    run.show(1);
    QCOMPARE(f->ScrollBox1->range(), 27 * 21);
    QCOMPARE(f->ScrollBox1->position(), 0);
    // Range and position after Continue drew row p: (range, position).
    const QMap<int, QPair<int, int>> after = {
        {1, {H, 0}}, {11, {H, 0}}, {12, {27 * 15, 8}}, {13, {27 * 16, 35}}, {19, {27 * 22, 197}}};
    for (int p = 1; p <= 19; ++p) {
        run.next();
        run.next();
        if (after.contains(p)) {
            QCOMPARE(f->ScrollBox1->range(), after[p].first);
            QCOMPARE(f->ScrollBox1->position(), after[p].second);
        }
        // The empty row where the next pair goes is in view.
        const int pos = f->ScrollBox1->position();
        QVERIFY(glyphs::RowTop(p + 1) >= pos && 27 * (p + 1) <= pos + Visible);
    }
    // The last row drawn leaves range and position.
    run.asker.expectConfirm(Again, false);
    run.next();
    run.next();
    QCOMPARE(f->ScrollBox1->range(), 27 * 22);
    QCOMPARE(f->ScrollBox1->position(), 197);

    // A new showing keeps the position within the new range; it does not reset it.
    run.menu();
    run.show(1);
    QCOMPARE(f->ScrollBox1->range(), 27 * 21);
    QCOMPARE(f->ScrollBox1->position(), 197);
    run.menu();
    run.show(3);
    QCOMPARE(f->ScrollBox1->position(), 0);  // the range is below the view
    VERIFY_ASKER(run.asker);
}

void TestShow::ninetyNinePairsAllComeIntoView() {
    Run run;
    writeStore(run.dir, {{1, pairs(99)}});
    TForm3* f = run.f;
    run.show(1);
    QCOMPARE(f->ScrollBox1->range(), 27 * 100);
    for (int p = 1; p < 99; ++p) {
        run.next();
        run.next();
        const int pos = f->ScrollBox1->position();
        QVERIFY2(glyphs::RowTop(p + 1) >= pos && 27 * (p + 1) <= pos + Visible,
                 qPrintable(QString::number(p)));
    }
    QCOMPARE(f->ScrollBox1->range(), 2727);
    QCOMPARE(f->ScrollBox1->position(), 2673 - 343);
    run.asker.expectConfirm(Again, false);
    run.next();
    run.next();
    VERIFY_ASKER(run.asker);
    // Row 99 lies at y = 2646..2672.
    QCOMPARE(rowOf(f, 99), rowWith(run.atlas(), pairNo(f->order()[99])));
    QVERIFY(allWhite(f->imgMAIN->picture().copy(0, 2673, 757, 2727 - 2673)));
}

void TestShow::emptyListMessage() {
    const QString message = QStringLiteral("The list is empty.\nUse the \"\"save\"\"-function.");
    // Without VDNX.dat every list reads as empty; the files are created.
    {
        Run run;
        run.asker.expectMessage(message);
        run.show(1);
        VERIFY_ASKER(run.asker);
        QCOMPARE(run.f->Label3->text(), QStringLiteral("3 av 7 ordpar visade"));
        QCOMPARE(run.dir.read(QLatin1String(store::IndexFileName)), QByteArray(40000, '\0'));
        QVERIFY(run.dir.exists(QLatin1String(store::PairFileName)));
        run.next();  // no pair to reveal: nothing happens
        run.next();
        QCOMPARE(run.f->Label3->text(), QStringLiteral("3 av 7 ordpar visade"));
        QVERIFY(allWhite(run.f->imgCBOX->image()));
        VERIFY_ASKER(run.asker);
    }
    // After a list with pairs, the labels and the box keep what they showed; the list
    // is cleared.
    Run run;
    writeStore(run.dir, {{1, pairs(2)}});
    run.show(1);
    run.next();
    const QString native = run.f->lblNATIVE->text();
    const QImage box = run.f->imgCBOX->image();
    run.next();
    run.next();
    run.menu();
    run.asker.expectMessage(message);
    run.show(5);
    VERIFY_ASKER(run.asker);
    QCOMPARE(run.f->Label3->text(), counter(2, 2));
    QVERIFY(!allWhite(run.f->imgCBOX->image()));
    QVERIFY(allWhite(run.f->imgMAIN->picture()));
    const QString second = run.f->lblNATIVE->text();
    const QImage secondBox = run.f->imgCBOX->image();
    QVERIFY(second != native && secondBox != box);
    for (int i = 0; i < 3; ++i) run.next();
    QCOMPARE(run.f->Label3->text(), counter(2, 2));
    QCOMPARE(run.f->imgCBOX->image(), secondBox);
    QVERIFY(allWhite(run.f->imgMAIN->picture()));
    VERIFY_ASKER(run.asker);
}

void TestShow::damagedStoreEndsTheProgram() {
    Run run;
    writeStore(run.dir, {{1, pairs(2)}});
    QFile::remove(run.dir.file(QLatin1String(store::PairFileName)));
    const QByteArray index = run.dir.read(QLatin1String(store::IndexFileName));
    run.asker.expectExactError(
        QStringLiteral("There are some file-related problems. Data is corrupt. \n"
                       "Data is normally stored in the files VDBU.dat, VDLX.dat and VDNX.dat.\n"
                       "If you have done backup you may restore those files.\n"
                       "This program shuts down now."));
    run.show(1);
    VERIFY_ASKER(run.asker);
    QVERIFY(ask::programEndRequested());
    // Nothing was shown, and the files are left for a backup to replace.
    QCOMPARE(run.f->Label3->text(), QStringLiteral("3 av 7 ordpar visade"));
    QCOMPARE(run.f->lblNATIVE->text(), QString());
    run.next();
    QCOMPARE(run.f->Label3->text(), QStringLiteral("3 av 7 ordpar visade"));
    run.menu();  // the hide closes nothing twice
    VERIFY_ASKER(run.asker);
    QCOMPARE(run.dir.read(QLatin1String(store::IndexFileName)), index);
    QVERIFY(run.dir.exists(QLatin1String(store::PairFileName)));
}

void TestShow::nativeLabelShowsTheTextAsStored_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << "cat";
    QTest::newRow("blanks kept") << "  the cat ";
    QTest::newRow("25 characters") << "abcdefghijklmnopqrstuvwxy";
    QTest::newRow("Windows-1252") << QStringLiteral("s\u00e5 \u00e4r det");
    QTest::newRow("empty") << "";
}

void TestShow::nativeLabelShowsTheTextAsStored() {
    QFETCH(QString, text);
    Run run;
    WordPairRecord pair = pairNo(3);
    pair.nativeText = text;
    writeStore(run.dir, {{1, {pair}}});
    run.show(1);
    QCOMPARE(run.f->lblNATIVE->text(), text);
    QCOMPARE(run.f->lblNATIVE->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Right-aligned: the ink ends at the label's right edge, less the trailing blanks.
    const QImage img = RenderWidget(run.f).copy(run.f->lblNATIVE->geometry());
    int right = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) right = x;
    if (text.trimmed().isEmpty()) {
        QCOMPARE(right, -1);
    } else {
        const int blanks =
            text.size() - int(text.trimmed().size()) - int(text.indexOf(text.trimmed()));
        const int advance =
            QFontMetrics(run.f->lblNATIVE->font()).horizontalAdvance(QLatin1Char(' '));
        QVERIFY2(qAbs(img.width() - 1 - blanks * advance - right) <= 3,
                 qPrintable(QStringLiteral("ink ends at %1").arg(right)));
    }
    run.next();
    run.asker.expectConfirm(Again, false);
    run.next();
    QCOMPARE(rowOf(run.f, 1), rowWith(run.atlas(), pair));
    VERIFY_ASKER(run.asker);
}

void TestShow::menuAndExit() {
    Run run;
    writeStore(run.dir, {{1, pairs(3)}});
    run.show(1);
    TForm3* f = run.f;
    run.next();
    run.next();
    // Exit asks; No leaves the rehearsal as it was.
    run.asker.expectConfirm(QStringLiteral("exit program"), false);
    drive::click(f->buttEXIT);
    VERIFY_ASKER(run.asker);
    QVERIFY(!ask::programEndRequested());
    QCOMPARE(f->position(), 2);

    // Menu goes back without a question. Hidden, the screen gives its canvas's memory
    // back: every showing clears the canvas first, so its old rows could not be seen again.
    f->move(60, 50);
    run.menu();
    QVERIFY(!f->isVisible());
    QVERIFY(run.screens->form2->isVisible());
    QCOMPARE(run.screens->form2->pos(), QPoint(60, 50));
    QVERIFY(!f->imgMAIN->hasPicture());
    QCOMPARE(f->position(), 2);
    // Every showing starts afresh.
    run.show(1);
    QCOMPARE(f->position(), 1);
    QCOMPARE(f->phase(), ShowPhase::Hidden);
    QVERIFY(allWhite(f->imgMAIN->picture()));
    QCOMPARE(f->Label3->text(), counter(0, 3));

    run.asker.expectConfirm(QStringLiteral("exit program"), true);
    drive::click(f->buttEXIT);
    VERIFY_ASKER(run.asker);
    QVERIFY(ask::programEndRequested());
}

VELDIM_TEST_MAIN(TestShow)
#include "tst_show.moc"
