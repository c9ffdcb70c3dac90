// SPDX-License-Identifier: GPL-3.0-or-later
// The read of an import's file as the tool and the import window share it: 32 MB is read
// whole and a byte more refused, on a device whose size is known and on one without, and
// the progress it reports can stop it.
#include "lists/importfile.h"

#include <QBuffer>
#include <QIODevice>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

// A device that reports no size and hands out at most `piece` bytes a read, as a pipe does.
class Pipe : public QIODevice {
public:
    explicit Pipe(const QByteArray& bytes, qint64 piece = 1 << 16) : bytes_(bytes), piece_(piece) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min({max, piece_, qint64(bytes_.size()) - at_});
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 piece_;
    qint64 at_ = 0;
};

}  // namespace

class TestImportFile : public QObject {
    Q_OBJECT
private slots:
    void sizeLimit_data() {
        QTest::addColumn<bool>("sequential");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("error");
        for (bool sequential : {false, true}) {
            const char* kind = sequential ? "without a size" : "with a size";
            QTest::addRow("32 MB, %s", kind) << sequential << lists::MaxImportBytes << QString();
            QTest::addRow("32 MB and a byte, %s", kind)
                << sequential << lists::MaxImportBytes + 1
                << "in: is more than 33554432 bytes long, too long for word lists.";
        }
    }
    // A package carries its media: its name allows 1 GB, and any other name 32 MB.
    void limitByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("Anki package") << "deck.apkg" << lists::MaxPackageBytes;
        QTest::newRow("Anki collection package") << "all.COLPKG" << lists::MaxPackageBytes;
        QTest::newRow("Mnemosyne cards") << "export.cards" << lists::MaxPackageBytes;
        QTest::newRow("KVTML") << "words.kvtml" << lists::MaxImportBytes;
        QTest::newRow("Pauker lesson") << "lesson.pau.gz" << lists::MaxImportBytes;
        QTest::newRow("standard input") << "-" << lists::MaxImportBytes;
    }
    void limitByName() {
        QFETCH(QString, name);
        QFETCH(qint64, limit);
        QCOMPARE(lists::importByteLimit(name), limit);
        // Read past 32 MB under a package's name only.
        const QByteArray bytes(lists::MaxImportBytes + 1, 'a');
        Pipe pipe(bytes, 1 << 20);
        QByteArray content;
        const QString error = lists::readImportDevice(pipe, name, content);
        QCOMPARE(error.isEmpty(), limit == lists::MaxPackageBytes);
    }

    void sizeLimit() {
        QFETCH(bool, sequential);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        const QByteArray bytes(size, 'a');
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        Pipe pipe(bytes);
        QIODevice& device = sequential ? static_cast<QIODevice&>(pipe) : buffer;
        QByteArray content("old");
        QCOMPARE(lists::readImportDevice(device, QStringLiteral("in"), content), error);
        QCOMPARE(content.size(), error.isEmpty() ? size : 0);
    }

    // The progress grows to the whole size (0 where the device tells none); false stops.
    void progressAndStop() {
        const QByteArray bytes(5 * 1024 * 1024 + 7, 'a');
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QList<qint64> done;
        QByteArray content;
        QCOMPARE(lists::readImportDevice(buffer, QStringLiteral("in"), content,
                                         [&](qint64 d, qint64 total) {
                                             done << d;
                                             return total == bytes.size();
                                         }),
                 QString());
        QCOMPARE(content, bytes);
        QVERIFY(done.size() >= 5);
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        QCOMPARE(done.last(), bytes.size());

        Pipe pipe(bytes);
        int calls = 0;
        QCOMPARE(lists::readImportDevice(pipe, QStringLiteral("in"), content,
                                         [&](qint64, qint64 total) {
                                             ++calls;
                                             return total == 0 && calls < 2;
                                         }),
                 QStringLiteral("in: the reading was stopped."));
        QCOMPARE(calls, 2);
        QVERIFY(content.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestImportFile)
#include "tst_importfile.moc"
