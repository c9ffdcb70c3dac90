// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The named character references of HTML ("eacute" → "é"), generated from the WHATWG table
// by gen_htmlentities.py.

namespace lists::formats {

// The text of the reference `name` (without & and ;) as UTF-8, or null for no such name.
const char* htmlEntity(const char* name);

}  // namespace lists::formats
