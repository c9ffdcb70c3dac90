// SPDX-License-Identifier: GPL-3.0-or-later
// Work done ahead while the user looks at the information screen or the main menu: the
// native texts of the list the menu has selected are laid out before a list screen draws
// them. It reads the store and nothing else: no box, no byte written, no damage latched,
// and a damaged list is still reported by the screen that opens it.
#include "datafiles.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "glyphs/inputbox.h"
#include "glyphs/listcanvas.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/prepare.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/storeerror.h"

#include <QBackingStore>
#include <QListWidget>

#include <sys/stat.h>

using namespace veldim;
using datafiles::ListRecordBytes;
using datafiles::PairRecordBytes;

namespace {

// Slot 1 "First" with two pairs, slot 2 "Second" with one; position `last` selected.
// The texts are this test's own, so that no other test can have laid them out.
void writeStore(const WorkDir& dir, int last) {
    QByteArray vdlx =
        ListRecordBytes("nehe", 2) + ListRecordBytes("First", 1) + ListRecordBytes("Second", 2);
    while (vdlx.size() < 100 * 36) vdlx += ListRecordBytes("empty", quint32(-1));
    vdlx += ListRecordBytes(last == 1 ? "First" : "Second", quint32(last));
    dir.write(QStringLiteral("VDLX.dat"), vdlx);
    dir.write(QStringLiteral("VDNX.dat"), datafiles::IndexFileBytes({{1, {0, 1}}, {2, {2}}}));
    dir.write(QStringLiteral("VDBU.dat"), PairRecordBytes("ahead one", {1}) +
                                              PairRecordBytes("ahead two", {2}) +
                                              PairRecordBytes("ahead three", {3}));
}

QByteArray bytesOf(const WorkDir& dir) {
    QByteArray all;
    for (const char* name : {"VDLX.dat", "VDNX.dat", "VDBU.dat"})
        all += dir.read(QLatin1String(name)) + '|';
    return all;
}

bool prepared(const char* text) {
    return glyphs::ListCanvas::textPrepared(QLatin1String(text));
}

// As the program does after the first paints of the information screen and the menu.
void prepareAsAtStart(Screens& s) {
    PrepareAfterPaint(s.form5);
    drive::showMenu(s);
    PrepareAfterPaint(s.form2);
}

}  // namespace

class TestPrepare : public QObject {
    Q_OBJECT

private slots:
    // First: the warm-up runs once in a process.
    void hiddenScreensPaintedAheadPrepareNothing();
    void theSelectedListIsPrepared();
    void aWindowPictureGivenBackIsPaintedWhole();
    void aDamagedListIsLeftToTheScreens_data();
    void aDamagedListIsLeftToTheScreens();
};

void TestPrepare::theSelectedListIsPrepared() {
    WorkDir dir;
    writeStore(dir, 2);
    ScriptedAsker asker;
    auto s = CreateScreens();
    const QByteArray before = bytesOf(dir);
    prepareAsAtStart(*s);
    QVERIFY(prepared("ahead three"));
    QVERIFY(!prepared("ahead one"));
    QVERIFY(!prepared("ahead two"));
    QCOMPARE(bytesOf(dir), before);

    // Another list chosen: its texts follow once the choosing has come to rest.
    drive::clickItem(s->form2->lboxLISTOR, 0);
    QTRY_VERIFY(prepared("ahead one") && prepared("ahead two"));

    // The list editor then draws each of them as the text written directly would be.
    drive::openFromMenu(*s, s->form1, 1);
    QVERIFY(s->form1->isVisible());
    glyphs::ListCanvas* canvas = s->form1->imgMAIN;
    for (int k : {1, 2}) {
        const QString text =
            glyphs::PadNativeText(QLatin1String(k == 1 ? "ahead one" : "ahead two"));
        const int x = canvas->params().textColumnX(), top = glyphs::RowTop(k);
        // Inside the row, clear of its frame lines.
        const QRect inside(x, top + 1, glyphs::CanvasWidth - 2 - x, glyphs::RowHeight - 4);
        QImage expected(canvas->picture().size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        glyphs::PictureText().write(expected, x, top + canvas->params().pairTextOffset, text);
        QCOMPARE(canvas->picture().copy(inside), expected.copy(inside));
    }
    VERIFY_ASKER(asker);
}

// The screens painted once into a hidden picture at start do not count as shown: the
// menu's white canvas (8 MB, four times that at 200 %) is made only once the menu is up.
void TestPrepare::hiddenScreensPaintedAheadPrepareNothing() {
    WorkDir dir;
    writeStore(dir, 2);
    ScriptedAsker asker;
    auto s = CreateScreens();
    glyphs::ListCanvas::DropSparePicture();
    s->form5->show();
    QVERIFY(QTest::qWaitForWindowExposed(s->form5));
    QTest::qWait(4 * PrepareDelayMs + 50);  // the warm-up and whatever it set off
    QVERIFY(!glyphs::ListCanvas::hasSparePicture());
    drive::showMenu(*s);
    QTRY_VERIFY(glyphs::ListCanvas::hasSparePicture());
    VERIFY_ASKER(asker);
}

namespace {
// What the window system is given of `f`: its window picture as last painted.
QImage windowPicture(Form* f) {
    QBackingStore* store = f->backingStore();
    if (!store || store->paintDevice()->devType() != QInternal::Image) return QImage();
    return static_cast<QImage*>(store->paintDevice())->copy();
}
}  // namespace

// On the information screen the list screens' window pictures go back to the system; the
// editor's is made again on the menu, and the editor shown again shows every pixel.
void TestPrepare::aWindowPictureGivenBackIsPaintedWhole() {
    WorkDir dir;
    writeStore(dir, 1);
    ScriptedAsker asker;
    auto s = CreateScreens();
    drive::showMenu(*s);
    drive::openFromMenu(*s, s->form1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(s->form1));
    QTRY_VERIFY(!windowPicture(s->form1).isNull());
    QTest::qWait(2 * PrepareDelayMs);
    const QImage shown = windowPicture(s->form1);
    const QSize size = s->form1->backingStore()->size();

    SwitchScreen(s->form1, s->form2);
    SwitchScreen(s->form2, s->form5);
    PrepareAfterPaint(s->form5);
    QCOMPARE(s->form1->backingStore()->size(), QSize(1, 1));
    SwitchScreen(s->form5, s->form2);
    PrepareAfterPaint(s->form2);
    QCOMPARE(s->form1->backingStore()->size(), size);

    drive::openFromMenu(*s, s->form1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(s->form1));
    QTRY_COMPARE(windowPicture(s->form1), shown);
    VERIFY_ASKER(asker);
}

void TestPrepare::aDamagedListIsLeftToTheScreens_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("file");  // the file the editor's refusal names
    // clang-format off
    QTest::newRow("index entry negative") << "entry negative" << "VDNX.dat";
    QTest::newRow("index entry past the end") << "entry past the end" << "VDNX.dat";
    QTest::newRow("VDBU.dat a named pipe") << "pair file pipe" << "VDBU.dat";
    QTest::newRow("VDBU.dat missing") << "pair file missing" << "VDBU.dat";
    // clang-format on
}

void TestPrepare::aDamagedListIsLeftToTheScreens() {
    QFETCH(QString, damage);
    QFETCH(QString, file);
    WorkDir dir;
    writeStore(dir, 2);
    QByteArray vdnx = dir.read(QStringLiteral("VDNX.dat"));
    if (damage == QLatin1String("entry negative"))
        datafiles::PutIndexRecord(vdnx, 2, 1, quint32(-3));
    if (damage == QLatin1String("entry past the end")) datafiles::PutIndexRecord(vdnx, 2, 1, 3);
    dir.write(QStringLiteral("VDNX.dat"), vdnx);
    if (damage.startsWith(QLatin1String("pair file"))) {
        QFile::remove(dir.file(QStringLiteral("VDBU.dat")));
        if (damage.endsWith(QLatin1String("pipe")))
            QCOMPARE(
                mkfifo(QFile::encodeName(dir.file(QStringLiteral("VDBU.dat"))).constData(), 0644),
                0);
    }
    QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));

    ScriptedAsker asker;
    auto s = CreateScreens();
    prepareAsAtStart(*s);
    VERIFY_ASKER(asker);  // no box
    QVERIFY(!store::damage::latched());
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);
    QCOMPARE(dir.read(QStringLiteral("VDNX.dat")), vdnx);

    // Opening the list finds the damage as it would have without the preparation.
    asker.expectError({file});
    s->form2->buttSave->click();
    VERIFY_ASKER(asker);
    QCOMPARE(dir.read(QStringLiteral("VDNX.dat")), vdnx);
}

VELDIM_TEST_MAIN(TestPrepare)
#include "tst_prepare.moc"
