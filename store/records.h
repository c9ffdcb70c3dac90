// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three record layouts of the data files and the types they carry.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace store {

constexpr int32_t BlankGlyph = 150;  // the all-white atlas cell; fills unused places
constexpr int GlyphWordPlaces = 25;
constexpr int MaxGlyphCode = 164;  // cells 0..164 lie inside the atlas
using GlyphWord = std::array<int32_t, GlyphWordPlaces>;
GlyphWord blankGlyphWord();

constexpr int ListRecordSize = 36;    // VDLX.dat
constexpr int ListRecordCount = 101;  // records 0..100
constexpr int ListNameMax = 30;
constexpr int LastSelectedRecord = 100;
constexpr int MaxLists = 98;

constexpr int IndexRecordSize = 4;       // VDNX.dat
constexpr int IndexRecordCount = 10000;  // 100 blocks of 100
constexpr int IndexBlocks = 100;
constexpr int MaxPairs = 99;

constexpr int PairRecordSize = 128;  // VDBU.dat
constexpr int NativeTextMax = 25;

inline const char* const ListFileName = "VDLX.dat";
inline const char* const IndexFileName = "VDNX.dat";
inline const char* const PairFileName = "VDBU.dat";
inline const char* const CompactTempName = "czTBU.dat";

struct ListNameRecord {
    QString name;        // at most 30 characters, Windows-1252
    int32_t number = 0;  // header: list count; list records: slot; record 100: position
    bool operator==(const ListNameRecord& o) const { return name == o.name && number == o.number; }
};

struct WordPairRecord {
    QString nativeText;  // at most 25 characters, Windows-1252, as typed (not trimmed)
    GlyphWord word = blankGlyphWord();
    bool operator==(const WordPairRecord& o) const {
        return nativeText == o.nativeText && word == o.word;
    }
};

// A new VDLX.dat: record 0 "ici mNTAL" with 1, record 1 "First list" in slot 1, records
// 2 to 100 "empty" with -1 (3 636 bytes).
QByteArray defaultListFileBytes();

// Encoding: little-endian, unused bytes written as zeros, text cut to its field.
// Decoding validates and throws StoreError (naming `fileName` and `recordNo`) on a
// length byte beyond its field or a GlyphCode outside 0..164.
QByteArray encodeListRecord(const ListNameRecord& r);
ListNameRecord decodeListRecord(const QByteArray& bytes, const QString& fileName, qint64 recordNo);
// For the records whose name nothing shows (the header's filler, the last-selected
// record): a length byte beyond the field is not damage; the name is cut to the field.
ListNameRecord decodeListRecordUnchecked(const QByteArray& bytes, const QString& fileName,
                                         qint64 recordNo);
QByteArray encodePairRecord(const WordPairRecord& r);
WordPairRecord decodePairRecord(const QByteArray& bytes, const QString& fileName, qint64 recordNo);
// What decodePairRecord would refuse in the 128 bytes at `bytes`, or an empty text: the
// check alone, for copying records as they are.
QString pairRecordProblem(const char* bytes);

// Throws StoreError (naming the file and the record) when the part of `text` that fits
// its field holds a character that Windows-1252 has no byte for, so that such text never
// reaches a file silently. The writing operations call it before they write.
void refuseUnstorableText(const QString& text, int fieldSize, const QString& fileName,
                          qint64 recordNo);

}  // namespace store
