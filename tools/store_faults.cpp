// SPDX-License-Identifier: GPL-3.0-or-later
// Driver of the kill run (tests/system/killrun.sh): builds a store in the working
// directory, runs one store operation that the script kills at a random moment, and
// checks afterwards, through the same opening path as the program, that every list still
// holds all its pairs.
//   store_faults make full|roomy   98 lists of 99 pairs (roomy: list 1 holds 98), the pairs
//                                  appended in a shuffled order between unreferenced ones
//   store_faults compact           one compaction of the store
//   store_faults churn             inserts a pair into list 1 and removes it again, forever
//   store_faults check full|roomy  opens the store and compares every list; then compacts
//                                  it to the end and compares again
// With --announce, compact and churn print "begun" once the store is open and the
// operation is about to start, so that the script can time its kill from there.
#include "store/pairstore.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int Lists = 98;
constexpr int ChurnSlot = 1;

int pairsOf(int slot, bool roomy) {
    return roomy && slot == ChurnSlot ? store::MaxPairs - 1 : store::MaxPairs;
}

// The GlyphCodes the key map produces (without the blank), to build words from.
const QList<int32_t>& typableCodes() {
    static const QList<int32_t> codes = [] {
        QList<int32_t> c;
        for (int v = 0; v <= 146; ++v) {
            const bool used = (v <= 22) || (v >= 24 && v <= 33) || (v >= 36 && v <= 69) ||
                              (v >= 71 && v <= 80) || (v >= 83 && v <= 90) ||
                              (v >= 93 && v <= 105) || (v >= 137);
            if (used) c << v;
        }
        return c;
    }();
    return codes;
}

// Pair k of the list in `slot`: a text and a word that no other pair has.
store::WordPairRecord expectedPair(int slot, int k) {
    store::WordPairRecord r;
    r.nativeText = QStringLiteral("list %1 pair %2").arg(slot).arg(k);
    const QList<int32_t>& codes = typableCodes();
    const int letters = 1 + (slot * 7 + k) % store::GlyphWordPlaces;
    for (int i = 0; i < letters; ++i)
        r.word[i] = codes[(slot * 31 + k * 17 + i * 5) % codes.size()];
    return r;
}

store::WordPairRecord junkPair(int i) {
    store::WordPairRecord r;
    r.nativeText = QStringLiteral("unreferenced %1").arg(i);
    r.word[0] = typableCodes()[i % typableCodes().size()];
    return r;
}

store::WordPairRecord churnPair(long i) {
    store::WordPairRecord r;
    r.nativeText = QStringLiteral("inserted %1").arg(i);
    r.word[0] = 12;
    r.word[1] = 13;
    return r;
}

std::string describe(const store::WordPairRecord& r) {
    return r.nativeText.toStdString();
}

void make(bool roomy) {
    store::PairStore ps;
    ps.OpenPairStore();
    if (ps.pairRecordCount() != 0) throw std::runtime_error("make wants an empty directory");
    struct Ref {
        int slot, k;
    };
    QList<Ref> order;
    for (int s = 1; s <= Lists; ++s)
        for (int k = 1; k <= pairsOf(s, roomy); ++k) order << Ref{s, k};
    // A fixed shuffle, so that the compaction moves every pair to another record number.
    std::mt19937 rng(20240611);
    std::shuffle(order.begin(), order.end(), rng);
    int junk = 0;
    for (int i = 0; i < order.size(); ++i) {
        if (i % 9 == 0) ps.AppendPairRecord(junkPair(junk++));
        const int32_t r = ps.AppendPairRecord(expectedPair(order[i].slot, order[i].k));
        ps.WriteIndexEntry(order[i].slot, order[i].k, r);
    }
    for (int s = 1; s <= Lists; ++s) ps.WritePairCount(s, pairsOf(s, roomy));
    ps.ClosePairStore();
    std::printf("made %lld records, %d of them unreferenced\n", (long long)(order.size() + junk),
                junk);
}

void announce(bool on) {
    if (!on) return;
    std::printf("begun\n");
    std::fflush(stdout);
}

void compact(bool announced = false) {
    store::PairStore ps;
    ps.OpenPairStore();
    announce(announced);
    ps.CompactPairFile();
    ps.ClosePairStore();
}

[[noreturn]] void churn(bool announced) {
    store::PairStore ps;
    ps.OpenPairStore();
    announce(announced);
    std::mt19937 rng(std::random_device{}());
    for (long i = 0;; ++i) {
        const int32_t n = ps.ReadPairCount(ChurnSlot);
        const int row = std::uniform_int_distribution<int>(1, n)(rng);
        ps.InsertPair(ChurnSlot, row, churnPair(i));
        ps.RemovePair(ChurnSlot, row);
    }
}

// Returns the number of faults found, printing each.
int compareLists(bool roomy) {
    store::PairStore ps;
    ps.OpenPairStore();
    int faults = 0;
    const auto fault = [&faults](const std::string& what) {
        if (++faults <= 10) std::printf("FAULT: %s\n", what.c_str());
    };
    for (int s = 1; s <= store::IndexBlocks; ++s) {
        const std::optional<int32_t> n = ps.CheckPairStore(s);
        if (!n) {
            fault("the store was reported damaged at list slot " + std::to_string(s));
            return faults;
        }
        const int want = s <= Lists ? pairsOf(s, roomy) : 0;
        QList<store::WordPairRecord> got;
        for (int k = 1; k <= *n; ++k) got << ps.ReadPairAt(s, k);
        const std::string where = "list slot " + std::to_string(s);
        if (!(roomy && s == ChurnSlot)) {
            if (*n != want)
                fault(where + " holds " + std::to_string(*n) + " pairs, not " +
                      std::to_string(want));
            for (int k = 1; k <= std::min<int>(*n, want); ++k)
                if (!(got[k - 1] == expectedPair(s, k)))
                    fault(where + " pair " + std::to_string(k) + " is \"" + describe(got[k - 1]) +
                          "\"");
            continue;
        }
        // The list being changed: its own pairs in their order, and at most one more, the
        // pair being inserted (its insertion done, its removal not yet); never a copy.
        if (*n != want && *n != want + 1)
            fault(where + " holds " + std::to_string(*n) + " pairs, not " + std::to_string(want) +
                  " or " + std::to_string(want + 1));
        int k = 1;
        int inserted = 0;
        QList<std::string> strays;
        for (const store::WordPairRecord& r : got) {
            if (k <= want && r == expectedPair(s, k)) {
                ++k;
                continue;
            }
            if (r.nativeText.startsWith(QLatin1String("inserted ")) && ++inserted == 1) continue;
            strays << describe(r);
        }
        if (k <= want) fault(where + " lost its pair " + std::to_string(k) + " or a later one");
        for (const std::string& r : strays)
            fault(where + " holds a stray or doubled pair \"" + r + "\"");
    }
    ps.ClosePairStore();
    return faults;
}

int check(bool roomy) {
    int faults = compareLists(roomy);
    if (faults == 0) {
        // The store must also take the next compaction, and come out of it the same.
        compact();
        faults = compareLists(roomy);
        if (faults) std::printf("(after a further compaction)\n");
    }
    if (faults) return 1;
    std::printf("every list holds all its pairs\n");
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: store_faults make|check full|roomy, or compact, or churn\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool announced = args.removeAll(QStringLiteral("--announce")) > 0;
    if (args.size() < 2) return usage();
    const QString mode = args[1];
    const bool roomy = args.size() > 2 && args[2] == QLatin1String("roomy");
    try {
        if (mode == QLatin1String("make") && args.size() == 3) {
            make(roomy);
            return 0;
        }
        if (mode == QLatin1String("compact")) {
            compact(announced);
            return 0;
        }
        if (mode == QLatin1String("churn")) churn(announced);
        if (mode == QLatin1String("check") && args.size() == 3) return check(roomy);
    } catch (const store::StoreError& e) {
        std::printf("FAULT: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::printf("FAULT: %s\n", e.what());
        return 1;
    }
    return usage();
}
