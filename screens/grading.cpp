// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/grading.h"

namespace veldim {

// Compares two words place by place and stops at the first place where they differ.
bool GradeRow(const store::GlyphWord& answer, const store::GlyphWord& correct) {
    for (int i = 0; i < store::GlyphWordPlaces; ++i)
        if (answer[i] != correct[i]) return false;
    return true;
}

}  // namespace veldim
