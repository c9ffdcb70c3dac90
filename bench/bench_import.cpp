// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a full store's worth of words (98 lists of 99 pairs, one TSV file) into an
// empty store: reading and checking the file, then the one transaction that writes it.
// Beside it, the compaction of the very store the import made, the store's other long
// operation, so the two figures can be read side by side: as it is (compact already, so the
// compaction finds nothing to do) and after one removal (the whole store written anew).
#include "lists/import.h"
#include "store/listops.h"
#include "store/pairstore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The file a user would import: every list with 99 pairs of typical lengths.
QByteArray fullStoreTsv() {
    const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    QByteArray tsv;
    for (int l = 1; l <= store::MaxLists; ++l) {
        tsv += "#list:Imported list " + QByteArray::number(l) + "\n";
        for (int k = 1; k <= store::MaxPairs; ++k) {
            QString russian;
            for (int i = 0; i < 4 + (l + k) % 12; ++i) russian += letters[(l * 7 + k * 3 + i) % 33];
            tsv += "word " + QByteArray::number(k) + " of list " + QByteArray::number(l) + "\t" +
                   russian.toUtf8() + "\n";
        }
    }
    return tsv;
}

void import(const QByteArray& tsv) {
    const lists::ImportPlan plan =
        lists::planImport(QStringLiteral("all.tsv"), tsv, lists::ImportOptions(), store::MaxLists);
    if (!plan.errors.isEmpty() || plan.lists.size() != store::MaxLists) qFatal("import refused");
    QList<store::listops::NewList> lists;
    for (const lists::PlannedList& l : plan.lists) lists.append({l.name, l.pairs});
    store::listops::AddLists(lists);
}

class InWorkDir {
public:
    InWorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~InWorkDir() { QDir::setCurrent(previous_); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

void BM_ImportFullStoreIntoEmptyStore(benchmark::State& state) {
    const QByteArray tsv = fullStoreTsv();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<InWorkDir>();
        state.ResumeTiming();
        import(tsv);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
    state.counters["pairs"] = double(store::MaxLists) * store::MaxPairs;
    state.SetBytesProcessed(state.iterations() * tsv.size());
}
BENCHMARK(BM_ImportFullStoreIntoEmptyStore)->Unit(benchmark::kMillisecond);

// Only reading and checking the file, no store: what of the import is not the disk.
void BM_ImportFullStoreCheckOnly(benchmark::State& state) {
    const QByteArray tsv = fullStoreTsv();
    for (auto _ : state) {
        const lists::ImportPlan plan = lists::planImport(QStringLiteral("all.tsv"), tsv,
                                                         lists::ImportOptions(), store::MaxLists);
        benchmark::DoNotOptimize(plan.lists.size());
    }
}
BENCHMARK(BM_ImportFullStoreCheckOnly)->Unit(benchmark::kMillisecond);

void BM_CompactImportedStore(benchmark::State& state) {
    InWorkDir dir;
    import(fullStoreTsv());
    store::PairStore s;
    s.OpenPairStore();
    for (auto _ : state) s.CompactPairFile();
    state.counters["pairs"] = double(s.pairRecordCount());
}
BENCHMARK(BM_CompactImportedStore)->Unit(benchmark::kMillisecond);

// The same store after its first pair was removed: every pair behind it moves, so the
// compaction writes the whole store anew, as it does after a removal in the editor.
void BM_CompactImportedStoreAfterARemoval(benchmark::State& state) {
    InWorkDir dir;
    import(fullStoreTsv());
    const QStringList names = {QLatin1String(store::IndexFileName),
                               QLatin1String(store::PairFileName)};
    QList<QByteArray> imported;
    for (const QString& n : names) {
        QFile f(n);
        if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(n));
        imported << f.readAll();
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < names.size(); ++i) {
            QFile f(names[i]);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                f.write(imported[i]) != imported[i].size())
                qFatal("cannot write %s", qPrintable(names[i]));
        }
        store::PairStore s;
        s.OpenPairStore();
        s.RemovePair(1, 1);
        state.ResumeTiming();
        s.CompactPairFile();
        state.PauseTiming();
        s.ClosePairStore();
        state.ResumeTiming();
    }
    state.counters["pairs"] = double(store::MaxLists) * store::MaxPairs - 1;
}
BENCHMARK(BM_CompactImportedStoreAfterARemoval)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
