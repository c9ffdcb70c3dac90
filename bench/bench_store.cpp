// SPDX-License-Identifier: GPL-3.0-or-later
// The store's two long operations: compacting a full store (98 lists of 99 pairs) and
// creating VDNX.dat; beside them a plain copy of the same bytes with the same flush to
// the disk, to show how far the compaction is from the disk's own speed.
#include "store/pairstore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Lists = store::MaxLists;
constexpr int Pairs = store::MaxPairs;

// Runs the benchmark in an empty directory of its own; the data files live there.
class InWorkDir {
public:
    InWorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~InWorkDir() { QDir::setCurrent(previous_); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

void writeFile(const char* name, const QByteArray& bytes) {
    QFile f{QLatin1String(name)};
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", name);
}

// A full store whose pairs lie in VDBU.dat in a shuffled order, as years of appending and
// inserting across lists leave them. With `removed`, pair 1 of list 1 has just been
// removed: its record is still in VDBU.dat and no entry refers to it, which is what
// Remove words leaves for the compaction (list 1 then holds 98 pairs).
void writeFullStore(bool removed = false) {
    std::vector<int32_t> place(Lists * Pairs);
    std::iota(place.begin(), place.end(), 0);
    std::shuffle(place.begin(), place.end(), *QRandomGenerator::global());
    QByteArray pairs(qsizetype(place.size()) * store::PairRecordSize, '\0');
    QByteArray index(store::IndexRecordCount * store::IndexRecordSize, '\0');
    auto putNumber = [&](int record, int32_t v) {
        for (int i = 0; i < 4; ++i) index[record * 4 + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (int slot = 1; slot <= Lists; ++slot) {
        const int first = removed && slot == 1 ? 2 : 1;
        putNumber((slot - 1) * 100, Pairs - first + 1);
        for (int k = 1; k <= Pairs; ++k) {
            const int32_t r = place[(slot - 1) * Pairs + k - 1];
            store::WordPairRecord p;
            p.nativeText = QStringLiteral("list %1 word %2").arg(slot).arg(k);
            for (int g = 0; g < 10; ++g) p.word[g] = (slot + k + g) % 150;
            pairs.replace(r * store::PairRecordSize, store::PairRecordSize,
                          store::encodePairRecord(p));
            if (k >= first) putNumber((slot - 1) * 100 + k - first + 1, r);
        }
    }
    writeFile(store::IndexFileName, index);
    writeFile(store::PairFileName, pairs);
}

// The compaction after Remove words on a full store: one record of 9702 to drop, the
// other 9701 copied and the index renumbered, with every sync the compaction makes. Each
// run starts from a fresh such store, written untimed.
void BM_CompactFullStore(benchmark::State& state) {
    InWorkDir dir;
    qint64 before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeFullStore(true);
        store::PairStore s;
        s.OpenPairStore();
        before = s.pairRecordCount();
        state.ResumeTiming();
        s.CompactPairFile();
        state.PauseTiming();
        after = s.pairRecordCount();
        s.ClosePairStore();
        state.ResumeTiming();
    }
    if (after != before - 1) state.SkipWithError("the compaction did not drop the removed pair");
    state.SetBytesProcessed(state.iterations() * after * store::PairRecordSize);
    state.counters["pairs"] = double(after);
}
BENCHMARK(BM_CompactFullStore)->Unit(benchmark::kMillisecond);

// A store that is compact already: the compaction reads and checks it all and writes
// nothing (Remove words, No).
void BM_CompactCompactStore(benchmark::State& state) {
    InWorkDir dir;
    writeFullStore();
    store::PairStore s;
    s.OpenPairStore();
    for (auto _ : state) s.CompactPairFile();
    state.SetBytesProcessed(state.iterations() * qint64(Lists) * Pairs * store::PairRecordSize);
}
BENCHMARK(BM_CompactCompactStore)->Unit(benchmark::kMillisecond);

void BM_CreateIndexFile(benchmark::State& state) {
    InWorkDir dir;
    for (auto _ : state) {
        QFile::remove(QLatin1String(store::IndexFileName));
        store::PairStore s;
        s.OpenPairStore();
        s.ClosePairStore();
    }
    state.SetBytesProcessed(state.iterations() * qint64(store::IndexRecordCount) *
                            store::IndexRecordSize);
}
BENCHMARK(BM_CreateIndexFile)->Unit(benchmark::kMillisecond);

// The disk's own speed for the compaction's bytes: `cp` plus `sync` of the same file, as one
// read, one write of a new file and one fsync of it.
void BM_CopyPairFileWithSync(benchmark::State& state) {
    InWorkDir dir;
    writeFullStore(true);
    for (auto _ : state) {
        QFile in{QLatin1String(store::PairFileName)};
        QFile out(QStringLiteral("copy.dat"));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            state.SkipWithError("cannot open");
        const QByteArray bytes = in.readAll();
        out.write(bytes);
        out.flush();
        ::fsync(out.handle());
    }
    state.SetBytesProcessed(state.iterations() * qint64(Lists) * Pairs * store::PairRecordSize);
}
BENCHMARK(BM_CopyPairFileWithSync)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
