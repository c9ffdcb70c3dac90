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
int32_t readCount(RecordFile& file, int slot);
void writeCount(RecordFile& file, int slot, int32_t n);
// The raw entry, not checked against VDBU.dat.
int32_t readEntry(RecordFile& file, int slot, int k);
void writeEntry(RecordFile& file, int slot, int k, int32_t r);
// A pair count outside 0..99 is damage.
void checkCount(int32_t n, int slot);

// The record a number is stored in, little-endian.
QByteArray encodeNumber(int32_t value);
int32_t decodeNumber(const QByteArray& bytes);

}  // namespace store::indexfile
