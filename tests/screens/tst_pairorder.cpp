// SPDX-License-Identifier: GPL-3.0-or-later
// The random pair order of the show and test screens.
#include "screens/pairorder.h"

#include <QtTest>

#include <algorithm>

using namespace veldim;

class TestPairOrder : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetPairOrderSeedSource({}); }

    void isAPermutationWithFreePlacesMarked_data() {
        QTest::addColumn<int>("n");
        for (int n : {0, 1, 2, 7, 98, 99}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void isAPermutationWithFreePlacesMarked() {
        QFETCH(int, n);
        PairOrder order;
        order.fill(-5);
        DrawPairOrder(order, n);
        std::vector<int32_t> used(order.begin() + 1, order.begin() + 1 + n);
        std::sort(used.begin(), used.end());
        for (int i = 0; i < n; ++i) QCOMPARE(used[i], i + 1);
        for (int p = n + 1; p <= PairOrderPlaces; ++p) QCOMPARE(order[p], FreePlace);
    }

    void everyPairReachesEveryPlace() {
        // Over a fixed range of seeds each of 5 pairs lands in each of the 5 places about
        // equally often (a fault such as a fixed first place or a bias to the end shows).
        uint32_t seed = 1;
        SetPairOrderSeedSource([&] { return seed++; });
        const int n = 5, runs = 5000;
        int count[6][6] = {};
        PairOrder order;
        for (int i = 0; i < runs; ++i) {
            DrawPairOrder(order, n);
            for (int p = 1; p <= n; ++p) ++count[p][order[p]];
        }
        for (int p = 1; p <= n; ++p)
            for (int a = 1; a <= n; ++a)
                QVERIFY2(
                    count[p][a] > runs / n * 0.85 && count[p][a] < runs / n * 1.15,
                    qPrintable(
                        QStringLiteral("place %1 pair %2: %3").arg(p).arg(a).arg(count[p][a])));
    }

    void clockSeedGivesDifferentOrders() {
        PairOrder a, b;
        int differing = 0;
        for (int i = 0; i < 20; ++i) {
            DrawPairOrder(a, 30);
            DrawPairOrder(b, 30);
            differing += a != b;
        }
        QVERIFY(differing >= 18);
    }
};

QTEST_GUILESS_MAIN(TestPairOrder)
#include "tst_pairorder.moc"
