// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the store: the redo journal of a transaction or a compaction, and the reading of
// pair records by number in few, bounded reads. Not for the screens.
#include "store/filelayer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace store::journal {

inline const char* const Name = "czJNL.dat";
// The switch file of earlier versions of the compaction: a complete new index waiting to
// take the place of VDNX.dat.
inline const char* const OldSwitchName = "czTNX.dat";

uint32_t crc32(const char* data, qint64 len, uint32_t crc = 0);

// Creation: the first change of a directory without data files. The files are built whole
// under temporary names (fileCrc: the checksums of the new VDLX.dat and VDNX.dat, pairCrc
// and pairBytesAfter those of the new VDBU.dat) and renamed into place, VDLX.dat last.
enum class Kind : uint32_t { Change = 1, Compaction = 2, Creation = 3 };
enum FileId : uint32_t { ListFileId = 0, IndexFileId = 1 };

struct Range {
    uint32_t file = IndexFileId;
    qint64 offset = 0;
    QByteArray before, after;
};

struct Journal {
    Kind kind = Kind::Change;
    // Change: the bytes of VDBU.dat's whole records before and after the appended pairs,
    // and the checksum of the appended bytes. Compaction: the old VDBU.dat's exact size,
    // the new one's size and the checksum of the whole new file (which is also that of the
    // old file's records in the old index's order).
    qint64 pairBytesBefore = 0;
    qint64 pairBytesAfter = 0;
    uint32_t pairCrc = 0;
    // The checksum of VDLX.dat and of VDNX.dat as they were before (their fixed sizes), for
    // a file the ranges touch: the change belongs only to that file, not to one that
    // differs elsewhere.
    uint32_t fileCrc[2] = {0, 0};
    QList<Range> ranges;
};

QByteArray encode(const Journal& j);
// nullopt when the bytes are not a complete journal (its checksum fails).
std::optional<Journal> decode(const QByteArray& bytes);
// Writes czJNL.dat and makes its contents durable; the caller syncs the directory before
// it writes anything the journal covers. `shownName`: the user's file messages name.
void write(const Journal& j, const QString& shownName);

// The ranges that differ between two images of one file, 4-byte records at a time.
QList<Range> differences(uint32_t file, const QByteArray& before, const QByteArray& after);

// Records `numbers` of a pair file (each below its whole records), in that order, read in
// few bounded reads of neighbouring records.
QByteArray gatherRecords(RecordFile& pairs, const std::vector<int32_t>& numbers);

}  // namespace store::journal

namespace store::detail {
// Builds `name` whole under `temp` and renames it into place, so that a stop never leaves
// a short file; a failure deletes the temporary. Messages name `name`.
void createFileWhole(const QString& name, const QString& temp, const QByteArray& bytes);
inline const char* const ListTempName = "czTLX.tmp";
// The new VDBU.dat of a store's first change (see journal::Kind::Creation).
inline const char* const PairTempName = "czTBU.tmp";
}  // namespace store::detail
