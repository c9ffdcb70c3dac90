# SPDX-License-Identifier: GPL-3.0-or-later
# The list library's files, relative to lists/: the program's library (lists/CMakeLists.txt)
# and the fuzz target's instrumented copy (fuzz/CMakeLists.txt) build the same list. One
# reader (and writer) a format in formats/, the rules they share in formats/shared.*.
set(VELDIM_LISTS_SOURCES
    cyrillic.cpp cyrillic.h
    displaytext.cpp displaytext.h
    formats.cpp formats.h
    formats/ankipackage.cpp
    formats/ankitext.cpp
    formats/archive.cpp formats/archive.h
    formats/csv.cpp
    formats/htmlentities.cpp formats/htmlentities.h
    formats/kvtml.cpp
    formats/mnemosyne.cpp
    formats/pauker.cpp
    formats/shared.cpp formats/shared.h
    formats/tsv.cpp
    formats/twocolumns.cpp
    formats/twosided.cpp formats/twosided.h
    formats/wql.cpp
    import.cpp import.h
    importfile.cpp importfile.h
    listrules.cpp listrules.h)
