// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Grading of one test answer against the stored Russian word.
#include "store/records.h"

namespace veldim {

// True when `answer` holds the same GlyphCode as `correct` in each of the 25 places. A blank
// counts like any letter and nothing is trimmed or shifted, so an answer is right exactly
// when it has the same letters in the same places and nothing after them.
bool GradeRow(const store::GlyphWord& answer, const store::GlyphWord& correct);

}  // namespace veldim
