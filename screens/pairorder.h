// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random order in which the show and test screens present the pairs of a list.
#include <array>
#include <cstdint>
#include <functional>

namespace veldim {

constexpr int32_t FreePlace = 4711;
constexpr int PairOrderPlaces = 99;
// Places 1 to 99 (index 0 is not used).
using PairOrder = std::array<int32_t, PairOrderPlaces + 1>;

// A new uniformly random permutation of 1..n in places 1..n; places n+1..99 hold
// FreePlace. The generator is seeded anew from the clock on every call.
void DrawPairOrder(PairOrder& order, int n);

// Tests fix the seeds: while set, every DrawPairOrder takes its seed from `source`
// instead of the clock. An empty function restores the clock.
void SetPairOrderSeedSource(std::function<uint32_t()> source);

}  // namespace veldim
