# SPDX-License-Identifier: GPL-3.0-or-later
# The store's files, relative to store/: the program's library (store/CMakeLists.txt) and
# the fuzz target's instrumented copy (fuzz/CMakeLists.txt) build the same list.
set(VELDIM_STORE_SOURCES
    compaction.cpp
    cp1252.cpp cp1252.h
    filelayer.cpp filelayer.h
    indexfile.cpp indexfile.h
    inspect.cpp inspect.h
    journal.h
    listfile.cpp listfile.h
    listops.cpp listops.h
    pairstore.cpp pairstore.h
    records.cpp records.h
    storeerror.cpp storeerror.h
    storelock.cpp storelock.h
    transaction.cpp transaction.h)
