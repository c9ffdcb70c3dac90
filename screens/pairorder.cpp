// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pairorder.h"

#include <chrono>
#include <random>

namespace veldim {
namespace {

std::function<uint32_t()>& seedSource() {
    static std::function<uint32_t()> source;
    return source;
}

uint32_t clockSeed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

}  // namespace

void SetPairOrderSeedSource(std::function<uint32_t()> source) {
    seedSource() = std::move(source);
}

void DrawPairOrder(PairOrder& order, int n) {
    std::mt19937 rng(seedSource() ? seedSource()() : clockSeed());
    order.fill(FreePlace);
    order[0] = 0;
    if (n <= 0) return;
    if (n > PairOrderPlaces) n = PairOrderPlaces;
    std::uniform_int_distribution<int> place(1, n);
    // Each number goes to a free place drawn uniformly: draw again until the place is free.
    for (int a = 1; a <= n; ++a) {
        int r;
        do {
            r = place(rng);
        } while (order[r] != FreePlace);
        order[r] = a;
    }
}

}  // namespace veldim
