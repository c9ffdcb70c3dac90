// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// VDLX.dat, the list names: 101 records of 36 bytes. Used by the main menu only.
#include "store/filelayer.h"
#include "store/records.h"

#include <QFile>

#include <optional>

namespace store {

class ListFile {
public:
    ListFile();
    ~ListFile();
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;

    // Opens VDLX.dat of the working directory, or creates it with the default records.
    // Returns true when it was created. The file stays open.
    bool OpenListFile();
    // Opens the existing VDLX.dat for reading only; creates and recovers nothing.
    void OpenListFileReadOnly();
    // Records 0 and 100 are read without checking their names, which nothing shows.
    ListNameRecord ReadListRecord(int n);
    // Record 100 (written on every selection) is written in place; any other record goes
    // through a transaction (store/transaction.h).
    void WriteListRecord(int n, const ListNameRecord& record);
    void CloseListFile();
    bool isOpen() const;

private:
    RecordFile file_;
};

// Short-lived access to VDNX.dat by the main menu, which never creates it.
// nullopt when VDNX.dat does not exist; otherwise the signed low 16 bits of the count
// record (a negative value is a list of no pairs; a low half over 99 is damage).
std::optional<int32_t> PeekPairCount(int slot);
// Writes 0 as the pair count of `slot` when VDNX.dat exists.
void ResetPairCount(int slot);

}  // namespace store
