// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checked access to the records of VDNX.dat, shared by the pair store and by the main
// menu's short-lived PeekPairCount and ResetPairCount.
#include "store/filelayer.h"

#include <cstdint>

namespace store::indexfile {

// A new index is written whole under TempName; renamed to SwitchName it is complete and
// decided: from then on it is to take the place of VDNX.dat (see CompactPairFile).
inline const char* const TempName = "czTNX.tmp";
inline const char* const SwitchName = "czTNX.dat";

// Record number of index entry k (0: the pair count) of `slot`; refuses a slot outside
// 1..100 or an entry outside 0..99.
qint64 recordOf(int slot, int k);
// Refuses a file shorter than its 10 000 records before anything is read or written.
void checkSize(const RecordFile& file, qint64 recordNo);
// The pair count as the format defines it: the signed low 16 bits of the count record
// (so 65539 reads as 3 and -1 as -1); a low half over 99 is damage. Callers that count
// pairs take a negative value as 0 (pairsIn).
int32_t readCount(RecordFile& file, int slot);
int32_t countOf(int32_t stored);
inline int32_t pairsIn(int32_t count) {
    return count < 0 ? 0 : count;
}
void writeCount(RecordFile& file, int slot, int32_t n);
// The raw entry, not checked against VDBU.dat.
int32_t readEntry(RecordFile& file, int slot, int k);
void writeEntry(RecordFile& file, int slot, int k, int32_t r);
// A stored count whose low half is over 99 is damage; returns countOf(stored).
int32_t checkCount(int32_t stored, int slot);
// The same test without raising anything.
inline bool countIsSound(int32_t stored) {
    return countOf(stored) <= 99;
}

// The record a number is stored in, little-endian.
QByteArray encodeNumber(int32_t value);
int32_t decodeNumber(const QByteArray& bytes);

}  // namespace store::indexfile
