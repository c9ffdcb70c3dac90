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
// inserting across lists leave them.
void writeFullStore() {
    std::vector<int32_t> place(Lists * Pairs);
    std::iota(place.begin(), place.end(), 0);
    std::shuffle(place.begin(), place.end(), *QRandomGenerator::global());
    QByteArray pairs(qsizetype(place.size()) * store::PairRecordSize, '\0');
    QByteArray index(store::IndexRecordCount * store::IndexRecordSize, '\0');
    auto putNumber = [&](int record, int32_t v) {
        for (int i = 0; i < 4; ++i) index[record * 4 + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (int slot = 1; slot <= Lists; ++slot) {
        putNumber((slot - 1) * 100, Pairs);
        for (int k = 1; k <= Pairs; ++k) {
            const int32_t r = place[(slot - 1) * Pairs + k - 1];
            store::WordPairRecord p;
            p.nativeText = QStringLiteral("list %1 word %2").arg(slot).arg(k);
            for (int g = 0; g < 10; ++g) p.word[g] = (slot + k + g) % 150;
            pairs.replace(r * store::PairRecordSize, store::PairRecordSize,
                          store::encodePairRecord(p));
            putNumber((slot - 1) * 100 + k, r);
        }
    }
    writeFile(store::IndexFileName, index);
    writeFile(store::PairFileName, pairs);
}

void BM_CompactFullStore(benchmark::State& state) {
    InWorkDir dir;
    writeFullStore();
    store::PairStore s;
    s.OpenPairStore();
    // Every run reads and writes every pair again, compacted or not.
    for (auto _ : state) s.CompactPairFile();
    state.SetBytesProcessed(state.iterations() * qint64(Lists) * Pairs * store::PairRecordSize);
    state.counters["pairs"] = double(s.pairRecordCount());
}
BENCHMARK(BM_CompactFullStore)->Unit(benchmark::kMillisecond);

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

// The disk's own speed for the compaction's bytes: one read, one write, one fsync.
void BM_CopyPairFileWithSync(benchmark::State& state) {
    InWorkDir dir;
    writeFullStore();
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
