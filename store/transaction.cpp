// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/transaction.h"

#include "store/filelayer.h"
#include "store/indexfile.h"
#include "store/journal.h"
#include "store/storeerror.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace store {

namespace journal {
namespace {

// Makes a change of VDLX.dat, VDNX.dat and VDBU.dat happen whole or not at all, across a stop or a
// failed write. A Transaction stages records in memory, and commit appends the new pairs first,
// then either writes one range inside a sector directly or writes a journal and applies it.
// RecoverStore reads a journal left behind, checks it against the files and then completes it or
// refuses it. The files themselves are the shared state, so the order of syncs, renames and
// removals is what makes the scheme work, and recovery has to run before a new change is prepared.
const char Magic[8] = {'V', 'D', 'J', 'R', 'N', 'L', '0', '1'};
// Magic 8, total 4, checksum 4, kind 4, two pair sizes of 8, pair checksum 4, two file checksums
// of 4 and the range count 4 make 52. encode appends these in sequence while decode reads them at
// fixed offsets, so both have to change together with this number.
constexpr int HeaderBytes = 52;
// 4 194 304 bytes, checked before a journal is read into memory. Full before and after images of
// both fixed-size files come to 2 * (3 636 + 40 000) = 87 272 bytes, so a real journal stays far
// below it.
constexpr qint64 MaxJournalBytes = 4 << 20;

void put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToLittleEndian<quint32>(v, c);
    b.append(c, 4);
}
void put64(QByteArray& b, qint64 v) {
    char c[8];
    qToLittleEndian<qint64>(v, c);
    b.append(c, 8);
}
// Does no bounds check: decode makes sure that the header, or the 12 bytes of a range's head, lie
// inside the array before it calls this.
uint32_t get32(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint64 get64(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<qint64>(b.constData() + at);
}

}  // namespace

// Slicing by eight: eight table lookups per eight bytes in place of one per byte, the same
// checksum (polynomial 0xEDB88320, starting and ending inverted) as a byte at a time.
uint32_t crc32(const char* data, qint64 len, uint32_t crc) {
    using Tables = std::array<std::array<uint32_t, 256>, 8>;
    // Built once, on the first call. Table 0 holds the checksum step of a single byte; table s
    // holds the effect of the same byte followed by s zero bytes, derived from table s - 1 by one
    // more step.
    static const Tables t = [] {
        Tables tables{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            tables[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t s = 1; s < 8; ++s)
                tables[s][i] = (tables[s - 1][i] >> 8) ^ tables[0][tables[s - 1][i] & 0xFF];
        return tables;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // Undoes the inversion of the previous result, so that a checksum can be continued: crcOfFile
    // starts with 0 and passes the result of one chunk in with the next, which gives the same
    // value as one call over all the bytes.
    crc = ~crc;
    for (; len >= 8; len -= 8, p += 8) {
        const uint32_t lo = crc ^ qFromLittleEndian<quint32>(p);
        const uint32_t hi = qFromLittleEndian<quint32>(p + 4);
        // The running checksum is mixed into the first four bytes only. The first byte has seven
        // more behind it in this step and so uses table 7; the last one has none and uses table 0.
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    // The last bytes, at most seven, go one at a time.
    for (; len > 0; --len, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Lays the journal out as a header followed by the ranges, each with a head of 12 bytes (file,
// offset, length), its before-image and its after-image. The length is stored once, so both images
// must have the same size. One range of 4 bytes gives 52 + 12 + 4 + 4 = 72 bytes.
QByteArray encode(const Journal& j) {
    QByteArray b(Magic, 8);
    put32(b, 0);  // total, filled in below
    put32(b, 0);  // checksum
    put32(b, uint32_t(j.kind));
    put64(b, j.pairBytesBefore);
    put64(b, j.pairBytesAfter);
    put32(b, j.pairCrc);
    put32(b, j.fileCrc[0]);
    put32(b, j.fileCrc[1]);
    put32(b, uint32_t(j.ranges.size()));
    for (const Range& r : j.ranges) {
        put32(b, r.file);
        put32(b, uint32_t(r.offset));
        put32(b, uint32_t(r.after.size()));
        b += r.before;
        b += r.after;
    }
    // Filled in last, since both depend on the finished contents. The checksum starts at byte 16,
    // behind itself and the total; decode covers the total by comparing it with the real size.
    qToLittleEndian<quint32>(uint32_t(b.size()), b.data() + 8);
    qToLittleEndian<quint32>(crc32(b.constData() + 16, b.size() - 16), b.data() + 12);
    return b;
}

// Returns nullopt for anything that is not a complete journal, which replayJournal takes as a
// change that never began. The total catches a file cut short, the checksum one whose contents did
// not all reach the disk.
std::optional<Journal> decode(const QByteArray& b) {
    if (b.size() < HeaderBytes || std::memcmp(b.constData(), Magic, 8) != 0) return std::nullopt;
    if (get32(b, 8) != uint32_t(b.size())) return std::nullopt;
    if (get32(b, 12) != crc32(b.constData() + 16, b.size() - 16)) return std::nullopt;
    Journal j;
    j.kind = Kind(get32(b, 16));
    j.pairBytesBefore = get64(b, 20);
    j.pairBytesAfter = get64(b, 28);
    j.pairCrc = get32(b, 36);
    j.fileCrc[0] = get32(b, 40);
    j.fileCrc[1] = get32(b, 44);
    const uint32_t count = get32(b, 48);
    qint64 at = HeaderBytes;
    // The count comes from the file, so each range is checked against the bytes left before it is
    // read. The length is held in 64 bits, so doubling it for the two images cannot overflow. A
    // file number above IndexFileId is refused because it later serves as an array index.
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 12 > b.size()) return std::nullopt;
        Range r;
        r.file = get32(b, at);
        r.offset = get32(b, at + 4);
        const qint64 len = get32(b, at + 8);
        at += 12;
        if (r.file > IndexFileId || len > b.size() - at || 2 * len > b.size() - at)
            return std::nullopt;
        r.before = b.mid(at, len);
        r.after = b.mid(at + len, len);
        at += 2 * len;
        j.ranges << r;
    }
    // Bytes left over after the last range, or a kind not known here, make the whole journal
    // unreadable rather than partly used.
    if (at != b.size() ||
        (j.kind != Kind::Change && j.kind != Kind::Compaction && j.kind != Kind::Creation))
        return std::nullopt;
    return j;
}

// Makes the contents durable but not the file's name: the caller has to sync the working directory
// afterwards, and may touch the data files only after that.
void write(const Journal& j, const QString& shownName) {
    RecordFile f(QLatin1String(Name), 1, shownName);
    f.setPurpose(QStringLiteral("changed"));
    f.create();
    f.writeAll(encode(j));
    f.sync();
}

// Compares in steps of 4 bytes, the size of an index entry, and joins neighbouring differences.
// With bytes 8 to 15 changed the result is one range at offset 8 with 8 bytes. Only the length
// common to both arrays is compared; a tail shorter than 4 bytes is compared at its own length.
QList<Range> differences(uint32_t file, const QByteArray& before, const QByteArray& after) {
    QList<Range> ranges;
    const qint64 size = std::min(before.size(), after.size());
    const auto differs = [&](qint64 at) {
        return std::memcmp(before.constData() + at, after.constData() + at,
                           size_t(std::min<qint64>(4, size - at))) != 0;
    };
    for (qint64 at = 0; at < size; at += 4) {
        if (!differs(at)) continue;
        qint64 end = at + 4;
        while (end < size && differs(end)) end += 4;
        end = std::min(end, size);
        ranges << Range{file, at, before.mid(at, end - at), after.mid(at, end - at)};
        // The unit at `end` is already known to be equal, or lies past the end, so the loop's own
        // step of 4 may skip it.
        at = end;
    }
    return ranges;
}

// Returns the records in the order of `numbers`, whatever order they are read in; a number that
// occurs twice is copied twice. The numbers must not be negative, since they are used to index the
// table of runs. A record beyond the end of the file is raised as damage.
QByteArray gatherRecords(RecordFile& pairs, const std::vector<int32_t>& numbers) {
    const int rs = PairRecordSize;
    const qint64 n = qint64(numbers.size());
    // Every byte of it is copied from the file below.
    QByteArray out(n * rs, Qt::Uninitialized);
    // The records wanted are read in runs of at most MaxRun records, each from its lowest
    // wanted record to its highest, into one buffer: memory stays bounded however large
    // (or sparse) the file is. They are put in order of their run, in one pass.
    constexpr int32_t MaxRun = 2048;
    if (n == 0) return out;
    const int32_t highest = *std::max_element(numbers.begin(), numbers.end());
    const qint64 runs = qint64(highest) / MaxRun + 1;
    std::vector<qint64> byRun(static_cast<size_t>(n));
    // A counting sort by run, used while the table of runs stays in proportion to the records
    // wanted. For the numbers 5000, 3 and 4100 the runs are 2, 0 and 2; `first` becomes 0, 1, 1, 3
    // and byRun the positions 1, 0, 2, so that record 3 is read first and the other two share one
    // read.
    if (runs <= 4 * n + 64) {
        std::vector<qint64> first(size_t(runs) + 1, 0);
        for (int32_t r : numbers) ++first[size_t(r / MaxRun) + 1];
        for (qint64 k = 1; k <= runs; ++k) first[size_t(k)] += first[size_t(k - 1)];
        for (qint64 i = 0; i < n; ++i)
            byRun[size_t(first[size_t(numbers[size_t(i)] / MaxRun)]++)] = i;
    } else {
        // A sparse file: fewer records wanted than runs it holds.
        std::iota(byRun.begin(), byRun.end(), qint64(0));
        std::sort(byRun.begin(), byRun.end(), [&](qint64 a, qint64 b) {
            return numbers[size_t(a)] / MaxRun < numbers[size_t(b)] / MaxRun;
        });
    }
    // Large enough for a full run, 2048 * 128 = 262 144 bytes; low and high below lie in the same
    // run, so a read never exceeds it.
    QByteArray chunk(qint64(MaxRun) * rs, Qt::Uninitialized);
    for (size_t i = 0; i < byRun.size();) {
        const int32_t run = numbers[size_t(byRun[i])] / MaxRun;
        size_t j = i;
        int32_t low = numbers[size_t(byRun[i])], high = low;
        for (; j < byRun.size() && numbers[size_t(byRun[j])] / MaxRun == run; ++j) {
            low = std::min(low, numbers[size_t(byRun[j])]);
            high = std::max(high, numbers[size_t(byRun[j])]);
        }
        const qint64 len = (qint64(high) - low + 1) * rs;
        // On a short read, got / rs counts the whole records that did arrive, so the error names
        // the first one missing: with low 10 and 300 bytes read, record 12.
        const qint64 got = pairs.readUpTo(qint64(low) * rs, chunk.data(), len);
        if (got != len)
            throw damagedRecord(pairs.fileName(), low + got / rs,
                                QStringLiteral("the file ends before this record."));
        // byRun[t] is the place in the result, numbers[byRun[t]] the place in the file; mixing the
        // two up would return the right records in the wrong order.
        for (size_t t = i; t < j; ++t)
            std::memcpy(out.data() + byRun[t] * rs,
                        chunk.constData() + qint64(numbers[size_t(byRun[t])] - low) * rs,
                        size_t(rs));
        i = j;
    }
    return out;
}

}  // namespace journal

namespace detail {

// Gives `name` its full contents in one step: they are written and synced under `temp`, then
// renamed. The inner block ends the life of `fresh` before the rename. If a step up to the rename
// fails, the temporary is removed, and a failure of that removal is swallowed so that the caller
// gets the first error.
void createFileWhole(const QString& name, const QString& temp, const QByteArray& bytes) {
    try {
        {
            RecordFile fresh(temp, 1, name);
            fresh.create();
            if (!bytes.isEmpty()) fresh.writeAll(bytes);
            fresh.sync();
        }
        replaceFile(temp, name);
    } catch (const StoreError&) {
        try {
            removeFile(temp, name);
        } catch (const StoreError&) {
        }
        throw;
    }
    // Outside the try block: by now the file is in place under its own name, so a failing sync is
    // passed on without removing anything.
    syncWorkingDirectory(name);
}

}  // namespace detail

namespace {

using journal::FileId;
using journal::Journal;
using journal::Range;

constexpr qint64 ListFileBytes = qint64(ListRecordCount) * ListRecordSize;
constexpr qint64 IndexFileBytes = qint64(IndexRecordCount) * IndexRecordSize;
// 100 index records per list slot: the pair count at place 0, then up to 99 entries.
constexpr int BlockSize = IndexRecordCount / IndexBlocks;
// What a disk writes whole or not at all.
constexpr qint64 SectorBytes = 512;

QString nameOf(uint32_t file) {
    return QLatin1String(file == journal::ListFileId ? ListFileName : IndexFileName);
}
qint64 fixedSizeOf(uint32_t file) {
    return file == journal::ListFileId ? ListFileBytes : IndexFileBytes;
}

// Bytes of the whole records of VDBU.dat (0 when it does not exist); a record cut short
// at the end, left by a power cut during an append, belongs to no entry and is ignored.
qint64 wholePairBytes() {
    if (!fileExists(QLatin1String(PairFileName))) return 0;
    RecordFile f(QLatin1String(PairFileName), PairRecordSize);
    f.openReadOnly();
    // With 300 bytes in the file, 300 - 300 % 128 = 256 bytes count, that is two records.
    const qint64 size = f.byteSize();
    return size - size % PairRecordSize;
}

// A file shorter than its fixed size is damage; of a longer one the first part is read and the
// rest is ignored.
QByteArray readFixed(uint32_t file) {
    RecordFile f(nameOf(file), 1);
    f.openReadOnly();
    const qint64 size = f.byteSize();
    if (size < fixedSizeOf(file))
        throw damagedRecord(nameOf(file), 0,
                            QStringLiteral("the file holds only %1 bytes instead of %2.")
                                .arg(size)
                                .arg(fixedSizeOf(file)));
    return f.readAll(fixedSizeOf(file));
}

// Writes the after-images in place and makes them durable, file by file.
void apply(const QList<Range>& ranges) {
    // Writing the same after-images a second time changes nothing, which is why recovery may
    // repeat this after a stop at any point in it. A file is opened at its first range, so one
    // that the change does not touch is neither opened nor synced.
    for (uint32_t file : {uint32_t(journal::ListFileId), uint32_t(journal::IndexFileId)}) {
        RecordFile f(nameOf(file), 1);
        for (const Range& r : ranges) {
            if (r.file != file) continue;
            if (!f.isOpen()) f.open();
            f.writeBytes(r.offset, r.after.constData(), r.after.size());
        }
        if (f.isOpen()) f.sync();
    }
}

// Reads in chunks of 256 KiB, so memory stays bounded for a large pair file. The callers compare
// the file's size with `size` before they call it.
uint32_t crcOfFile(RecordFile& f, qint64 size) {
    QByteArray chunk(256 * 1024, '\0');
    uint32_t crc = 0;
    for (qint64 at = 0; at < size; at += chunk.size()) {
        const qint64 len = std::min<qint64>(chunk.size(), size - at);
        if (f.readUpTo(at, chunk.data(), len) != len) return ~crc;
        crc = journal::crc32(chunk.constData(), len, crc);
    }
    return crc;
}

// Why `j`'s ranges do not fit the files as they are now (every byte must hold its image
// before or after the change; a power cut may have left sectors of both), or empty.
QString rangesMismatch(const Journal& j, QByteArray images[2]) {
    // Loads each file that a range touches and leaves its current bytes in `images` for the
    // caller; the image of an untouched file stays empty and is passed over in the checksum test
    // below.
    for (uint32_t file : {uint32_t(journal::ListFileId), uint32_t(journal::IndexFileId)}) {
        bool needed = false;
        for (const Range& r : j.ranges) needed |= r.file == file;
        if (!needed) continue;
        if (!fileExists(nameOf(file))) return QStringLiteral("%1 is missing").arg(nameOf(file));
        RecordFile f(nameOf(file), 1);
        f.openReadOnly();
        const qint64 size = f.byteSize();
        if (size < fixedSizeOf(file))
            return QStringLiteral("%1 holds only %2 bytes").arg(nameOf(file)).arg(size);
        images[file] = f.readAll(fixedSizeOf(file));
    }
    // The journal's checksum is that of the file before the change. Putting the before-images back
    // into a copy makes it comparable however much of the change has been applied, and so also
    // proves that the bytes outside the ranges are unchanged.
    QByteArray beforeImages[2] = {images[0], images[1]};
    for (const Range& r : j.ranges) {
        const QByteArray& now = images[r.file];
        if (r.offset + r.after.size() > now.size())
            return QStringLiteral("it changes %1 beyond its end").arg(nameOf(r.file));
        for (qint64 i = 0; i < r.after.size(); ++i) {
            const char c = now[r.offset + i];
            if (c != r.before[i] && c != r.after[i])
                return QStringLiteral("%1 holds other bytes at byte %2")
                    .arg(nameOf(r.file))
                    .arg(r.offset + i);
        }
        beforeImages[r.file].replace(r.offset, r.before.size(), r.before);
    }
    for (uint32_t file : {uint32_t(journal::ListFileId), uint32_t(journal::IndexFileId)})
        if (!images[file].isEmpty() && journal::crc32(beforeImages[file].constData(),
                                                      beforeImages[file].size()) != j.fileCrc[file])
            return QStringLiteral("%1 differs from the file it changed").arg(nameOf(file));
    return QString();
}

// Works on its own copy. Because every index range is overwritten, the result is the same whether
// the index on disk still holds the old bytes, already the new ones, or some of both.
QByteArray withImages(QByteArray index, const Journal& j, bool after) {
    for (const Range& r : j.ranges)
        if (r.file == journal::IndexFileId)
            index.replace(r.offset, r.after.size(), after ? r.after : r.before);
    return index;
}

// Place 0 is the count and places 1 to 99 are the entries; slots count from 1. Slot 3, k = 2 is
// read at byte (2 * 100 + 2) * 4 = 808. Neither argument is checked here.
int32_t numberAt(const QByteArray& index, int slot, int k) {
    return qFromLittleEndian<qint32>(index.constData() +
                                     (qint64(slot - 1) * BlockSize + k) * IndexRecordSize);
}

// The old pair file's records that the compaction copied, in the new file's order: those
// of every block whose count it kept (it empties a damaged block no list uses).
QString oldPairsMismatch(const Journal& j, const QByteArray& index) {
    const QByteArray before = withImages(index, j, false);
    const QByteArray after = withImages(index, j, true);
    RecordFile old(QLatin1String(PairFileName), PairRecordSize);
    old.openReadOnly();
    // Rebuilds from the old index and the old pair file what the compaction must have written and
    // compares its size and checksum with the journal's. This is checked before the rename in
    // replayJournal, which replaces the old pair file for good.
    if (old.byteSize() != j.pairBytesBefore)
        return QStringLiteral("VDBU.dat holds %1 bytes, not the %2 it held before the compaction")
            .arg(old.byteSize())
            .arg(j.pairBytesBefore);
    const qint64 records = j.pairBytesBefore / PairRecordSize;
    std::vector<int32_t> numbers;
    for (int slot = 1; slot <= IndexBlocks; ++slot) {
        if (numberAt(before, slot, 0) != numberAt(after, slot, 0)) continue;
        const int32_t m = indexfile::pairsIn(indexfile::countOf(numberAt(before, slot, 0)));
        if (m > MaxPairs) return QStringLiteral("VDNX.dat is not the index it compacted");
        for (int k = 1; k <= m; ++k) {
            const int32_t r = numberAt(before, slot, k);
            if (r < 0 || r >= records)
                return QStringLiteral("VDNX.dat is not the index it compacted");
            numbers.push_back(r);
        }
    }
    if (qint64(numbers.size()) * PairRecordSize != j.pairBytesAfter)
        return QStringLiteral("VDNX.dat is not the index it compacted");
    const QByteArray copied = journal::gatherRecords(old, numbers);
    if (journal::crc32(copied.constData(), copied.size()) != j.pairCrc)
        return QStringLiteral("VDBU.dat holds other word pairs than it compacted");
    return QString();
}

// The three texts are filled in by a single arg call, so that a percent sign in the directory or
// in the reason is not taken for a further place marker.
QString foreignMessage(const QString& file, const QString& why) {
    return QStringLiteral(
               "%1 in %2 holds an unfinished change that does not belong to the files VDLX.dat, "
               "VDNX.dat and VDBU.dat beside it (%3); they may have been put back from a backup. "
               "Nothing was changed. If these are the files you want to keep, delete %1, and "
               "czTBU.dat if there is one, then start the program again.")
        .arg(file, workingDirectory(), why);
}

// The files a store's first change builds, in the order they are renamed into place: a stop
// between the renames leaves VDLX.dat missing, so that nothing is taken for a store yet.
struct Created {
    const char* temp;
    const char* name;
};
// createStore writes the temporaries from this table, creationMismatch checks them and
// installCreated renames them, so a file added here takes part in all three steps.
const Created CreatedFiles[] = {{detail::PairTempName, PairFileName},
                                {indexfile::TempName, IndexFileName},
                                {detail::ListTempName, ListFileName}};

// Why the files of a first change are not the ones its journal was written for, or empty.
QString creationMismatch(const Journal& j) {
    for (const Created& c : CreatedFiles) {
        const bool pairs = std::strcmp(c.name, PairFileName) == 0;
        const qint64 size =
            pairs ? j.pairBytesAfter
                  : fixedSizeOf(std::strcmp(c.name, ListFileName) == 0 ? journal::ListFileId
                                                                       : journal::IndexFileId);
        const uint32_t crc =
            pairs ? j.pairCrc
                  : j.fileCrc[std::strcmp(c.name, ListFileName) == 0 ? journal::ListFileId
                                                                     : journal::IndexFileId];
        // Exactly one of the two names should exist. After a stop behind the first rename,
        // VDBU.dat is in place while the index and the list file still wait, and that passes. Both
        // at once means that a data file has appeared since, and the rename would overwrite it.
        const bool waiting = fileExists(QLatin1String(c.temp));
        const bool placed = fileExists(QLatin1String(c.name));
        if (waiting && placed)
            return QStringLiteral("%1 exists beside the new one it was to become")
                .arg(QLatin1String(c.name));
        if (!waiting && !placed) {
            if (size == 0 && pairs) continue;  // a first change without pairs makes no VDBU.dat
            return QStringLiteral("%1 is missing").arg(QLatin1String(c.name));
        }
        // Whichever name the file has by now, its size and checksum must be those in the journal.
        RecordFile f(QLatin1String(waiting ? c.temp : c.name), 1, QLatin1String(c.name));
        f.openReadOnly();
        if (f.byteSize() != size || crcOfFile(f, size) != crc)
            return QStringLiteral("%1 is not the file it wrote").arg(QLatin1String(c.name));
    }
    return QString();
}

void installCreated() {
    // A temporary that is gone was renamed by an earlier attempt, so the function can be repeated
    // after a stop between two renames. One directory sync at the end covers all the renames.
    for (const Created& c : CreatedFiles)
        if (fileExists(QLatin1String(c.temp)))
            replaceFile(QLatin1String(c.temp), QLatin1String(c.name));
    syncWorkingDirectory(QLatin1String(ListFileName));
}

// With `complete` false, only checks: throws what recovery would refuse, writes nothing.
void replayJournal(bool complete = true) {
    // Reads the journal, checks it against the files as its kind requires, and writes to the store
    // only after every check has passed. A journal that does not fit raises a damage error and
    // stays where it is, as do the data files.
    const QString name = QLatin1String(journal::Name);
    QByteArray bytes;
    {
        RecordFile f(name, 1);
        f.openReadOnly();
        const qint64 size = f.byteSize();
        if (size > journal::MaxJournalBytes)
            throw damageError(foreignMessage(name, QStringLiteral("it is far too long")));
        bytes = f.readAll(size);
    }
    const std::optional<Journal> j = journal::decode(bytes);
    if (!j) {
        // Never written whole, so never applied: the change did not happen.
        if (complete) removeFile(name, QLatin1String(IndexFileName));
        return;
    }
    // A first change has no older files to compare with, so it is checked and finished apart from
    // the other two kinds.
    if (j->kind == journal::Kind::Creation) {
        const QString why = creationMismatch(*j);
        if (!why.isEmpty()) throw damageError(foreignMessage(name, why));
        if (!complete) return;
        installCreated();
        removeFile(name, QLatin1String(ListFileName));
        return;
    }
    QByteArray images[2];
    QString why = rangesMismatch(*j, images);
    // Tells on which side of its rename a compaction stopped: while czTBU.dat exists, VDBU.dat
    // must still be the old pair file; afterwards it must be the new one.
    const bool newPairsWaiting = fileExists(QLatin1String(CompactTempName));
    if (why.isEmpty() && j->kind == journal::Kind::Change) {
        // commit syncs the added pairs before it writes the journal, so a journal that was written
        // whole implies that they are all there. With 256 bytes before and one pair added, 384 are
        // expected.
        const qint64 whole = wholePairBytes();
        if (whole != j->pairBytesAfter) {
            why = QStringLiteral("VDBU.dat holds %1 bytes of word pairs, the change expects %2")
                      .arg(whole)
                      .arg(j->pairBytesAfter);
        } else if (j->pairBytesAfter > j->pairBytesBefore) {
            // The size alone could also fit another pair file, so the added records themselves are
            // compared by checksum.
            RecordFile pairs(QLatin1String(PairFileName), PairRecordSize);
            pairs.openReadOnly();
            const qint64 len = j->pairBytesAfter - j->pairBytesBefore;
            QByteArray added(len, '\0');
            if (pairs.readUpTo(j->pairBytesBefore, added.data(), len) != len ||
                journal::crc32(added.constData(), len) != j->pairCrc)
                why = QStringLiteral("VDBU.dat does not end with the word pairs it added");
        }
    } else if (why.isEmpty()) {
        if (newPairsWaiting) {
            RecordFile fresh(QLatin1String(CompactTempName), PairRecordSize);
            fresh.openReadOnly();
            if (fresh.byteSize() != j->pairBytesAfter ||
                crcOfFile(fresh, j->pairBytesAfter) != j->pairCrc)
                why = QStringLiteral("czTBU.dat is not the pair file it wrote");
            else
                why = oldPairsMismatch(*j, images[journal::IndexFileId]);
        } else {
            RecordFile now(QLatin1String(PairFileName), PairRecordSize);
            if (!fileExists(now.path())) {
                why = QStringLiteral("VDBU.dat is missing");
            } else {
                now.openReadOnly();
                if (now.byteSize() != j->pairBytesAfter ||
                    crcOfFile(now, j->pairBytesAfter) != j->pairCrc)
                    why = QStringLiteral("VDBU.dat is not the pair file it wrote");
            }
        }
    }
    if (!why.isEmpty()) throw damageError(foreignMessage(name, why));
    if (!complete) return;

    // The pair file goes first, with its new name synced, and the index that refers to it follows.
    // After a stop in between, the journal is still there and czTBU.dat is gone, so the next run
    // takes the other branch above and goes on with the index.
    if (j->kind == journal::Kind::Compaction && newPairsWaiting) {
        replaceFile(QLatin1String(CompactTempName), QLatin1String(PairFileName));
        syncWorkingDirectory(QLatin1String(PairFileName));
    }
    apply(j->ranges);
    // Last, after apply has synced the files: the journal is needed until then to repeat the
    // change. A journal without ranges uses file number 1, the index, as the name for messages.
    removeFile(name, nameOf(j->ranges.isEmpty() ? 1 : j->ranges.first().file));
}

// The switch file of earlier versions: installed only when it is the compacted form of the
// index beside it, with the pair file it belongs to.
void finishOldSwitch(bool complete = true) {
    const QString name = QLatin1String(journal::OldSwitchName);
    // Throws in every case, so the checks below go on only when the condition before them did not
    // hold.
    const auto refuse = [&](const QString& why) {
        throw damageError(
            QStringLiteral("%1 in %2 is a new index left by a compaction that was stopped, but "
                           "it does not belong to the files VDNX.dat and VDBU.dat beside it (%3); "
                           "they may have been put back from a backup. Nothing was replaced. If "
                           "these are the files you want to keep, delete %1 and czTBU.dat, then "
                           "start the program again.")
                .arg(name, workingDirectory(), why));
    };
    QByteArray fresh;
    {
        RecordFile f(name, IndexRecordSize);
        f.openReadOnly();
        if (f.byteSize() != IndexFileBytes)
            refuse(QStringLiteral("it holds %1 bytes, an index %2")
                       .arg(f.byteSize())
                       .arg(IndexFileBytes));
        fresh = f.readAll(IndexFileBytes);
    }
    if (!fileExists(QLatin1String(IndexFileName))) refuse(QStringLiteral("VDNX.dat is missing"));
    const QByteArray old = readFixed(journal::IndexFileId);
    const bool pairsWaiting = fileExists(QLatin1String(CompactTempName));
    // With czTBU.dat gone the rename has already happened, and VDBU.dat is taken to be the new
    // pair file. The third argument keeps the name VDBU.dat for the temporary too.
    RecordFile newPairs(QLatin1String(pairsWaiting ? CompactTempName : PairFileName),
                        PairRecordSize, QLatin1String(PairFileName));
    if (!fileExists(newPairs.path())) refuse(QStringLiteral("VDBU.dat is missing"));
    newPairs.openReadOnly();
    RecordFile oldPairs(QLatin1String(PairFileName), PairRecordSize);
    if (pairsWaiting && fileExists(oldPairs.path())) oldPairs.openReadOnly();
    // A compaction numbers the pairs from 0 through all slots in order. If slot 1 has two pairs,
    // the first entry of slot 2 must be 2. At the end `next` is the total, which the size of the
    // new pair file must match exactly.
    int32_t next = 0;
    for (int slot = 1; slot <= IndexBlocks; ++slot) {
        if (numberAt(old, slot, 0) != numberAt(fresh, slot, 0))
            refuse(QStringLiteral("the pair counts of list slot %1 differ").arg(slot));
        const int32_t m = indexfile::pairsIn(indexfile::countOf(numberAt(old, slot, 0)));
        if (m > MaxPairs) refuse(QStringLiteral("list slot %1 has no sound count").arg(slot));
        for (int k = 1; k <= m; ++k, ++next) {
            if (numberAt(fresh, slot, k) != next)
                refuse(
                    QStringLiteral("word pair %1 of list slot %2 is not where a compaction puts it")
                        .arg(k)
                        .arg(slot));
            // After the rename there is no old pair file left to compare with; the numbering and
            // the size are what can still be checked.
            if (!pairsWaiting) continue;
            // The same pair in both files: its text and its word (unused bytes aside).
            QByteArray a(PairRecordSize, '\0'), b(PairRecordSize, '\0');
            const int32_t r = numberAt(old, slot, k);
            if (!oldPairs.isOpen() || r < 0 ||
                oldPairs.readUpTo(qint64(r) * PairRecordSize, a.data(), PairRecordSize) !=
                    PairRecordSize ||
                newPairs.readUpTo(qint64(next) * PairRecordSize, b.data(), PairRecordSize) !=
                    PairRecordSize)
                refuse(QStringLiteral("word pair %1 of list slot %2 is missing").arg(k).arg(slot));
            // Byte 0 is the text's length, cut to 25 here so that the comparison stays inside the
            // field. The word fills bytes 28 to 127, 25 numbers of 4 bytes. What follows the text
            // up to byte 27 is not compared.
            const int len = std::min<int>(uint8_t(a[0]), NativeTextMax);
            if (a[0] != b[0] || a.mid(1, len) != b.mid(1, len) || a.mid(28) != b.mid(28))
                refuse(QStringLiteral("word pair %1 of list slot %2 differs").arg(k).arg(slot));
        }
    }
    if (newPairs.byteSize() != qint64(next) * PairRecordSize)
        refuse(QStringLiteral("the pair file does not hold the %1 pairs of the index").arg(next));
    // Both files are closed before the renames below replace them.
    newPairs.close();
    oldPairs.close();
    if (!complete) return;
    // The pair file before the index: after a stop between the two renames, the switch file is
    // still there and czTBU.dat is not, a state that the checks above accept, so the next run
    // finishes the index.
    if (pairsWaiting) replaceFile(QLatin1String(CompactTempName), QLatin1String(PairFileName));
    replaceFile(name, QLatin1String(IndexFileName));
    syncWorkingDirectory(QLatin1String(IndexFileName));
}

}  // namespace

// Brings the store to a state with no change under way. Every name is looked up first, so that the
// usual case, with nothing left over, returns without writing. A refusal by finishOldSwitch or
// replayJournal leaves by exception, before any leftover is removed.
void RecoverStore() {
    const QString journalName = QLatin1String(journal::Name);
    const bool pending = fileExists(journalName);
    const bool oldSwitch = fileExists(QLatin1String(journal::OldSwitchName));
    const bool newPairs = fileExists(QLatin1String(CompactTempName));
    const bool newIndex = fileExists(QLatin1String(indexfile::TempName));
    const bool newList = fileExists(QLatin1String(detail::ListTempName));
    const bool firstPairs = fileExists(QLatin1String(detail::PairTempName));
    if (!pending && !oldSwitch && !newPairs && !newIndex && !newList && !firstPairs) return;
    // Once damage has been reported nothing is written, recovery included.
    if (damage::latched()) return;
    if (oldSwitch) finishOldSwitch();
    if (pending) replayJournal();
    // What is left was never decided: a compaction's new pair file, a new index or list
    // file that had not been renamed into place.
    if (!fileExists(journalName) && !fileExists(QLatin1String(journal::OldSwitchName)))
        removeFile(QLatin1String(CompactTempName), QLatin1String(PairFileName));
    // By now a first change with a whole journal has had its temporaries renamed into place. Those
    // of one whose journal was missing or unreadable are removed here, which leaves the directory
    // as it was before that change.
    removeFile(QLatin1String(indexfile::TempName), QLatin1String(IndexFileName));
    removeFile(QLatin1String(detail::ListTempName), QLatin1String(ListFileName));
    removeFile(QLatin1String(detail::PairTempName), QLatin1String(PairFileName));
}

// Counts only the two files that decide a change. Temporaries alone do not matter to a reader,
// since RecoverStore drops them without altering a data file.
bool recoveryPending() {
    return fileExists(QLatin1String(journal::Name)) ||
           fileExists(QLatin1String(journal::OldSwitchName));
}

// Runs the same checks as RecoverStore, in the same order, but with `complete` false, so nothing
// is written. The scope keeps a damage error raised on the way from latching; its text is returned
// instead, and an empty text means that no check refused.
QString pendingChangeProblem() {
    damage::InspectionScope quiet;
    try {
        if (fileExists(QLatin1String(journal::OldSwitchName))) finishOldSwitch(false);
        if (fileExists(QLatin1String(journal::Name))) replayJournal(false);
    } catch (const StoreError& e) {
        return e.text();
    }
    return QString();
}

QStringList storeFileNames() {
    QStringList names;
    // Two of these constants may stand for the same file name, so a name already in the list is
    // skipped.
    for (const char* n : {ListFileName, IndexFileName, PairFileName, journal::Name,
                          journal::OldSwitchName, indexfile::SwitchName, indexfile::TempName,
                          CompactTempName, detail::ListTempName, detail::PairTempName})
        if (!names.contains(QLatin1String(n))) names << QLatin1String(n);
    return names;
}

Transaction::Transaction() = default;

// Checks the text before it is encoded and staged, so an unstorable name is refused here and
// commit never sees it. Nothing reaches the disk before commit.
void Transaction::writeListRecord(int n, const ListNameRecord& record) {
    refuseUnstorableText(record.name, ListNameMax, QLatin1String(ListFileName), n);
    writeListBytes(n, encodeListRecord(record));
}

void Transaction::writeListBytes(int n, const QByteArray& bytes) {
    if (n < 0 || n >= ListRecordCount || bytes.size() != ListRecordSize)
        throw StoreError(QStringLiteral("%1: there is no record %2; records run from 0 to %3.")
                             .arg(QLatin1String(ListFileName))
                             .arg(n)
                             .arg(ListRecordCount - 1));
    // Keyed by byte offset (record 2 at 72), which keeps the staged records in file order as
    // stagedRanges needs them. Staging the same record again replaces the earlier bytes.
    list_[qint64(n) * ListRecordSize] = bytes;
}

void Transaction::writeIndexRecord(int slot, int k, int32_t value) {
    writeIndexNumber(indexfile::recordOf(slot, k), value);
}

void Transaction::writeIndexNumber(qint64 recordNo, int32_t value) {
    if (recordNo < 0 || recordNo >= IndexRecordCount)
        throw StoreError(QStringLiteral("%1: there is no record %2; records run from 0 to %3.")
                             .arg(QLatin1String(IndexFileName))
                             .arg(recordNo)
                             .arg(IndexRecordCount - 1));
    index_[recordNo * IndexRecordSize] = indexfile::encodeNumber(value);
}

int32_t Transaction::appendPair(const WordPairRecord& record) {
    // The end of the whole records is read once, at the first append, and kept; commit refuses if
    // the file no longer ends there. With 300 bytes in VDBU.dat the base is 256, so the first pair
    // gets number 2 and the second (256 + 128) / 128 = 3.
    if (pairBase_ < 0) pairBase_ = wholePairBytes();
    const qint64 n = (pairBase_ + appended_.size()) / PairRecordSize;
    if (n >= std::numeric_limits<int32_t>::max())
        throw recordError(QLatin1String(PairFileName), n, QStringLiteral("the file is full."));
    refuseUnstorableText(record.nativeText, NativeTextMax, QLatin1String(PairFileName), n);
    appended_ += encodePairRecord(record);
    // The number for the index entry that is to refer to this pair; the record exists in the file
    // only after commit.
    return int32_t(n);
}

bool Transaction::isEmpty() const {
    return list_.isEmpty() && index_.isEmpty() && appended_.isEmpty();
}

namespace {

// The staged records of one file as ranges of neighbouring bytes, each with what the file
// holds there now; ranges that change nothing are left out.
QList<Range> stagedRanges(uint32_t file, const QMap<qint64, QByteArray>& staged, uint32_t& crc) {
    // With nothing staged the file is not read, so it need not exist, and `crc` keeps the caller's
    // value. Otherwise `crc` becomes the checksum of the file as it is before the change, the one
    // rangesMismatch compares with.
    QList<Range> ranges;
    if (staged.isEmpty()) return ranges;
    const QByteArray now = readFixed(file);
    crc = journal::crc32(now.constData(), now.size());
    for (auto it = staged.begin(); it != staged.end(); ++it) {
        // Relies on the map's ascending order. A count at offset 0 and entry 1 at offset 4 become
        // one range of 8 bytes.
        if (!ranges.isEmpty() && ranges.last().offset + ranges.last().after.size() == it.key())
            ranges.last().after += it.value();
        else
            ranges << Range{file, it.key(), {}, it.value()};
    }
    QList<Range> changing;
    for (Range& r : ranges) {
        r.before = now.mid(r.offset, r.after.size());
        if (r.before != r.after) changing << r;
    }
    // Changes that all lie in one sector (a list's count and its new last entry, mostly)
    // become one span, with the bytes between as they are: the disk writes it whole or
    // not at all, so it needs no journal.
    if (changing.size() > 1) {
        const qint64 from = changing.first().offset;
        const qint64 to = changing.last().offset + changing.last().after.size();
        // `to` is the first byte behind the last change, hence to - 1. Slot 2's count at byte 400
        // and its entry 5 at 420 give a span from 400 to 424, all in sector 0. With entry 99 at
        // 796 the end falls in sector 1, and the ranges stay separate and go through the journal.
        if (from / SectorBytes == (to - 1) / SectorBytes) {
            Range span{file, from, now.mid(from, to - from), now.mid(from, to - from)};
            for (const Range& r : changing)
                span.after.replace(r.offset - from, r.after.size(), r.after);
            return {span};
        }
    }
    return changing;
}

}  // namespace

namespace {

// The steps after the journal is durable. The journal holds the whole change: a step that
// fails is finished by recovery there and then, or else by the next opening, and said so.
template <typename Steps>
void finishDecided(Steps steps) {
    // Returns normally if the steps succeed, or if they fail but RecoverStore then completes the
    // change. The journal's presence decides: its removal is the last step, so while it exists the
    // change is unfinished and the first error is passed on with a sentence added.
    try {
        steps();
    } catch (const StoreError& e) {
        try {
            RecoverStore();
        } catch (const StoreError&) {
        }
        if (fileExists(QLatin1String(journal::Name)))
            throw StoreError(e.text() +
                             QStringLiteral(" The change will be completed when the lists are "
                                            "opened again."));
    }
}

}  // namespace

void Transaction::createStore() {
    // The full contents of both fixed-size files are built in memory, the defaults with the staged
    // records laid over them, so the journal needs sizes and checksums but no ranges.
    QByteArray images[2] = {defaultListFileBytes(), QByteArray(IndexFileBytes, '\0')};
    for (auto it = list_.begin(); it != list_.end(); ++it)
        images[0].replace(it.key(), it.value().size(), it.value());
    for (auto it = index_.begin(); it != index_.end(); ++it)
        images[1].replace(it.key(), it.value().size(), it.value());
    Journal j;
    j.kind = journal::Kind::Creation;
    j.pairBytesAfter = appended_.size();
    j.pairCrc = journal::crc32(appended_.constData(), appended_.size());
    for (int f = 0; f < 2; ++f)
        j.fileCrc[f] = journal::crc32(images[f].constData(), images[f].size());

    const QString shown = QLatin1String(ListFileName);
    // Until the journal is durable nothing has happened: the temporaries go again.
    try {
        for (const Created& c : CreatedFiles) {
            const bool pairs = std::strcmp(c.name, PairFileName) == 0;
            const QByteArray& bytes =
                pairs ? appended_ : images[std::strcmp(c.name, ListFileName) == 0 ? 0 : 1];
            // Without pairs no VDBU.dat is made; creationMismatch accepts its absence when the
            // journal gives it a size of 0.
            if (pairs && bytes.isEmpty()) continue;
            RecordFile f(QLatin1String(c.temp), 1, QLatin1String(c.name));
            f.setPurpose(QStringLiteral("created"));
            f.create();
            f.writeAll(bytes);
            f.sync();
        }
        // The temporaries and their names must be durable before the journal exists, since a whole
        // journal promises that they are there. The second sync does the same for the journal's
        // own name.
        syncWorkingDirectory(shown);
        journal::write(j, shown);
        syncWorkingDirectory(shown);
    } catch (const StoreError&) {
        // The journal goes first: if it stayed behind while its temporaries were removed, the next
        // recovery would find files missing and refuse.
        for (const char* name :
             {journal::Name, detail::PairTempName, indexfile::TempName, detail::ListTempName}) {
            try {
                removeFile(QLatin1String(name), shown);
            } catch (const StoreError&) {
            }
        }
        throw;
    }
    finishDecided([&] {
        installCreated();
        removeFile(QLatin1String(journal::Name), shown);
    });
}

// Writes everything staged as one change, in numbered steps. An error thrown before the journal is
// durable comes with an attempt to take the new pairs back; after that point the change is carried
// forward instead, by finishDecided.
void Transaction::commit() {
    damage::refuseIfLatched();
    if (isEmpty()) return;
    // Before any file is read: an older journal has to be finished first, because the new one
    // would take its name and because the before-images below must come from the finished files.
    RecoverStore();
    // The first change of a directory without data files creates all of them as one
    // change: a stop or a full disk leaves either all of it or no data file.
    if (!list_.isEmpty() && !fileExists(QLatin1String(ListFileName)) &&
        !fileExists(QLatin1String(IndexFileName)) && !fileExists(QLatin1String(PairFileName))) {
        createStore();
        return;
    }
    if (!list_.isEmpty() && !fileExists(QLatin1String(ListFileName)))
        detail::createFileWhole(QLatin1String(ListFileName), QLatin1String(detail::ListTempName),
                                defaultListFileBytes());
    if (!index_.isEmpty() && !fileExists(QLatin1String(IndexFileName)))
        detail::createFileWhole(QLatin1String(IndexFileName), QLatin1String(indexfile::TempName),
                                QByteArray(IndexFileBytes, '\0'));
    uint32_t fileCrc[2] = {0, 0};
    const QList<Range> ranges = stagedRanges(journal::ListFileId, list_, fileCrc[0]) +
                                stagedRanges(journal::IndexFileId, index_, fileCrc[1]);

    // 1. The new pairs, beyond every record an entry refers to, durable before any entry
    // can refer to them.
    qint64 pairBytes = pairBase_ >= 0 ? pairBase_ : wholePairBytes();
    RecordFile pairs(QLatin1String(PairFileName), PairRecordSize);
    qint64 size = 0;
    // Until the journal is durable the change has not happened: the pairs go again.
    const auto undoAppend = [&] {
        try {
            if (pairs.isOpen()) pairs.truncate(size);
        } catch (const StoreError&) {
        }
    };
    bool created = false;
    if (!appended_.isEmpty()) {
        created = !fileExists(pairs.path());
        if (created)
            pairs.create();
        else
            pairs.open();
        size = pairs.byteSize();
        // The numbers given out by appendPair are already in the staged entries. If the file has
        // grown or shrunk since, they would refer to the wrong records, so the change is refused
        // before a byte is written.
        if (size - size % PairRecordSize != pairBase_)
            throw StoreError(QStringLiteral("VDBU.dat in %1 changed while word pairs were being "
                                            "added to it. Nothing was written.")
                                 .arg(workingDirectory()));
        try {
            // Starts at the end of the whole records, so a record cut short at the end of the file
            // is overwritten and the new ones stay aligned to 128 bytes.
            pairs.writeBytes(pairBase_, appended_.constData(), appended_.size());
            pairs.sync();
            // A new file's name, too, before any entry can refer to it.
            if (created) syncWorkingDirectory(pairs.fileName());
        } catch (const StoreError&) {
            undoAppend();
            throw;
        }
    }
    // Either no records were staged or they hold what the files hold already; the appended pairs,
    // if there are any, are durable by now.
    if (ranges.isEmpty()) return;

    // 2. One range inside one sector is written by the disk whole or not at all.
    const Range& first = ranges.first();
    // The last byte decides, not the end: 4 bytes at offset 508 end at byte 511 and stay in sector
    // 0, while 8 bytes there reach byte 515 and need the journal.
    if (ranges.size() == 1 &&
        first.offset / SectorBytes == (first.offset + first.after.size() - 1) / SectorBytes) {
        RecordFile f(nameOf(first.file), 1);
        try {
            f.open();
            f.writeBytes(first.offset, first.after.constData(), first.after.size());
        } catch (const StoreError&) {
            // A write cut short may have changed part of the range: put it back.
            try {
                if (f.isOpen())
                    f.writeBytes(first.offset, first.before.constData(), first.before.size());
            } catch (const StoreError&) {
            }
            // After the range has been put back, so that no entry refers to a pair that is being
            // cut off.
            undoAppend();
            throw;
        }
        // Written whole: a failing sync leaves the change in place, and says so.
        f.sync();
        return;
    }

    // 3. The journal, durable by contents and name before anything it covers is written.
    Journal j;
    j.kind = journal::Kind::Change;
    // Sizes in whole records, as replayJournal measures them; a partial record at the old end
    // counts in neither.
    j.pairBytesBefore = pairBytes;
    j.pairBytesAfter = pairBytes + appended_.size();
    j.pairCrc = journal::crc32(appended_.constData(), appended_.size());
    j.fileCrc[0] = fileCrc[0];
    j.fileCrc[1] = fileCrc[1];
    j.ranges = ranges;
    const QString shown = nameOf(first.file);
    try {
        journal::write(j, shown);
        syncWorkingDirectory(shown);
    } catch (const StoreError&) {
        // The journal is removed before the pairs are cut off, since replayJournal would refuse a
        // journal whose pairs are missing.
        try {
            removeFile(QLatin1String(journal::Name), shown);
        } catch (const StoreError&) {
        }
        undoAppend();
        throw;
    }
    // 4. In place, then the journal goes; its deletion is made durable by the next write.
    finishDecided([&] {
        // apply syncs every file it has written before it returns, so the journal is removed only
        // when the change no longer depends on it.
        apply(ranges);
        removeFile(QLatin1String(journal::Name), shown);
    });
}

}  // namespace store
