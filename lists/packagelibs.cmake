# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries the list library's package readers link (lists/ and the fuzz target's copy):
# the imported target PkgConfig::VELDIM_PACKAGE_LIBS.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELDIM_PACKAGE_LIBS REQUIRED IMPORTED_TARGET sqlite3 libzip libzstd zlib)
