// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work done right after a screen's first paint, while the user looks at it, so that the
// screens that can come next open without the costs of a first time.
namespace veldim {

class Form;

// Called once after each showing of `shown` has been painted, PrepareDelayMs later.
void PrepareAfterPaint(Form* shown);
inline constexpr int PrepareDelayMs = 40;

}  // namespace veldim
