// SPDX-License-Identifier: GPL-3.0-or-later
// Power cuts at every moment of the store's changes. The file layer reports every write,
// sync, creation, rename and deletion it makes (store::disklog); a model of the disk
// replays them and, at every cut point, keeps what was made durable and some of what was
// not: any set of the 4 KiB pages written since their file's last sync (each page as it
// stood after any of its writes), the sectors of the write in flight torn apart at 512
// bytes, and of the names created, renamed or deleted since the directory's last sync
// the first few, in the order they were made (the file system journals them in order).
// Each image of the disk is then opened the way the program opens the store, and every
// list must show a state it has shown: before a change or after it, never a lost, foreign
// or doubled pair.
#include "datafiles.h"
#include "store/filelayer.h"
#include "store/listfile.h"
#include "store/listops.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "store/transaction.h"
#include "workdir.h"

#include <QCryptographicHash>
#include <QtTest>

#include <functional>
#include <random>
#include <set>

using namespace store;

namespace {

constexpr qint64 PageBytes = 4096;
constexpr qint64 SectorBytes = 512;
constexpr qint64 SectorsPerPage = PageBytes / SectorBytes;

// The disk as the model sees it: files (inodes) with their durable bytes and the writes
// made since their last sync, and the directory as last synced with the name changes
// made since.
struct Disk {
    struct Op {
        bool truncate = false;
        qint64 offset = 0;  // a truncation: the new size
        QByteArray bytes;
        int at = 0;  // the event it came from
    };
    struct Node {
        QByteArray durable;
        QList<Op> pending;
    };
    enum class NameOp { Link, Rename, Unlink };
    struct DirOp {
        NameOp kind;
        QString name, to;
        int node = -1;
        int at = 0;
    };
    QList<Node> nodes;
    QMap<QString, int> dir, durableDir;
    QList<DirOp> dirOps;
    QMap<int, int> handles;
    QString fault;  // an event the model cannot place

    void take(const disklog::Event& e, int at) {
        using disklog::Op;
        switch (e.op) {
            case Op::Open:
                if (!dir.contains(e.name)) fault = "open of a missing " + e.name;
                handles[e.handle] = dir.value(e.name, -1);
                break;
            case Op::Create:
                if (dir.contains(e.name)) {
                    handles[e.handle] = dir[e.name];
                    nodes[dir[e.name]].pending << Disk::Op{true, 0, {}, at};
                } else {
                    nodes << Node{};
                    dir[e.name] = int(nodes.size() - 1);
                    handles[e.handle] = dir[e.name];
                    dirOps << DirOp{NameOp::Link, e.name, {}, dir[e.name], at};
                }
                break;
            case Op::Write:
            case Op::Truncate:
                if (handles.value(e.handle, -1) < 0) {
                    fault = "a write through an unknown handle";
                    break;
                }
                nodes[handles[e.handle]].pending
                    << Disk::Op{e.op == Op::Truncate, e.offset, e.bytes, at};
                break;
            case Op::Sync:
                if (handles.value(e.handle, -1) < 0) break;
                {
                    Node& n = nodes[handles[e.handle]];
                    n.durable = applied(n, [](qint64) { return INT_MAX; });
                    n.pending.clear();
                }
                break;
            case Op::Rename:
                dirOps << DirOp{NameOp::Rename, e.name, e.to, dir.value(e.name, -1), at};
                dir[e.to] = dir.value(e.name, -1);
                dir.remove(e.name);
                break;
            case Op::Remove:
                dirOps << DirOp{NameOp::Unlink, e.name, {}, -1, at};
                dir.remove(e.name);
                break;
            case Op::SyncDir:
                durableDir = dir;
                dirOps.clear();
                break;
        }
    }

    // The node's bytes with its pending operations applied where `kept(sector)` says: an
    // operation numbered j (in the node's pending order) reaches sector s when j < kept(s).
    // Truncations always count. With `grown`, so does every growth of the file, its new
    // bytes zeros where the data did not follow (the size was journaled, the data not).
    static QByteArray applied(const Node& n, const std::function<int(qint64)>& kept,
                              bool grown = true) {
        QByteArray b = n.durable;
        qint64 size = b.size();
        for (int j = 0; j < n.pending.size(); ++j) {
            const Op& op = n.pending[j];
            if (op.truncate) {
                b = b.left(op.offset);
                size = std::min(size, op.offset);
                continue;
            }
            const qint64 end = op.offset + op.bytes.size();
            if (b.size() < end) b.append(QByteArray(end - b.size(), '\0'));
            if (grown) size = std::max(size, end);
            for (qint64 s = op.offset / SectorBytes; s * SectorBytes < end; ++s) {
                if (j >= kept(s)) continue;
                const qint64 from = std::max(op.offset, s * SectorBytes);
                const qint64 to = std::min(end, (s + 1) * SectorBytes);
                b.replace(from, to - from, op.bytes.mid(from - op.offset, to - from));
                size = std::max(size, to);
            }
        }
        return b.left(size);
    }
};

using Image = QMap<QString, QByteArray>;

// How much of what was not durable one image keeps.
struct Choice {
    int dirOps = 0;
    // node -> page -> how many of the node's pending operations reach that page; a
    // sector listed in `torn` takes its own value instead.
    QMap<int, QMap<qint64, int>> pages;
    QMap<int, QMap<qint64, int>> torn;
    bool allKept = false;
    bool grown = true;  // see Disk::applied
};

Image imageOf(const Disk& d, const Choice& c) {
    QMap<QString, int> names = d.durableDir;
    for (int i = 0; i < c.dirOps; ++i) {
        const Disk::DirOp& op = d.dirOps[i];
        if (op.kind == Disk::NameOp::Link) names[op.name] = op.node;
        if (op.kind == Disk::NameOp::Rename) names[op.to] = names.take(op.name);
        if (op.kind == Disk::NameOp::Unlink) names.remove(op.name);
    }
    Image image;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const int node = it.value();
        const QMap<qint64, int> torn = c.torn.value(node);
        const QMap<qint64, int> pages = c.pages.value(node);
        image[it.key()] = Disk::applied(
            d.nodes[node],
            [&](qint64 sector) {
                if (c.allKept) return int(INT_MAX);
                const auto t = torn.find(sector);
                if (t != torn.end()) return t.value();
                return pages.value(sector / SectorsPerPage, 0);
            },
            c.grown);
    }
    return image;
}

// The pages each node has written since its last sync, and for each page the values of
// "how many pending operations reach it" that give different bytes.
QMap<int, QMap<qint64, QList<int>>> dirtyPages(const Disk& d) {
    QMap<int, QMap<qint64, QList<int>>> out;
    for (int node = 0; node < d.nodes.size(); ++node) {
        const QList<Disk::Op>& pending = d.nodes[node].pending;
        for (int j = 0; j < pending.size(); ++j) {
            if (pending[j].truncate || pending[j].bytes.isEmpty()) continue;
            const qint64 first = pending[j].offset / PageBytes;
            const qint64 last = (pending[j].offset + pending[j].bytes.size() - 1) / PageBytes;
            for (qint64 p = first; p <= last; ++p) {
                QList<int>& v = out[node][p];
                if (v.isEmpty()) v << 0;
                v << j + 1;
            }
        }
    }
    return out;
}

// What the program shows of a store: every list of the main menu with its pairs, and the
// list selected at start.
struct Shown {
    QList<ListNameRecord> lists;
    QList<QList<WordPairRecord>> pairs;
    ListNameRecord selected;
    bool operator==(const Shown& o) const {
        return lists == o.lists && pairs == o.pairs && selected == o.selected;
    }
};

struct Verdict {
    Shown shown;
    QString damage;   // the store could not be opened or read
    QString doubled;  // two entries on one record
    bool recovered = false;
};

// Opens the store in the working directory as the program does: the main menu's list
// file, then each list through the pair store with its check.
Verdict openAsTheProgram() {
    Verdict v;
    QStringList damageReported;
    damage::setHandler([&](const QString& m) { damageReported << m; });
    try {
        ListFile lf;
        lf.OpenListFile();
        const int32_t count = lf.ReadListRecord(0).number;
        for (int p = 1; p <= count; ++p) v.shown.lists << lf.ReadListRecord(p);
        v.shown.selected = lf.ReadListRecord(LastSelectedRecord);
        lf.CloseListFile();
        PairStore s;
        s.OpenPairStore();
        QMap<int32_t, QString> owner;
        for (const ListNameRecord& l : v.shown.lists) {
            const std::optional<int32_t> n = s.CheckPairStore(l.number);
            if (!n) break;
            QList<WordPairRecord> pairs;
            for (int k = 1; k <= *n; ++k) {
                const int32_t r = s.ReadIndexEntry(l.number, k);
                const QString where = QStringLiteral("slot %1 pair %2").arg(l.number).arg(k);
                if (owner.contains(r))
                    v.doubled =
                        QStringLiteral("record %1 is %2 and %3").arg(r).arg(owner[r], where);
                owner[r] = where;
                pairs << s.ReadPairRecord(r);
            }
            v.shown.pairs << pairs;
        }
    } catch (const StoreError& e) {
        v.damage = e.text();
    }
    if (!damageReported.isEmpty()) v.damage = damageReported.join('\n');
    damage::setHandler(nullptr);
    return v;
}

// A directory in which images are laid out and opened, one after the other.
class Bench {
public:
    Verdict judge(const Image& image) {
        QDir::setCurrent(dir_.path());
        clear();
        for (auto it = image.begin(); it != image.end(); ++it) dir_.write(it.key(), it.value());
        damage::resetForTests();
        Verdict v = openAsTheProgram();
        v.recovered = image.size() > 3 || !image.contains("VDLX.dat");
        const QStringList left = QDir(dir_.path()).entryList(QDir::Files);
        const QStringList three{"VDBU.dat", "VDLX.dat", "VDNX.dat"};
        if (v.damage.isEmpty() && left != three)
            v.damage = QStringLiteral("files left: %1").arg(left.join(' '));
        return v;
    }
    // Goes on from the judged store: a new pair in the first list and a compaction must
    // keep every list as shown.
    QString goesOn(const Shown& shown) {
        QDir::setCurrent(dir_.path());
        try {
            damage::resetForTests();
            WordPairRecord extra;
            extra.nativeText = QStringLiteral("later");
            PairStore s;
            s.OpenPairStore();
            if (!shown.lists.isEmpty()) s.AppendPair(shown.lists[0].number, extra);
            s.CompactPairFile();
            s.ClosePairStore();
            Verdict v = openAsTheProgram();
            Shown expected = shown;
            if (!expected.pairs.isEmpty()) expected.pairs[0] << extra;
            if (!v.damage.isEmpty()) return v.damage;
            if (!(v.shown == expected)) return QStringLiteral("the lists changed");
        } catch (const StoreError& e) {
            return e.text();
        }
        return QString();
    }
    Image files() const {
        Image image;
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
            image[name] = dir_.read(name);
        return image;
    }

private:
    void clear() {
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.file(name));
    }
    WorkDir dir_;
};

QByteArray keyOf(const Image& image) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (auto it = image.begin(); it != image.end(); ++it) {
        h.addData(it.key().toUtf8());
        h.addData(QByteArray::number(it.value().size()));
        h.addData(it.value());
    }
    return h.result();
}

QByteArray pairBytes(int slot, int k) {
    return datafiles::PairRecordBytes(QStringLiteral("s%1 p%2").arg(slot).arg(k).toLatin1(),
                                      {(slot * 7 + k) % 140, 12, 150});
}

// Fifteen lists; "Long" at list position 14 (its record crosses a sector of VDLX.dat) in
// slot 11, whose index block straddles a 4 KiB page of VDNX.dat (entries from 24 lie on
// the next page), with 30 pairs; slot 93 (block across a page too) empty; the others a
// few pairs each. Every fifth record of VDBU.dat is referred to by no list. `more` lists
// of 60 pairs follow in slots 20 and up.
Image sampleStore(int more) {
    QMap<int, QList<int>> entries;
    QByteArray pairs;
    const auto addPair = [&](int slot, int k) {
        if (pairs.size() / 128 % 5 == 4) pairs += pairBytes(0, int(pairs.size() / 128));
        entries[slot] << int(pairs.size() / 128);
        pairs += pairBytes(slot, k);
    };
    QList<int> slotOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 93, 11, 14};
    for (int k = 1; k <= 30; ++k) {
        addPair(11, k);
        if (k <= 3) addPair(1 + k % 3, k);
    }
    for (int slot : {4, 5, 14})
        for (int k = 1; k <= 2; ++k) addPair(slot, k);
    for (int i = 0; i < more; ++i) {
        slotOrder << 20 + i;
        for (int k = 1; k <= 60; ++k) addPair(20 + i, k);
    }
    QByteArray list = datafiles::ListRecordBytes("nehe", quint32(slotOrder.size()));
    for (int p = 1; p <= slotOrder.size(); ++p)
        list += datafiles::ListRecordBytes(
            slotOrder[p - 1] == 11 ? QByteArray("Long") : "List " + QByteArray::number(p),
            quint32(slotOrder[p - 1]));
    while (list.size() < 100 * 36) list += datafiles::ListRecordBytes("empty", 0xFFFFFFFFu);
    list += datafiles::ListRecordBytes("Long", 14);
    QByteArray index = datafiles::IndexFileBytes(entries);
    datafiles::PutIndexRecord(index, 11, 31, 7);  // left over beyond the count
    return {{"VDLX.dat", list}, {"VDNX.dat", index}, {"VDBU.dat", pairs}};
}

WordPairRecord newPair(const QString& text) {
    WordPairRecord r;
    r.nativeText = text;
    r.word[0] = 33;
    return r;
}

using Step = std::function<void()>;

struct Figures {
    int cutPoints = 0, images = 0, judged = 0, wentOn = 0, damaged = 0, lost = 0;
    QStringList faults;
};

}  // namespace

class TestPowerLoss : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        disklog::setSink(nullptr);
        damage::setHandler(nullptr);
    }
    void everyCutShowsAStateThatWasShown_data();
    void everyCutShowsAStateThatWasShown();
    void cleanupTestCase();

private:
    Figures total_;
};

void TestPowerLoss::everyCutShowsAStateThatWasShown_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("emptyDirectory");
    QTest::addColumn<int>("more");  // lists of 60 pairs beyond the fifteen
    for (const char* c :
         {"append to slot 11", "append to slot 2", "Save words twice", "insert at row 1 of slot 11",
          "remove row 1 of slot 11", "remove row 20 of slot 11",
          "Remove words: remove row 2 and compact", "compaction", "append to the empty slot 93",
          "rename, create and delete lists", "select a list and rename it in the main menu",
          "clear a pair count"})
        QTest::newRow(c) << QString(c) << false << 0;
    // Its new pair file and index span many pages: sets of pages drawn at random.
    QTest::newRow("compaction of 20 lists") << QStringLiteral("compaction") << false << 5;
    QTest::newRow("first start: the default files and a first pair")
        << QStringLiteral("first start") << true << 0;
    QTest::newRow("first import into an empty directory (the list tool)")
        << QStringLiteral("first import") << true << 0;
}

void TestPowerLoss::everyCutShowsAStateThatWasShown() {
    QFETCH(QString, change);
    QFETCH(bool, emptyDirectory);
    QFETCH(int, more);
    const Image start = emptyDirectory ? Image() : sampleStore(more);

    // Each step is one thing the user does; what the lists show after each is a state a cut
    // may leave.
    QList<Step> steps;
    if (change.startsWith("append to slot "))
        steps << [slot = change.section(' ', 3).toInt()] {
            PairStore s;
            s.OpenPairStore();
            s.AppendPair(slot, newPair("new"));
        };
    if (change == "Save words twice") {
        // One visit of the list editor: the store stays open between the two.
        auto s = std::make_shared<PairStore>();
        steps << [s] {
            s->OpenPairStore();
            s->AppendPair(11, newPair("first"));
        } << [s] { s->AppendPair(11, newPair("second")); };
    }
    if (change == "insert at row 1 of slot 11")
        steps << [] {
            PairStore s;
            s.OpenPairStore();
            s.InsertPair(11, 1, newPair("new"));
        };
    if (change.startsWith("remove row "))
        steps << [row = change.section(' ', 2, 2).toInt()] {
            PairStore s;
            s.OpenPairStore();
            s.RemovePair(11, row);
        };
    if (change.startsWith("Remove words")) {
        auto s = std::make_shared<PairStore>();
        steps << [s] {
            s->OpenPairStore();
            s->RemovePair(11, 2);
        } << [s] { s->CompactPairFile(); };
    }
    if (change == "compaction")
        steps << [] {
            PairStore s;
            s.OpenPairStore();
            s.CompactPairFile();
        };
    if (change == "append to the empty slot 93")
        steps << [] {
            PairStore s;
            s.OpenPairStore();
            s.AppendPair(93, newPair("new"));
        };
    if (change == "rename, create and delete lists")
        steps << [] { listops::RenameList(14, QStringLiteral("A name that crosses")); }
              << [] { listops::DeleteList(2); } << [] { listops::CreateList("New"); };
    if (change == "select a list and rename it in the main menu") {
        auto lf = std::make_shared<ListFile>();
        steps << [lf] {
            lf->OpenListFile();
            lf->WriteListRecord(LastSelectedRecord, {QStringLiteral("List 3"), 3});
        } << [lf] {
            lf->WriteListRecord(3, {QStringLiteral("Renamed"), 3});
        };
    }
    if (change == "clear a pair count") steps << [] { ResetPairCount(11); };
    if (change == "first start")
        steps << [] {
            ListFile lf;
            lf.OpenListFile();
            lf.CloseListFile();
            PairStore s;
            s.OpenPairStore();
            s.AppendPair(1, newPair("first"));
        };
    if (change == "first import")
        steps << [] {
            listops::AddLists({{QStringLiteral("Imported"), {newPair("a"), newPair("b")}},
                               {QStringLiteral("Empty"), {}}});
        };
    QVERIFY(!steps.isEmpty());

    // The run to cut: every disk operation, and the files after each step. The states they
    // show are read afterwards, so that no reading comes between the steps.
    QList<disklog::Event> events;
    QList<Image> afterSteps;
    {
        WorkDir dir;
        for (auto it = start.begin(); it != start.end(); ++it) dir.write(it.key(), it.value());
        disklog::setSink([&](const disklog::Event& e) { events << e; });
        for (const Step& step : steps) {
            step();
            Image now;
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
                now[name] = dir.read(name);
            afterSteps << now;
        }
        disklog::setSink(nullptr);
    }
    Bench bench;
    QList<Shown> states{bench.judge(start).shown};
    for (const Image& image : afterSteps) {
        const Verdict v = bench.judge(image);
        QVERIFY2(v.damage.isEmpty(), qPrintable(v.damage));
        states << v.shown;
    }
    QVERIFY(events.size() > 2);
    QList<bool> met(states.size(), false);

    Disk disk;
    for (auto it = start.begin(); it != start.end(); ++it) {
        disk.nodes << Disk::Node{it.value(), {}};
        disk.dir[it.key()] = int(disk.nodes.size() - 1);
    }
    disk.durableDir = disk.dir;

    Figures f;
    std::set<QByteArray> seen;
    const auto judge = [&](const Image& image, const QString& how) {
        ++f.images;
        if (!seen.insert(keyOf(image)).second) return;
        ++f.judged;
        const Verdict v = bench.judge(image);
        for (int i = 0; i < states.size(); ++i)
            if (v.damage.isEmpty() && states[i] == v.shown) met[i] = true;
        QString fault;
        if (!v.damage.isEmpty()) {
            ++f.damaged;
            fault = "damaged: " + v.damage;
        } else if (!v.doubled.isEmpty() || !states.contains(v.shown)) {
            ++f.lost;
            fault = v.doubled.isEmpty() ? QStringLiteral("a state never shown") : v.doubled;
        } else if (f.judged % (v.recovered ? 4 : 16) == 0) {
            // The store goes on from an image as from any other (a recovered one more often).
            ++f.wentOn;
            const QString problem = bench.goesOn(v.shown);
            if (!problem.isEmpty()) {
                ++f.damaged;
                fault = "then: " + problem;
            }
        }
        // The list tool opens a directory without VDLX.dat as no store at all: a first
        // import leaves all of it or no data file, never the program's own first list.
        if (fault.isEmpty() && change == "first import") {
            WorkDir tool;
            for (auto it = image.begin(); it != image.end(); ++it) tool.write(it.key(), it.value());
            damage::resetForTests();
            try {
                RecoverStore();
                const QStringList left = QDir(tool.path()).entryList(QDir::Files);
                const int lists = left.isEmpty() ? 0 : int(listops::ReadLists().size());
                if (!left.isEmpty() && lists != 2)
                    fault = QStringLiteral("the tool sees %1 list(s) in %2")
                                .arg(lists)
                                .arg(left.join(' '));
            } catch (const StoreError& e) {
                fault = "for the tool: " + e.text();
            }
        }
        if (!fault.isEmpty() && f.faults.size() < 5) f.faults << how + ": " + fault;
    };

    std::mt19937 rng(uint32_t(qHash(change)));
    for (int cut = 0; cut <= events.size(); ++cut) {
        if (cut > 0) disk.take(events[cut - 1], cut - 1);
        QVERIFY2(disk.fault.isEmpty(), qPrintable(disk.fault));
        ++f.cutPoints;
        const QString at = QStringLiteral("cut after %1 of %2 events").arg(cut).arg(events.size());
        const auto pages = dirtyPages(disk);

        // A kill: everything written reached the page cache and stays.
        Choice all;
        all.dirOps = int(disk.dirOps.size());
        all.allKept = true;
        judge(imageOf(disk, all), at + ", all kept");

        // How many images the choices give; all of them when few.
        double combinations = double(disk.dirOps.size() + 1);
        for (const auto& node : pages)
            for (const QList<int>& values : node) combinations *= double(values.size());
        if (combinations <= 256) {
            std::vector<int> digit;  // dirOps, then each page's value
            QList<std::pair<int, qint64>> order;
            for (auto n = pages.begin(); n != pages.end(); ++n)
                for (auto p = n.value().begin(); p != n.value().end(); ++p)
                    order << std::make_pair(n.key(), p.key());
            digit.assign(size_t(order.size() + 1), 0);
            for (;;) {
                Choice c;
                c.dirOps = digit[0];
                for (int i = 0; i < order.size(); ++i)
                    c.pages[order[i].first][order[i].second] =
                        pages[order[i].first][order[i].second][digit[size_t(i + 1)]];
                judge(imageOf(disk, c), at + ", one of every set of pages");
                c.grown = false;
                judge(imageOf(disk, c), at + ", one of every set of pages, sizes as synced");
                size_t i = 0;
                for (; i < digit.size(); ++i) {
                    const int limit =
                        i == 0
                            ? int(disk.dirOps.size()) + 1
                            : int(pages[order[int(i) - 1].first][order[int(i) - 1].second].size());
                    if (++digit[i] < limit) break;
                    digit[i] = 0;
                }
                if (i == digit.size()) break;
            }
        } else {
            // Nothing kept; and the disk written back in order up to each earlier event.
            const int firstPending = [&] {
                int first = cut;
                for (const Disk::Node& n : disk.nodes)
                    for (const Disk::Op& op : n.pending) first = std::min(first, op.at);
                for (const Disk::DirOp& op : disk.dirOps) first = std::min(first, op.at);
                return first;
            }();
            for (int t = firstPending; t <= cut; ++t) {
                Choice c;
                for (const Disk::DirOp& op : disk.dirOps) c.dirOps += op.at < t ? 1 : 0;
                for (auto n = pages.begin(); n != pages.end(); ++n) {
                    int reach = 0;
                    for (const Disk::Op& op : disk.nodes[n.key()].pending) reach += op.at < t;
                    for (auto p = n.value().begin(); p != n.value().end(); ++p)
                        c.pages[n.key()][p.key()] = reach;
                }
                judge(imageOf(disk, c), at + QStringLiteral(", in order up to event %1").arg(t));
            }
            // And many sets of pages, each page as after any of its writes, some torn.
            for (int sample = 0; sample < 32; ++sample) {
                Choice c;
                c.dirOps = int(rng() % (disk.dirOps.size() + 1));
                c.grown = rng() % 2 == 0;
                for (auto n = pages.begin(); n != pages.end(); ++n)
                    for (auto p = n.value().begin(); p != n.value().end(); ++p) {
                        const QList<int>& values = p.value();
                        c.pages[n.key()][p.key()] = values[int(rng() % values.size())];
                        if (rng() % 8 == 0)
                            for (qint64 s = 0; s < SectorsPerPage; ++s)
                                c.torn[n.key()][p.key() * SectorsPerPage + s] =
                                    values[int(rng() % values.size())];
                    }
                judge(imageOf(disk, c), at + ", a random set of pages");
            }
        }

        // The write in flight at the cut, torn at a sector: some of its sectors reached
        // the disk, the others not.
        if (cut < events.size() && events[cut].op == disklog::Op::Write &&
            disk.handles.value(events[cut].handle, -1) >= 0) {
            Disk flying = disk;
            flying.take(events[cut], cut);
            const int node = flying.handles[events[cut].handle];
            const int j = int(flying.nodes[node].pending.size()) - 1;
            const qint64 first = events[cut].offset / SectorBytes;
            const qint64 last = (events[cut].offset + events[cut].bytes.size() - 1) / SectorBytes;
            const int sectors = int(last - first + 1);
            if (sectors > 1) {
                for (int variant = 0; variant < 12; ++variant) {
                    Choice c;
                    c.dirOps = int(flying.dirOps.size());
                    // Everything else kept (as by a kill), or only what was synced.
                    const bool rest = variant % 2 == 0;
                    const auto flyingPages = dirtyPages(flying);
                    for (auto n = flyingPages.begin(); n != flyingPages.end(); ++n) {
                        const int kept =
                            n.key() == node ? j : int(flying.nodes[n.key()].pending.size());
                        for (auto p = n.value().begin(); p != n.value().end(); ++p)
                            c.pages[n.key()][p.key()] = rest ? kept : 0;
                    }
                    for (qint64 s = first; s <= last; ++s) {
                        bool in = false;
                        if (variant / 2 == 0) in = s == first;
                        if (variant / 2 == 1) in = s != last;
                        if (variant / 2 == 2) in = s == last;
                        if (variant / 2 >= 3) in = rng() % 2 == 0;
                        c.torn[node][s] = in ? j + 1 : (rest ? j : 0);
                    }
                    judge(imageOf(flying, c), at + ", the write in flight torn");
                }
            }
        }
    }

    qInfo(
        "%s: %d events, %d cut points, %d images, %d distinct states judged (%d of them "
        "changed further), %d damaged, %d with a pair lost, foreign or doubled",
        qPrintable(change), int(events.size()), f.cutPoints, f.images, f.judged, f.wentOn,
        f.damaged, f.lost);
    total_.cutPoints += f.cutPoints;
    total_.images += f.images;
    total_.judged += f.judged;
    total_.wentOn += f.wentOn;
    total_.damaged += f.damaged;
    total_.lost += f.lost;
    QVERIFY2(f.faults.isEmpty(), qPrintable(f.faults.join('\n')));
    // The cuts reach every state: the one before, after each step, and none in between.
    QVERIFY(!met.contains(false));
}

void TestPowerLoss::cleanupTestCase() {
    qInfo(
        "all changes: %d cut points, %d images, %d distinct states judged, %d damaged, %d with "
        "a pair lost, foreign or doubled",
        total_.cutPoints, total_.images, total_.judged, total_.damaged, total_.lost);
}

QTEST_GUILESS_MAIN(TestPowerLoss)
#include "tst_powerloss.moc"
