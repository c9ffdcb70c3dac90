// SPDX-License-Identifier: GPL-3.0-or-later
// The Cyrillic input box: the typing rules of a key in the box, the key handling of the
// three focus modes, and where the box puts typed and stored cells.
#include "glyphs/fonts.h"
#include "glyphs/inputbox.h"
#include "render.h"
#include "testatlas.h"

#include <QSignalSpy>
#include <QtTest>

using namespace glyphs;
using testatlas::AllOf;
using testatlas::AnyOf;
using testatlas::HoldsCell;
using testatlas::Word;

namespace {

constexpr QRgb White = 0xffffffff;
// The same code that keysInBoxMode_data() expects for the Q key without modifiers.
constexpr int Letter = 12;  // я, the Q key

// A key press as InputBoxKeyDown() takes it. For letters and digits `code` is the character
// itself, the letter in upper case: 'Q', '2'.
VirtualKey Key(int code, bool shift = false, bool alt = false, bool ctrl = false) {
    VirtualKey k;
    k.code = code;
    k.shift = shift;
    k.alt = alt;
    k.ctrl = ctrl;
    return k;
}

// Types into the state only and draws nothing, so a box used beside it stays white. The last
// argument of TypeGlyphCode() is false for typing and true for Backspace.
void Type(TypingState& s, int count, int code = Letter) {
    for (int i = 0; i < count; ++i) TypeGlyphCode(s, code, false);
}

}  // namespace

class TestInputBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void typingFillsPlacesInOrder();
    void twentySixthLetterChangesNothing();
    void backspace_data();
    void backspace();
    void keysThatTypeNothing();
    void leadingSpaceCountsAsEmpty();

    void keysInBoxMode_data();
    void keysInBoxMode();
    void listModeOnlyPages_data();
    void listModeOnlyPages();
    void nativeModeLeavesTheBoxAlone();

    void typedCellPlace();
    void storedWordPlaceAndOffsets();
    void shortWordAfterLongLeavesNoTrace();
    void clearAndBlankWithSpaces();
    void clickSignal();

private:
    QImage atlas_;
    // Used as constructed: the codes in keysInBoxMode_data() are those of the default layout.
    KeyGlyphMap map_;
};

void TestInputBox::initTestCase() {
    // Done here because QTEST_MAIN creates the application itself; the width of the spaces in
    // clearAndBlankWithSpaces() depends on the font.
    loadBundledFonts();
    atlas_ = testatlas::SyntheticAtlas();
}

// TypeGlyphCode() returns the place it wrote and leaves the cursor one further: after places 0, 1
// and 2 the cursor is 3. A space takes a place like any letter.
void TestInputBox::typingFillsPlacesInOrder() {
    TypingState s;
    QCOMPARE(TypeGlyphCode(s, 12, false), 0);
    QCOMPARE(TypeGlyphCode(s, BlankGlyph, false), 1);  // Space types a blank place
    QCOMPARE(TypeGlyphCode(s, 41, false), 2);
    QCOMPARE(s.TypeCursor, 3);
    QCOMPARE(s.TypedWord, Word({12, BlankGlyph, 41}));
    QVERIFY(!s.TypedWordIsEmpty());

    // Has to reset cursor and cells together; a cursor left at 3 would put the next word's first
    // letter in the fourth place.
    s.ResetTypedWord();
    QCOMPARE(s.TypeCursor, 0);
    QCOMPARE(s.TypedWord, Word({}));
    QVERIFY(s.TypedWordIsEmpty());
}

void TestInputBox::twentySixthLetterChangesNothing() {
    TypingState s;
    // Each place gets its own number as code, so an overwritten or shifted place shows up in the
    // comparison with `full`.
    for (int i = 0; i < 25; ++i) QCOMPARE(TypeGlyphCode(s, i, false), i);
    QCOMPARE(s.TypeCursor, 25);
    const GlyphWord full = s.TypedWord;
    // A cursor of 25 means the box is full. The 26th letter returns -1 and is dropped, so the last
    // place keeps 24 and does not become 40.
    QCOMPARE(TypeGlyphCode(s, 40, false), -1);
    QCOMPARE(s.TypeCursor, 25);
    QCOMPARE(s.TypedWord, full);
    QCOMPARE(s.TypedWord[24], 24);
}

void TestInputBox::backspace_data() {
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("blanked");  // the place written, and the cursor afterwards
    // At place 0 the cursor cannot go back, but the place is still blanked and returned as 0, not
    // refused with -1.
    QTest::newRow("at place 0") << 0 << 0;
    QTest::newRow("after one letter") << 1 << 0;
    QTest::newRow("in the middle") << 7 << 6;
    QTest::newRow("full box") << 25 << 24;
}

// Backspace steps the cursor back first and then blanks the place it reached: with 7 letters typed
// the cursor goes from 7 to 6, place 6 becomes blank and places 0 to 5 keep their letters.
void TestInputBox::backspace() {
    QFETCH(int, typed);
    QFETCH(int, blanked);
    TypingState s;
    Type(s, typed);
    QCOMPARE(TypeGlyphCode(s, BlankGlyph, true), blanked);
    QCOMPARE(s.TypeCursor, blanked);
    GlyphWord expected;
    expected.fill(BlankGlyph);
    for (int i = 0; i < blanked; ++i) expected[i] = Letter;
    QCOMPARE(s.TypedWord, expected);
    // The next letter goes onto the blanked place.
    QCOMPARE(TypeGlyphCode(s, 41, false), blanked);
}

// Codes that stand for no glyph return -1 and leave word and cursor as they were. This holds with
// the Backspace flag too, so the code is tested before the cursor moves.
void TestInputBox::keysThatTypeNothing() {
    TypingState s;
    Type(s, 3);
    const GlyphWord before = s.TypedWord;
    QCOMPARE(TypeGlyphCode(s, NoGlyph, false), -1);
    QCOMPARE(TypeGlyphCode(s, -1, false), -1);
    QCOMPARE(TypeGlyphCode(s, NoGlyph, true), -1);  // not even the cursor moves
    QCOMPARE(s.TypeCursor, 3);
    QCOMPARE(s.TypedWord, before);
}

// Only place 0 decides whether the word counts as empty: here five letters follow the leading
// blank and the word is still empty.
void TestInputBox::leadingSpaceCountsAsEmpty() {
    TypingState s;
    TypeGlyphCode(s, BlankGlyph, false);
    Type(s, 5);
    QCOMPARE(s.TypeCursor, 6);
    QVERIFY(s.TypedWordIsEmpty());
    s.TypedWord[0] = 0;  // GlyphCode 0 is a club, not nothing
    QVERIFY(!s.TypedWordIsEmpty());
}

void TestInputBox::keysInBoxMode_data() {
    QTest::addColumn<VirtualKey>("key");
    // For -1 keysInBoxMode() also requires that cursor, word and picture stay unchanged.
    QTest::addColumn<int>("code");  // -1: nothing typed
    QTest::newRow("Q") << Key('Q') << 12;
    QTest::newRow("Shift+Q: a spade") << Key('Q', true) << 59;
    QTest::newRow("Space") << Key(vk::Space) << int(BlankGlyph);
    QTest::newRow("Ctrl+Alt+2") << Key('2', false, true, true) << 96;
    QTest::newRow("Alt+Q") << Key('Q', false, true) << -1;
    QTest::newRow("Shift+Space") << Key(vk::Space, true) << -1;
    QTest::newRow("Enter") << Key(vk::Return) << -1;
    QTest::newRow("Tab") << Key(vk::Tab) << -1;
    QTest::newRow("Left") << Key(vk::Left) << -1;
    QTest::newRow("Up") << Key(vk::Up) << -1;
    QTest::newRow("Right") << Key(vk::Right) << -1;
    QTest::newRow("Down") << Key(vk::Down) << -1;
    // The page keys do nothing here although they change rows in list mode: the focus mode
    // decides, not the key alone.
    QTest::newRow("PageUp") << Key(vk::Prior) << -1;
    QTest::newRow("PageDown") << Key(vk::Next) << -1;
}

// Starts with two places filled, so a typed key has to land in place 2 and move the cursor to 3.
void TestInputBox::keysInBoxMode() {
    QFETCH(VirtualKey, key);
    QFETCH(int, code);
    TypingState s;
    Type(s, 2, 41);
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, EditorBoxWidth, BoxHeight));
    // A copy of the picture, which later drawing in the box does not change.
    const QImage before = box.image();
    const KeyAction a = InputBoxKeyDown(FocusBox, key, map_, s, box, atlas_);
    if (code < 0) {
        QCOMPARE(a, KeyAction::None);
        QCOMPARE(s.TypeCursor, 2);
        QCOMPARE(s.TypedWord, Word({41, 41}));
        QCOMPARE(box.image(), before);
    } else {
        QCOMPARE(a, KeyAction::Typed);
        QCOMPARE(s.TypeCursor, 3);
        QCOMPARE(s.TypedWord, Word({41, 41, code}));
        // The new cell has to be drawn by the key handler itself: place 2 is at x = 14 * 2 + 1 =
        // 29, and from y = 2 only 25 of its 27 lines fit.
        QVERIFY(HoldsCell(box.image(), atlas_, code, 17, 14 * 2 + 1, 2, 25));
    }
}

void TestInputBox::listModeOnlyPages_data() {
    QTest::addColumn<VirtualKey>("key");
    QTest::addColumn<KeyAction>("action");
    QTest::newRow("PageDown") << Key(vk::Next) << KeyAction::NextRow;
    QTest::newRow("PageUp") << Key(vk::Prior) << KeyAction::PreviousRow;
    // Shift makes no difference to the page keys, unlike Space in box mode, where Shift stops it
    // from typing.
    QTest::newRow("Shift+PageDown") << Key(vk::Next, true) << KeyAction::NextRow;
    QTest::newRow("Q") << Key('Q') << KeyAction::None;
    QTest::newRow("Backspace") << Key(vk::Back) << KeyAction::None;
    QTest::newRow("Down") << Key(vk::Down) << KeyAction::None;
}

// Changing the row is left to the caller, which learns of it from the returned action; the box
// keeps its picture and the typing cursor its place.
void TestInputBox::listModeOnlyPages() {
    QFETCH(VirtualKey, key);
    QFETCH(KeyAction, action);
    TypingState s;
    Type(s, 4);
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, EditorBoxWidth, BoxHeight));
    const QImage before = box.image();
    QCOMPARE(InputBoxKeyDown(FocusList, key, map_, s, box, atlas_), action);
    QCOMPARE(s.TypeCursor, 4);
    QCOMPARE(box.image(), before);
}

// Uses keys that do something in another mode: Q and Space type in box mode, and the page keys
// change rows in list mode. Here all of them have to give None.
void TestInputBox::nativeModeLeavesTheBoxAlone() {
    TypingState s;
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, EditorBoxWidth, BoxHeight));
    const QImage before = box.image();
    for (int code : {int('Q'), vk::Space, vk::Back, vk::Next, vk::Prior})
        QCOMPARE(InputBoxKeyDown(FocusNative, Key(code), map_, s, box, atlas_), KeyAction::None);
    QCOMPARE(s.TypeCursor, 0);
    QVERIFY(s.TypedWordIsEmpty());
    QCOMPARE(box.image(), before);
}

void TestInputBox::typedCellPlace() {
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, EditorBoxWidth, BoxHeight));
    QCOMPARE(box.image().size(), QSize(358, 27));
    QCOMPARE(box.image().format(), QImage::Format_RGB32);
    QVERIFY(AllOf(box.image(), box.image().rect(), White));

    for (int place : {0, 5, 24}) {
        // Clears the cell of the previous round, which would otherwise break the check that
        // everything left of the new cell is white.
        box.ClearGlyphBox();
        box.DrawTypedCell(atlas_, 42, place);
        // Typed cells start one pixel further right than stored ones: place 24 is at 14 * 24 + 1 =
        // 337 and covers x = 337 to 350.
        const int left = 14 * place + 1;
        // Only 25 lines of the block fit below y = 2.
        QVERIFY2(HoldsCell(box.image(), atlas_, 42, 17, left, 2, 25),
                 qPrintable(QString::number(place)));
        QVERIFY(AllOf(box.image(), QRect(0, 0, box.image().width(), 2), White));
        QVERIFY(AllOf(box.image(), QRect(0, 0, left, 27), White));
        QVERIFY(AllOf(box.image(), QRect(left + 14, 0, 358, 27), White));
    }
    // A full word typed ends at x = 350.
    QCOMPARE(box.image().pixel(350, 10) != White, true);
}

void TestInputBox::storedWordPlaceAndOffsets() {
    // Six codes, so the cells end at x = 14 * 6 = 84 and places 6 to 24 are blank; 164 is the last
    // code of the atlas.
    const GlyphWord w = Word({1, 2, 45, 43, 100, 164});
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, TestBoxWidth, BoxHeight));
    box.DrawGlyphWordInBox(atlas_, w, 17);
    for (int i = 0; i < 25; ++i) QVERIFY(HoldsCell(box.image(), atlas_, w[i], 17, 14 * i, 0));
    QVERIFY(AllOf(box.image(), QRect(84, 0, 350 - 84, 27), White));  // the blank places

    // The show screen's grid starts one line higher: line 0 of the box is the atlas line
    // above the cell, and the cell itself sits one line lower.
    GlyphBox show(nullptr, "imgCBOX", QRect(0, 0, ShowBoxWidth, BoxHeight));
    show.DrawGlyphWordInBox(atlas_, w, 16);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(HoldsCell(show.image(), atlas_, w[i], 16, 14 * i, 0));
        QVERIFY(HoldsCell(show.image(), atlas_, w[i], 17, 14 * i, 1, 26));
    }
}

// Nothing is cleared between the two words: drawing the second has to write its blank places as
// well. Its three cells end at x = 42, where the first word reached x = 140.
void TestInputBox::shortWordAfterLongLeavesNoTrace() {
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, TestBoxWidth, BoxHeight));
    box.DrawGlyphWordInBox(atlas_, Word({12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), 17);
    box.DrawGlyphWordInBox(atlas_, Word({24, 25, 26}), 17);
    QVERIFY(HoldsCell(box.image(), atlas_, 26, 17, 28, 0));
    QVERIFY(AllOf(box.image(), QRect(42, 0, 368 - 42, 27), White));
}

void TestInputBox::clearAndBlankWithSpaces() {
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, EditorBoxWidth, BoxHeight));
    // Fills every place with ink, so that what the spaces cover and what they leave can be told
    // apart.
    for (int i = 0; i < 25; ++i) box.DrawTypedCell(atlas_, 30, i);
    box.BlankWithSpaces(2);
    const QImage& img = box.image();
    // 25 spaces of Courier New 14 pt (11 pixels each) blank from (0, 2) down to the text's
    // descent; line 1 keeps the top of the typed cells, whose lines start at y = 2.
    QVERIFY(AllOf(img, QRect(0, 2, 25 * 11, 19), White));
    // One column more, x = 275, lies inside place 19 (x = 267 to 280) and has to show ink, which
    // proves that the blanked strip ends exactly at 25 * 11 = 275.
    QVERIFY(!AllOf(img, QRect(0, 2, 25 * 11 + 1, 19), White));
    // The lowest lines of the typed cells lie below the text's descent and survive, so spaces
    // alone do not empty the box; ClearGlyphBox() does.
    QVERIFY(!AllOf(img, QRect(0, 24, 358, 3), White));
    QVERIFY(HoldsCell(img, atlas_, 30, 17, 14 * 24 + 1, 2, 25));  // beyond the 25 spaces

    box.ClearGlyphBox();
    QVERIFY(AllOf(box.image(), box.image().rect(), White));
}

void TestInputBox::clickSignal() {
    GlyphBox box(nullptr, "imgCBOX", QRect(0, 0, EditorBoxWidth, BoxHeight));
    box.show();
    QSignalSpy clicks(&box, &GlyphBox::clicked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(100, 10));
    // The spy counts all signals since it was created, so a count still at 1 means that the right
    // button sent none.
    QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(TestInputBox)
#include "tst_inputbox.moc"
