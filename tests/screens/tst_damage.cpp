// SPDX-License-Identifier: GPL-3.0-or-later
// The screens after a refused store: whatever the user tries afterwards, nothing goes to a
// made-up list and not a byte of the working directory changes until the program is
// started again. And the pair counts the files hold, read by every screen as stored.
#include "datafiles.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/tjecko.h"

#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

using namespace veldim;
using datafiles::ListRecordBytes;
using datafiles::PairRecordBytes;
using datafiles::PutIndexRecord;
using datafiles::PutLE32;

namespace {

// Everything in the working directory: each entry's name, its kind and its bytes.
QMap<QString, QByteArray> snapshot(const WorkDir& dir) {
    QMap<QString, QByteArray> all;
    QDirIterator it(dir.path(),
                    QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        all[f.fileName()] = f.isDir()    ? QByteArray("<directory>")
                            : f.isFile() ? dir.read(f.fileName())
                                         : QByteArray("<not a file>");
    }
    return all;
}

// VDLX.dat with `names` in slots 1, 2, ... and record 100 selecting position `last`.
QByteArray listFile(const QList<QByteArray>& names, qint32 last) {
    QByteArray vdlx = ListRecordBytes("nehe", qint32(names.size()));
    for (int i = 0; i < names.size(); ++i) vdlx += ListRecordBytes(names[i], i + 1);
    while (vdlx.size() < 100 * 36) vdlx += ListRecordBytes("empty", -1);
    return vdlx + ListRecordBytes(names.value(last - 1), last);
}

// The store of every damage case: "Good" in slot 1 with records 0 and 1, "Bad" in slot 2
// with the one pair of record 2, selected at start. Each case then damages one thing.
struct Store {
    QByteArray vdlx = listFile({"Good", "Bad"}, 2);
    QByteArray vdnx = datafiles::IndexFileBytes({{1, {0, 1}}, {2, {2}}});
    QByteArray vdbu =
        PairRecordBytes("one", {1}) + PairRecordBytes("two", {2}) + PairRecordBytes("three", {3});
};

void writeStore(const WorkDir& dir, const Store& s) {
    dir.write(QStringLiteral("VDLX.dat"), s.vdlx);
    dir.write(QStringLiteral("VDNX.dat"), s.vdnx);
    dir.write(QStringLiteral("VDBU.dat"), s.vdbu);
}

using drive::showMenu;

// The text of the last box, for the boxes that must say the same.
QString lastError(const ScriptedAsker& asker) {
    const QString last = asker.asked().value(asker.asked().size() - 1);
    return last.startsWith(QLatin1String("error: ")) ? last.mid(7) : QString();
}

QWidget* visibleScreen(Screens& s) {
    for (QWidget* w : std::initializer_list<QWidget*>{s.form1, s.form2, s.form3, s.form4, s.form5})
        if (w->isVisible()) return w;
    return nullptr;
}

}  // namespace

class TestDamage : public QObject {
    Q_OBJECT

private slots:
    void nothingIsWrittenAfterARefusal_data();
    void nothingIsWrittenAfterARefusal();
    void damageFoundWhileEditingStopsEveryChange();
    void storedCountsAsEveryScreenReadsThem_data();
    void storedCountsAsEveryScreenReadsThem();
};

void TestDamage::nothingIsWrittenAfterARefusal_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("listFile");        // VDLX.dat refused: the menu holds no list
    QTest::addColumn<QStringList>("atStart");  // the box at start, if any
    QTest::addColumn<QStringList>("refusal");  // what the first refused action says
    QTest::addColumn<bool>("everyList");       // the damage is in every list's way
    const QStringList none;
    // VDLX.dat refused when the program starts.
    QTest::newRow("VDLX.dat short")
        << "short list file" << true << QStringList{"VDLX.dat", "nothing is written"} << none
        << true;
    QTest::newRow("VDLX.dat empty")
        << "empty list file" << true << QStringList{"VDLX.dat", "nothing is written"} << none
        << true;
    QTest::newRow("name length 31")
        << "name length" << true << QStringList{"VDLX.dat", "record 2", "nothing is written"}
        << none << true;
    QTest::newRow("VDLX.dat a directory")
        << "list file directory" << true << QStringList{"VDLX.dat", "nothing is written"} << none
        << true;
    QTest::newRow("VDLX.dat a named pipe")
        << "list file pipe" << true << QStringList{"VDLX.dat", "nothing is written"} << none
        << true;
    // VDNX.dat or VDBU.dat refused when a list is opened.
    QTest::newRow("index entry negative")
        << "entry negative" << false << none << QStringList{"VDNX.dat", "record 101"} << false;
    QTest::newRow("index entry one past the end of VDBU.dat")
        << "entry past the end" << false << none << QStringList{"VDNX.dat", "record 101"} << false;
    QTest::newRow("GlyphCode outside the atlas")
        << "glyph code" << false << none << QStringList{"VDBU.dat", "record 2"} << false;
    QTest::newRow("VDBU.dat a named pipe")
        << "pair file pipe" << false << none << QStringList{"VDBU.dat"} << true;
    // Refused already when the menu reads the selected list's count at start.
    QTest::newRow("count over 99")
        << "count 100" << false << QStringList{"VDNX.dat", "record 100"} << none << false;
    QTest::newRow("VDNX.dat short")
        << "short index" << false << QStringList{"VDNX.dat"} << none << true;
    QTest::newRow("VDNX.dat a directory")
        << "index directory" << false << QStringList{"VDNX.dat"} << none << true;
}

void TestDamage::nothingIsWrittenAfterARefusal() {
    QFETCH(QString, damage);
    QFETCH(bool, listFile);
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, refusal);
    QFETCH(bool, everyList);
    WorkDir dir;
    Store st;
    if (damage == QLatin1String("short list file")) st.vdlx.chop(36);
    if (damage == QLatin1String("empty list file")) st.vdlx.clear();
    if (damage == QLatin1String("name length")) st.vdlx[2 * 36] = char(31);
    if (damage == QLatin1String("entry negative")) PutIndexRecord(st.vdnx, 2, 1, quint32(-3));
    if (damage == QLatin1String("entry past the end")) PutIndexRecord(st.vdnx, 2, 1, 3);
    if (damage == QLatin1String("glyph code")) PutLE32(st.vdbu, 2 * 128 + 28 + 8, 999);
    if (damage == QLatin1String("count 100")) PutIndexRecord(st.vdnx, 2, 0, 100);
    if (damage == QLatin1String("short index")) st.vdnx.truncate(400);
    writeStore(dir, st);
    const QString notAFile =
        damage == QLatin1String("list file directory") || damage == QLatin1String("list file pipe")
            ? QStringLiteral("VDLX.dat")
        : damage == QLatin1String("index directory") ? QStringLiteral("VDNX.dat")
        : damage == QLatin1String("pair file pipe")  ? QStringLiteral("VDBU.dat")
                                                     : QString();
    if (!notAFile.isEmpty()) {
        QFile::remove(dir.file(notAFile));
        if (damage.endsWith(QLatin1String("pipe")))
            QCOMPARE(mkfifo(QFile::encodeName(dir.file(notAFile)).constData(), 0644), 0);
        else
            QVERIFY(QDir(dir.path()).mkdir(notAFile));
    }
    if (listFile) {  // with no list to go to, the other files must not even be created
        QFile::remove(dir.file(QStringLiteral("VDNX.dat")));
        QFile::remove(dir.file(QStringLiteral("VDBU.dat")));
    }
    const QMap<QString, QByteArray> before = snapshot(dir);

    ScriptedAsker asker;
    if (!atStart.isEmpty()) asker.expectError(atStart);
    auto s = CreateScreens();
    VERIFY_ASKER(asker);
    TForm2* m = s->form2;
    showMenu(*s);
    if (listFile) QCOMPARE(m->lboxLISTOR->count(), 0);

    // The first refusal, then the same words for everything that would write or hand a
    // list on, wherever the user tries it.
    QString message = lastError(asker);
    auto refused = [&](const std::function<void()>& action, const char* what) {
        if (message.isEmpty())
            asker.expectError(refusal);
        else
            asker.expectExactError(message);
        action();
        QVERIFY2(asker.ok(), qPrintable(QStringLiteral("%1: %2").arg(what, asker.report())));
        if (message.isEmpty()) message = lastError(asker);
        QVERIFY2(visibleScreen(*s) == m, what);
    };
    refused([&] { m->buttSave->click(); }, "Save");
    refused([&] { m->buttSave->click(); }, "Save again");
    refused([&] { m->buttLearn->click(); }, "Show");
    refused([&] { m->buttTest->click(); }, "Test");
    if (!everyList) {
        // Another list, which reads well: selecting it writes nothing now, and it is not
        // edited either.
        drive::clickItem(m->lboxLISTOR, 0);
        VERIFY_ASKER(asker);
        QCOMPARE(m->lblLISTNR->text(), QStringLiteral("1"));
        refused([&] { m->buttSave->click(); }, "Save on another list");
    }
    m->edtLISTOR->setText(QStringLiteral("Renamed"));
    refused([&] { m->buttRENAME->click(); }, "Change listname");
    refused([&] { ask::guarded([m] { m->buttNEWClick(); }); }, "create list");
    refused([&] { ask::guarded([m] { m->buttREMOVEClick(); }); }, "delete list");
    QCOMPARE(snapshot(dir), before);

    // Info and back, then Exit, still work.
    m->BitBtn1->click();
    QVERIFY(s->form5->isVisible());
    s->form5->BitBtn1->click();
    QVERIFY(m->isVisible());
    refused([&] { m->buttSave->click(); }, "Save after Info");
    asker.expectConfirm(QStringLiteral("Exit program"), true);
    m->buttEXIT->click();
    VERIFY_ASKER(asker);
    QVERIFY(ask::programEndRequested());
    QCOMPARE(snapshot(dir), before);
}

// Damage that only the compaction meets (a list the editor does not show): from that box
// on, the open list is not changed either.
void TestDamage::damageFoundWhileEditingStopsEveryChange() {
    WorkDir dir;
    Store st;
    PutIndexRecord(st.vdnx, 2, 1, quint32(-3));  // "Bad", which is not opened
    st.vdlx = listFile({"Good", "Bad"}, 1);
    writeStore(dir, st);
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm1* e = s->form1;
    showMenu(*s);
    s->form2->buttSave->click();
    QVERIFY(e->isVisible());
    QCOMPARE(e->pairCount(), 2);
    QVERIFY(drive::waitActive(e));

    // Remove words, answered No, still compacts, and the compaction meets the bad entry.
    asker.expectConfirm(QStringLiteral("Remove the selected words"), false)
        .expectError({"VDNX.dat", "record 101"});
    e->buttTABORT->click();
    QTRY_VERIFY(asker.ok());  // the compaction follows the drawing
    VERIFY_ASKER(asker);
    const QString message = lastError(asker);
    const QMap<QString, QByteArray> before = snapshot(dir);

    drive::type(QStringLiteral("qwe"));
    e->edtNATIVE->setText(QStringLiteral("new"));
    for (QPushButton* b : {e->buttSPARA, e->buttSKJUTIN, e->buttTABORT}) {
        asker.expectExactError(message);
        b->click();
        QVERIFY2(asker.ok(), qPrintable(b->objectName() + QLatin1Char(' ') + asker.report()));
    }
    QCOMPARE(e->pairCount(), 2);
    QCOMPARE(snapshot(dir), before);
    // The menu refuses the lists' changes with the same words.
    e->BitBtn1->click();
    asker.expectExactError(message);
    s->form2->buttRENAME->click();
    VERIFY_ASKER(asker);
    QCOMPARE(snapshot(dir), before);
}

void TestDamage::storedCountsAsEveryScreenReadsThem_data() {
    QTest::addColumn<quint32>("stored");  // the count record of the list
    QTest::addColumn<QString>("menu");    // what the menu shows
    QTest::addColumn<int>("pairs");       // what the list screens work with
    QTest::newRow("-1") << quint32(-1) << "-1" << 0;
    QTest::newRow("-32768, low half") << quint32(0x8000) << "-32768" << 0;
    QTest::newRow("65539: 3 in the low half") << quint32(65539) << "3" << 3;
    QTest::newRow("65536: 0 in the low half") << quint32(65536) << "0" << 0;
    QTest::newRow("-65534: 2 in the low half") << quint32(-65534) << "2" << 2;
}

void TestDamage::storedCountsAsEveryScreenReadsThem() {
    QFETCH(quint32, stored);
    QFETCH(QString, menu);
    QFETCH(int, pairs);
    WorkDir dir;
    Store st;
    st.vdlx = listFile({"Counted"}, 1);
    st.vdnx = datafiles::IndexFileBytes({{1, {2, 1, 0}}});
    PutIndexRecord(st.vdnx, 1, 0, stored);
    writeStore(dir, st);
    const QMap<QString, QByteArray> before = snapshot(dir);
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    QCOMPARE(m->lblNTALORD->text(), menu);
    // Show and Test follow a count of 0 or more; a negative one changes nothing (they start
    // enabled).
    QCOMPARE(m->buttLearn->isEnabled(), menu != QLatin1String("0"));
    QCOMPARE(m->buttTest->isEnabled(), menu != QLatin1String("0"));
    showMenu(*s);

    m->buttSave->click();
    QVERIFY(s->form1->isVisible());
    QCOMPARE(s->form1->pairCount(), pairs);
    QCOMPARE(s->form1->buttTABORT->isEnabled(), pairs > 0);
    s->form1->BitBtn1->click();

    // The show screen says that a list without pairs is empty; the menu itself stops only
    // a count of 0.
    m->buttLearn->setEnabled(true);
    m->buttTest->setEnabled(true);
    const bool menuStops = menu == QLatin1String("0");
    if (menuStops)
        asker.expectMessage(QStringLiteral("The choosen list is empty!"));
    else if (pairs == 0)
        asker.expectMessage(TForm3::EmptyListMessage());
    m->buttLearn->click();
    VERIFY_ASKER(asker);
    if (!menuStops) {
        QCOMPARE(s->form3->pairCount(), pairs);
        s->form3->BitBtn1->click();
    }
    if (menuStops) asker.expectMessage(QStringLiteral("The choosen list is empty!"));
    m->buttTest->click();
    VERIFY_ASKER(asker);
    if (!menuStops) {
        QCOMPARE(s->form4->pairCount(), pairs);
        QCOMPARE(s->form4->SelectedRow(), pairs > 0 ? 1 : 0);
    }
    QCOMPARE(snapshot(dir), before);  // only read
}

VELDIM_TEST_MAIN(TestDamage)
#include "tst_damage.moc"
