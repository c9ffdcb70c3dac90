// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three data files written out byte by byte, apart from the program's own encoder, so
// that a test holds the program to the layout the stored files have: numbers are 32 bits,
// low byte first; a WordPairRecord is 128 bytes, a VDLX.dat record 36, and VDNX.dat is
// 100 index blocks of 100 four-byte records (record 0 of a block: the pair count).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QtEndian>

namespace datafiles {

inline void PutLE32(QByteArray& b, qint64 at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline qint32 GetLE32(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}

// A WordPairRecord: the text length, the text, zeros up to byte 27, then the 25 GlyphCodes
// from byte 28, BlankGlyph (150) in the places after `codes`.
inline QByteArray PairRecordBytes(const QByteArray& text, const QList<int>& codes) {
    QByteArray b(128, '\0');
    b[0] = char(text.size());
    for (int i = 0; i < text.size(); ++i) b[1 + i] = text[i];
    for (int place = 0; place < 25; ++place)
        PutLE32(b, 28 + 4 * place, quint32(place < codes.size() ? codes[place] : 150));
    return b;
}

// A VDLX.dat record: the name length, the name in Windows-1252, zeros up to byte 31, the
// number.
inline QByteArray ListRecordBytes(const QByteArray& name, quint32 number) {
    QByteArray b(36, '\0');
    b[0] = char(name.size());
    for (int i = 0; i < name.size(); ++i) b[1 + i] = name[i];
    PutLE32(b, 32, number);
    return b;
}

// Where record k of the index block of `slot` lies in VDNX.dat (k = 0: the pair count).
inline qint64 IndexOffset(int slot, int k) {
    return 4 * (qint64(slot - 1) * 100 + k);
}

inline void PutIndexRecord(QByteArray& index, int slot, int k, quint32 v) {
    PutLE32(index, IndexOffset(slot, k), v);
}

inline qint32 IndexEntryAt(const QByteArray& index, int slot, int k) {
    return GetLE32(index, IndexOffset(slot, k));
}

// VDNX.dat with the given lists: slot -> its index entries (the count is their number),
// every other record 0.
inline QByteArray IndexFileBytes(const QMap<int, QList<int>>& lists) {
    QByteArray b(40000, '\0');
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        PutIndexRecord(b, it.key(), 0, quint32(it.value().size()));
        for (int k = 1; k <= it.value().size(); ++k)
            PutIndexRecord(b, it.key(), k, quint32(it.value()[k - 1]));
    }
    return b;
}

}  // namespace datafiles
