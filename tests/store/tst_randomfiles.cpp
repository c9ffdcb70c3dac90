// SPDX-License-Identifier: GPL-3.0-or-later
// Random bytes as the three data files: every reading operation gives a value or a clean
// StoreError, never a crash or a read outside a buffer (run it under AddressSanitizer),
// and reading writes nothing.
#include "damagerecorder.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "workdir.h"

#include <QRandomGenerator>
#include <QtTest>

#include <array>
#include <functional>

using namespace store;

namespace {

// Sizes around the fixed sizes and whole records, where the checks have their edges.
qint64 pickSize(QRandomGenerator& rng, qint64 fixedSize, int recordSize) {
    switch (rng.bounded(5)) {
        case 0:
            return fixedSize;
        case 1:
            return fixedSize - 1 - rng.bounded(fixedSize);
        case 2:
            return fixedSize + rng.bounded(3 * recordSize);
        case 3:
            return recordSize * qint64(rng.bounded(40));
        default:
            return recordSize * qint64(rng.bounded(40)) + rng.bounded(recordSize);
    }
}

void putLE(QByteArray& b, qint64 at, quint32 v) {
    for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Either plain noise or a plausible file with a few wrong numbers, so that the reads get
// past the first check often enough to reach the later ones.
// A plausible file has a wrong number in one record of `oneIn` (never when 0).
QByteArray randomFile(QRandomGenerator& rng, qint64 size, int recordSize, bool plausible,
                      int oneIn) {
    QByteArray b(size, '\0');
    if (!plausible) {
        for (char& c : b) c = char(rng.bounded(256));
        return b;
    }
    const auto rare = [&] { return oneIn > 0 && rng.bounded(oneIn) == 0; };
    for (qint64 at = 0; at + recordSize <= size; at += recordSize) {
        if (recordSize == 4) {
            putLE(b, at, rare() ? rng.generate() : quint32(rng.bounded(12)));
        } else {
            b[at] = char(rare() ? rng.bounded(256) : rng.bounded(26));
            for (int i = 1; i < 28; ++i) b[at + i] = char(rng.bounded(256));
            for (qint64 g = at + 28; g + 4 <= at + recordSize; g += 4)
                putLE(b, g, rare() ? rng.generate() : quint32(rng.bounded(165)));
        }
    }
    return b;
}

// Runs `fn`; a StoreError is a clean answer, anything else is a failure.
bool clean(const std::function<void()>& fn, QString& failure) {
    try {
        fn();
    } catch (const StoreError& e) {
        if (e.text().isEmpty()) failure = QStringLiteral("an empty error text");
        return false;
    } catch (const std::exception& e) {
        failure = QStringLiteral("not a StoreError: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

}  // namespace

class TestRandomFiles : public QObject {
    Q_OBJECT
private slots:
    void readingRandomFiles();
};

void TestRandomFiles::readingRandomFiles() {
    QRandomGenerator rng(20240611);
    DamageRecorder damage;  // takes the store-damaged report when the random files make one
    int valuesRead = 0, errors = 0, compacted = 0;
    for (int round = 0; round < 400; ++round) {
        WorkDir dir;
        const bool plausible = rng.bounded(4) != 0;
        const int oneIn = std::array{0, 0, 400, 30}[rng.bounded(4)];
        const QByteArray list =
            randomFile(rng, pickSize(rng, 3636, 36), 36, rng.bounded(2) != 0 && plausible, oneIn);
        const QByteArray index = randomFile(rng, pickSize(rng, 40000, 4), 4, plausible, oneIn);
        const QByteArray pairs =
            randomFile(rng, pickSize(rng, 20 * 128, 128), 128, plausible, oneIn);
        dir.write("VDLX.dat", list);
        dir.write("VDNX.dat", index);
        dir.write("VDBU.dat", pairs);
        QString failure;
        const auto check = [&](const std::function<void()>& fn) {
            if (clean(fn, failure))
                ++valuesRead;
            else
                ++errors;
            QVERIFY2(failure.isEmpty(),
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(failure)));
        };

        ListFile lf;
        check([&] { lf.OpenListFile(); });
        for (int n = 0; n <= 100; ++n)
            check([&] {
                const ListNameRecord r = lf.ReadListRecord(n);
                QVERIFY(r.name.size() <= ListNameMax);
            });
        lf.CloseListFile();
        for (int slot = 1; slot <= 100; slot += 1 + rng.bounded(10))
            check([&] {
                const std::optional<int32_t> n = PeekPairCount(slot);
                QVERIFY(n && *n >= -32768 && *n <= MaxPairs);
            });

        PairStore s;
        check([&] { s.OpenPairStore(); });
        for (int slot = 1; slot <= 100 && s.isOpen(); ++slot)
            check([&] {
                const int32_t n = s.ReadPairCount(slot);
                QVERIFY(n >= -32768 && n <= MaxPairs);
                for (int k = 1; k <= n; ++k) {
                    const WordPairRecord p = s.ReadPairAt(slot, k);
                    QVERIFY(p.nativeText.size() <= NativeTextMax);
                    for (int32_t g : p.word) QVERIFY(g >= 0 && g <= MaxGlyphCode);
                }
            });
        for (qint64 r = 0; r <= s.pairRecordCount() && s.isOpen(); ++r)
            check([&] { s.ReadPairRecord(int32_t(r)); });
        // Reading changed nothing.
        QCOMPARE(dir.read("VDLX.dat"), list);
        QCOMPARE(dir.read("VDNX.dat"), index);
        QCOMPARE(dir.read("VDBU.dat"), pairs);

        // As at a new start on these files: the compaction checks everything itself.
        store::damage::resetForTests();
        check([&] { s.CheckPairStore(1 + rng.bounded(100)); });
        if (s.isOpen()) {
            check([&] { s.CompactPairFile(); });
            // A compaction either did nothing or left a store whose lists all read.
            if (s.isOpen() && dir.read("VDBU.dat") != pairs) {
                ++compacted;
                for (int slot = 1; slot <= 100; ++slot)
                    for (int k = 1; k <= s.ReadPairCount(slot); ++k) s.ReadPairAt(slot, k);
            }
        }
        if (QTest::currentTestFailed()) return;
    }
    // Both outcomes were reached often, so the rounds did test something.
    const QString tally = QStringLiteral("%1 values, %2 errors, %3 compactions")
                              .arg(valuesRead)
                              .arg(errors)
                              .arg(compacted);
    qDebug("%s", qPrintable(tally));
    QVERIFY2(valuesRead > 5000 && errors > 5000 && compacted > 10, qPrintable(tally));
}

QTEST_GUILESS_MAIN(TestRandomFiles)
#include "tst_randomfiles.moc"
