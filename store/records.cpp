// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/records.h"

#include "store/cp1252.h"
#include "store/storeerror.h"

#include <QtEndian>

#include <algorithm>

namespace store {
namespace {

// Byte places inside the records.
constexpr int ListNumberAt = 32;
// A pair record has its length byte at 0, the text from 1 and the glyph codes from 28, four bytes
// each, so the code at place 2 lies at 28 + 8 = 36.
constexpr int GlyphWordAt = 28;

// The byte order is fixed here whatever the machine uses, so the files read the same everywhere.
// The place is not checked; the record must reach at least to at + 4.
void putInt32(QByteArray& bytes, int at, int32_t value) {
    qToLittleEndian<qint32>(value, bytes.data() + at);
}

int32_t getInt32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

// Length byte at 0, then the text; the rest of the field stays zero.
void putText(QByteArray& bytes, const QString& text, int fieldSize) {
    // The text is cut to the field before it is encoded, so a long one loses its end without an
    // error; callers that want a refusal must test it earlier.
    const QByteArray encoded = toCp1252(text.left(fieldSize));
    bytes[0] = char(encoded.size());
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + 1);
}

QString getText(const QByteArray& bytes, int fieldSize, const QString& fileName, qint64 recordNo,
                const char* what) {
    // The cast matters where char is signed: a byte of 200 would read as -56 and pass the test
    // below.
    const int length = static_cast<unsigned char>(bytes[0]);
    if (length > fieldSize)
        throw damagedRecord(fileName, recordNo,
                            QStringLiteral("the %1 is said to be %2 characters long, but its field "
                                           "holds at most %3.")
                                .arg(QLatin1String(what))
                                .arg(length)
                                .arg(fieldSize));
    return fromCp1252(bytes.mid(1, length));
}

// Has to run before a decoder touches the bytes, since the reads after it use fixed places without
// testing the size.
void checkSize(const QByteArray& bytes, int size, const QString& fileName, qint64 recordNo) {
    if (bytes.size() != size)
        throw damagedRecord(
            fileName, recordNo,
            QStringLiteral("only %1 of its %2 bytes are there.").arg(bytes.size()).arg(size));
}

}  // namespace

GlyphWord blankGlyphWord() {
    GlyphWord word;
    word.fill(BlankGlyph);
    return word;
}

QByteArray defaultListFileBytes() {
    QByteArray bytes;
    bytes.reserve(ListRecordCount * ListRecordSize);
    for (int n = 0; n < ListRecordCount; ++n) {
        // Record 0 becomes the header with a count of 1, record 1 the one list in slot 1, and the
        // rest stay fillers with -1, beyond the count.
        ListNameRecord r{QStringLiteral("empty"), -1};
        if (n == 0) r = {QStringLiteral("ici mNTAL"), 1};
        if (n == 1) r = {QStringLiteral("First list"), 1};
        bytes += encodeListRecord(r);
    }
    return bytes;
}

QByteArray encodeListRecord(const ListNameRecord& r) {
    QByteArray bytes(ListRecordSize, '\0');
    putText(bytes, r.name, ListNameMax);
    putInt32(bytes, ListNumberAt, r.number);
    return bytes;
}

ListNameRecord decodeListRecordUnchecked(const QByteArray& bytes, const QString& fileName,
                                         qint64 recordNo) {
    checkSize(bytes, ListRecordSize, fileName, recordNo);
    ListNameRecord r;
    // A length byte that is too large is cut to the field and not refused, so 255 gives
    // ListNameMax characters. Adding 0 makes the byte an int, because std::min needs both
    // arguments to have one type.
    const int length = std::min(static_cast<unsigned char>(bytes[0]) + 0, ListNameMax);
    r.name = fromCp1252(bytes.mid(1, length));
    r.number = getInt32(bytes, ListNumberAt);
    return r;
}

ListNameRecord decodeListRecord(const QByteArray& bytes, const QString& fileName, qint64 recordNo) {
    checkSize(bytes, ListRecordSize, fileName, recordNo);
    ListNameRecord r;
    r.name = getText(bytes, ListNameMax, fileName, recordNo, "list name");
    r.number = getInt32(bytes, ListNumberAt);
    return r;
}

QByteArray encodePairRecord(const WordPairRecord& r) {
    QByteArray bytes(PairRecordSize, '\0');
    putText(bytes, r.nativeText, NativeTextMax);
    for (int place = 0; place < GlyphWordPlaces; ++place)
        putInt32(bytes, GlyphWordAt + 4 * place, r.word[place]);
    return bytes;
}

// Takes a bare pointer, so the caller must make sure that PairRecordSize bytes are there. It gives
// the first problem found, the text length before the glyph codes; an empty result means none.
QString pairRecordProblem(const char* bytes) {
    const int length = static_cast<unsigned char>(bytes[0]);
    if (length > NativeTextMax)
        return QStringLiteral(
                   "the native text is said to be %1 characters long, but its field "
                   "holds at most %2.")
            .arg(length)
            .arg(NativeTextMax);
    for (int place = 0; place < GlyphWordPlaces; ++place) {
        const int32_t code = qFromLittleEndian<qint32>(bytes + GlyphWordAt + 4 * place);
        if (code < 0 || code > MaxGlyphCode)
            return QStringLiteral(
                       "letter %1 of the Russian word has the glyph number %2, but "
                       "glyph numbers run from 0 to %3.")
                .arg(place + 1)
                .arg(code)
                .arg(MaxGlyphCode);
    }
    return QString();
}

WordPairRecord decodePairRecord(const QByteArray& bytes, const QString& fileName, qint64 recordNo) {
    checkSize(bytes, PairRecordSize, fileName, recordNo);
    const QString problem = pairRecordProblem(bytes.constData());
    if (!problem.isEmpty()) throw damagedRecord(fileName, recordNo, problem);
    WordPairRecord r;
    // The length byte can be used directly because pairRecordProblem has already held it to the
    // field size.
    r.nativeText = fromCp1252(bytes.mid(1, static_cast<unsigned char>(bytes[0])));
    for (int place = 0; place < GlyphWordPlaces; ++place)
        r.word[place] = getInt32(bytes, GlyphWordAt + 4 * place);
    return r;
}

}  // namespace store

namespace store {

void refuseUnstorableText(const QString& text, int fieldSize, const QString& fileName,
                          qint64 recordNo) {
    // Tests only the part that putText keeps; characters beyond the field are dropped and cause no
    // refusal.
    const QString kept = text.left(fieldSize);
    // Goes by UTF-16 units, so a character outside the basic plane comes as two halves. A half
    // cannot be shown alone, so the message prints a question mark for it.
    for (QChar c : kept)
        if (!cp1252CanEncode(QString(c)))
            throw recordError(fileName, recordNo,
                              QStringLiteral("the text \"%1\" holds the character \"%2\", which "
                                             "cannot be stored; only Western European letters "
                                             "can. Nothing was written.")
                                  .arg(kept, c.isSurrogate() ? QStringLiteral("?") : QString(c)));
}

}  // namespace store
