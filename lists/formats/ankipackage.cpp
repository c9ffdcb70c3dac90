// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats/shared.h"

#include "lists/cyrillic.h"
#include "lists/formats/archive.h"
#include "lists/formats/shared.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <memory>

namespace lists::formats {
namespace {

// Limits far above any deck of words, so that a hostile package is refused before it
// costs much: a collection of 256 MB holds some hundred thousand notes.
constexpr qint64 MaxCollectionBytes = 256 * 1024 * 1024;
// The meta entry is read only for its version number, so a few kilobytes are plenty.
constexpr qint64 MaxMetaBytes = 4096;
// It applies to the note types and to the decks separately, each of them one JSON text in the col
// table.
constexpr qint64 MaxJsonBytes = 16 * 1024 * 1024;
// This limit and the one on cards are compared with count(*) before any row is loaded, and passing
// either refuses the whole package. The limit for one note only turns that note into a bad line.
constexpr qint64 MaxNotes = 200000;
constexpr qint64 MaxCards = 2000000;
constexpr qint64 MaxNoteBytes = 1024 * 1024;
// SQLite's steps for reading a collection: some seconds' worth, far above what reading the
// largest collection this reads takes, so that a hostile one cannot keep it busy for ever.
constexpr int ProgressSteps = 10000;
constexpr int MaxProgressCalls = 500000;  // 5 000 million steps

// SQLite calls this after every ProgressSteps steps. A nonzero return interrupts the running
// query, whose sqlite3_step then fails, so step() throws SqlError. The counter stays above the
// limit afterwards, and that is how readAnkiPackage tells a query that ran too long from a damaged
// collection.
int stopWhenTooLong(void* calls) {
    return ++*static_cast<int*>(calls) > MaxProgressCalls ? 1 : 0;
}

// It stands between the fields of a note in notes.flds, and between the levels of a deck name in
// the notetypes schema. The writer joins front and back with it and also builds its duplicate key
// from it.
const QChar FieldSeparator(0x1f);

// ---- SQLite -------------------------------------------------------------------------------

struct DbCloser {
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so every
    // Stmt must be gone before its Db is. The statements here live in readContents or in the
    // writer's try block, both of which end before the Db does.
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StmtFinalizer {
    // The result code can be dropped: sqlite3_finalize only repeats the error of the last step,
    // which step() or done() has already thrown.
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Anki declares its name columns with a collation of its own; reading needs one by that
// name, and Unicode-blind case folding is enough to read.
int unicase(void*, int la, const void* a, int lb, const void* b) {
    // SQLite hands over lengths in bytes and does not end the strings with a NUL, so the length
    // has to go into the conversion.
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), la);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lb);
    return sa.compare(sb, Qt::CaseInsensitive);
}

// Thrown by prepare, step and SqlWriter, and caught in readAnkiPackage and writeAnkiPackage, which
// turn it into a message. It holds a copy of the text, because SQLite's own message buffer is
// overwritten by later calls on the connection.
struct SqlError {
    QString what;
};

// The statement comes back owned, so an exception thrown later still finalizes it.
Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    // On failure SQLite leaves the statement null, and finalizing null does nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        throw SqlError{QString::fromUtf8(sqlite3_errmsg(db))};
    }
    return Stmt(s);
}

// True while there is a row to read, false at the end. Every other code, an interrupt by the
// progress handler included, becomes a SqlError, so a loop over step() cannot mistake a broken
// read for the end of the table.
bool step(sqlite3* db, sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqlError{QString::fromUtf8(sqlite3_errmsg(db))};
}

QString text(sqlite3_stmt* s, int col) {
    // sqlite3_column_text comes before sqlite3_column_bytes: the first call may convert the value
    // to UTF-8, and the second then gives the length of the converted text. An SQL NULL becomes a
    // null QString.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, col)) : QString();
}

// The columns of a table; empty when there is no such table.
QStringList columnsOf(sqlite3* db, const QString& table) {
    // Only a table: a view of the same name could make any query of it endless.
    Stmt kind = prepare(db, "SELECT type FROM sqlite_master WHERE name = ?");
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(kind.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // No row means that nothing has this name. Both cases give the empty list that lacking()
    // reports as a missing table and readContents takes as the sign of the older schema.
    if (!step(db, kind.get()) || text(kind.get(), 0) != QLatin1String("table")) return {};
    const QByteArray sql = "PRAGMA table_info(" + name + ")";
    Stmt s = prepare(db, sql.constData());
    QStringList names;
    while (step(db, s.get())) names << text(s.get(), 1);
    return names;
}

// What a table lacks of what is read from it, said as a problem; empty when nothing.
QString lacking(sqlite3* db, const QString& file, const QString& table, const QStringList& wanted) {
    const QStringList have = columnsOf(db, table);
    if (have.isEmpty())
        return QStringLiteral(
                   "its collection %1 has no table \"%2\": it is not an Anki "
                   "collection, or a damaged one")
            .arg(file, table);
    // SQLite's column names ignore case, so the comparison does too. The first missing column is
    // enough for the message.
    for (const QString& w : wanted)
        if (!have.contains(w, Qt::CaseInsensitive))
            return QStringLiteral(
                       "the table \"%1\" of its collection %2 has no column \"%3\": "
                       "it is not an Anki collection, or a damaged one")
                .arg(table, file, w);
    return QString();
}

// ---- Fields ---------------------------------------------------------------------------------

struct Cleaned {
    // What is left to show, with runs of blanks collapsed. It is empty for a field that held only
    // sounds or pictures.
    QString text;
    // These count references in the field, so readAnkiPackage can tell the user what was dropped.
    // The two flags below are set once for a field, however many tags or cloze deletions it has.
    int sounds = 0, pictures = 0;
    bool html = false, cloze = false;
};

// A field as the words it shows: [sound:...] references and pictures go, a cloze
// deletion {{c1::word::hint}} becomes its word, the HTML becomes text.
Cleaned cleanField(const QString& field) {
    static const QRegularExpression sound(QStringLiteral("\\[sound:[^\\]]*\\]"));
    static const QRegularExpression picture(QStringLiteral("<\\s*img\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The word is matched lazily and the hint is optional, so both {{c1::дом}} and
    // {{c2::дом::house}} give дом.
    static const QRegularExpression cloze(QStringLiteral("\\{\\{c\\d+::(.*?)(::[^}]*)?\\}\\}"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    Cleaned c;
    // Most fields are a word or two: nothing to look for.
    if (!std::any_of(field.begin(), field.end(), [](QChar ch) {
            // Each of the patterns above needs a '<', '[' or '{' to match, and an HTML entity
            // needs an '&'. A field with none of the four can skip them all and only has its
            // blanks tidied.
            return ch == QLatin1Char('<') || ch == QLatin1Char('&') || ch == QLatin1Char('[') ||
                   ch == QLatin1Char('{');
        })) {
        c.text = field.simplified();
        return c;
    }
    QString f = field;
    // Sounds and pictures go before the test for tags. For "[sound:a.mp3]<img src=b.png>дом" one
    // sound and one picture are counted, "дом" is left, and html stays false, so a picture is not
    // reported a second time as formatting.
    c.sounds = int(f.count(sound));
    if (c.sounds) f.replace(sound, QString());
    c.pictures = int(f.count(picture));
    if (c.pictures) f.replace(picture, QString());
    if (f.contains(cloze)) {
        c.cloze = true;
        f.replace(cloze, QStringLiteral("\\1"));
    }
    c.html = f.contains(tag);
    // An '&' without any tag also goes through htmlToText, for entities such as &amp;, but leaves
    // html false: no formatting was lost.
    c.text = c.html || f.contains(QLatin1Char('&')) ? htmlToText(f) : f.simplified();
    return c;
}

// The fields are in their ord order, so an index into them is also an index into the split fields
// of a note of this type. The choice of the Russian field depends on that.
struct NoteType {
    QString name;
    QStringList fields;
};

// ---- The package's parts ----------------------------------------------------------------------

struct Collection {
    QString file;  // its entry's name
    // The plain SQLite image, already decompressed and checked to begin with SQLite's header.
    QByteArray bytes;
};

// The varint of field 1 of the package's meta message (its version); 0 when unreadable.
int metaVersion(const QByteArray& meta) {
    // 0x08 is the protobuf tag of field 1 with a varint value. A message that begins with anything
    // else gives 0, which findCollection refuses as an unknown version.
    if (meta.size() < 2 || meta[0] != 0x08) return 0;
    int v = 0, shift = 0;
    // Each byte gives seven bits, lowest first, and a clear high bit ends the number: 08 03 is 3,
    // and 08 96 01 is 0x16 + (1 << 7) = 150. Stopping at shift 28 allows four bytes at most, so
    // the value always fits an int; a longer varint gives 0.
    for (int i = 1; i < meta.size() && shift < 28; ++i, shift += 7) {
        v |= (uchar(meta[i]) & 0x7f) << shift;
        if (!(uchar(meta[i]) & 0x80)) return v;
    }
    return 0;
}

// Picks the collection, unpacks it if needed and checks its header. It returns nullopt with
// `error` set on every failure, so the caller has only to pass the text on. When there is a meta
// entry it alone decides, and the other collections in the archive are not tried.
std::optional<Collection> findCollection(const ZipArchive& zip, QString& error) {
    QString file;
    bool packed = false;
    if (zip.contains(QStringLiteral("meta"))) {
        const std::optional<QByteArray> meta =
            zip.read(QStringLiteral("meta"), MaxMetaBytes, error);
        if (!meta) return std::nullopt;
        switch (metaVersion(*meta)) {
            case 1:
                file = QStringLiteral("collection.anki2");
                break;
            case 2:
                file = QStringLiteral("collection.anki21");
                break;
            case 3:
                // Only this collection is compressed with zstd; the other two are plain SQLite
                // files inside the zip.
                file = QStringLiteral("collection.anki21b");
                packed = true;
                break;
            default:
                error = QStringLiteral(
                    "is a package of a newer Anki than this program reads "
                    "(its meta entry names a version it does not know); "
                    "export it from Anki with \"Support older Anki "
                    "versions\" ticked");
                return std::nullopt;
        }
    } else {
        // Packages before the meta entry: the newest collection they hold. (A current
        // package's collection.anki2 is only a placeholder telling old versions to update.)
        for (const char* name : {"collection.anki21b", "collection.anki21", "collection.anki2"})
            if (zip.contains(QLatin1String(name))) {
                file = QLatin1String(name);
                break;
            }
        // Of the three names only collection.anki21b ends in 'b'. An empty name, when none was
        // found, leaves this false.
        packed = file.endsWith(QLatin1Char('b'));
    }
    // The name can be empty only without a meta entry, since each version accepted above sets one.
    // With a meta entry the failure is that the collection it names is absent.
    if (file.isEmpty() || !zip.contains(file)) {
        error = file.isEmpty()
                    ? QStringLiteral(
                          "holds no Anki collection (collection.anki2, "
                          "collection.anki21 or collection.anki21b): it is not an "
                          "Anki package")
                    : QStringLiteral("lacks %1, the collection its meta entry names").arg(file);
        return std::nullopt;
    }
    // The packed entry may take a quarter of the limit, 64 MB, and unzstd then holds the unpacked
    // bytes to the full 256 MB. Both limits are needed, as a small zstd stream can expand
    // enormously.
    std::optional<QByteArray> bytes =
        zip.read(file, packed ? MaxCollectionBytes / 4 : MaxCollectionBytes, error);
    if (!bytes) return std::nullopt;
    if (packed) {
        QString why;
        bytes = unzstd(*bytes, MaxCollectionBytes, why);
        if (!bytes) {
            error = QStringLiteral("its collection %1 %2").arg(file, why);
            return std::nullopt;
        }
    }
    // The header is 16 bytes with its closing NUL, so the length is given explicitly; without it
    // the NUL would not be compared.
    if (!bytes->startsWith(QByteArray("SQLite format 3\0", 16))) {
        error = QStringLiteral("its collection %1 is not an SQLite database").arg(file);
        return std::nullopt;
    }
    return Collection{file, *bytes};
}

// The notes of the collection with their note type and deck, and the note types and
// decks by id, from whichever schema the collection has.
struct Note {
    qint64 noteType;
    qint64 deck;
    QStringList fields;  // empty when the note is too large to read
    qint64 bytes = 0;
    // Counted even when there are too many fields to keep, so that the message can give the
    // number. It stays 0 for a note over the size limit, whose text is never fetched.
    int fieldCount = 0;
};
// Filled by readContents and the same for both schemas, so nothing after it needs to know which
// one the collection had. If reading fails it may be half filled, and the caller then drops it.
struct Contents {
    QHash<qint64, NoteType> noteTypes;
    QHash<qint64, QString> decks;  // "A::B"
    QList<Note> notes;
};

// Returns an empty string on success, otherwise the reason for the refusal; SQLite's own failures
// are thrown as SqlError. Tables and columns are checked before they are queried, so a foreign
// database gets a message about what it lacks instead of a bare SQL error.
QString readContents(sqlite3* db, const QString& file, Contents& c) {
    for (const auto& [table, cols] :
         {std::pair{QStringLiteral("notes"), QStringList{"id", "mid", "flds"}},
          std::pair{QStringLiteral("cards"), QStringList{"nid", "did", "ord", "odid"}}}) {
        const QString why = lacking(db, file, table, cols);
        if (!why.isEmpty()) return why;
    }
    // The newer schema has tables for note types, their fields and the decks. The older one keeps
    // them as JSON in the single row of col. Notes and cards are read the same way from both.
    const bool current = !columnsOf(db, QStringLiteral("notetypes")).isEmpty();
    if (current) {
        for (const auto& [table, cols] :
             {std::pair{QStringLiteral("notetypes"), QStringList{"id", "name"}},
              std::pair{QStringLiteral("fields"), QStringList{"ntid", "ord", "name"}},
              std::pair{QStringLiteral("decks"), QStringList{"id", "name"}}}) {
            const QString why = lacking(db, file, table, cols);
            if (!why.isEmpty()) return why;
        }
        Stmt s = prepare(db, "SELECT id, name FROM notetypes");
        while (step(db, s.get()))
            c.noteTypes[sqlite3_column_int64(s.get(), 0)].name = text(s.get(), 1);
        // This needs the note types loaded first: a field whose type is unknown is passed over,
        // and fields beyond MaxFields are too. Sorting by ord puts the names in the same order as
        // the values in flds.
        s = prepare(db, "SELECT ntid, name FROM fields ORDER BY ntid, ord");
        while (step(db, s.get())) {
            auto it = c.noteTypes.find(sqlite3_column_int64(s.get(), 0));
            if (it != c.noteTypes.end() && it->fields.size() < MaxFields)
                it->fields << text(s.get(), 1);
        }
        // Here the levels of a deck name are parted by 0x1f, in the older schema by "::".
        // Replacing the one by the other gives both the same form, which the choice of a list's
        // name later relies on.
        s = prepare(db, "SELECT id, name FROM decks");
        while (step(db, s.get()))
            c.decks.insert(sqlite3_column_int64(s.get(), 0),
                           text(s.get(), 1).replace(FieldSeparator, QStringLiteral("::")));
    } else {
        const QString why = lacking(db, file, QStringLiteral("col"), {"models", "decks"});
        if (!why.isEmpty()) return why;
        // The lengths come first in the row, so they can be checked before the JSON texts are
        // converted and parsed.
        Stmt s = prepare(db, "SELECT length(models), length(decks), models, decks FROM col");
        if (!step(db, s.get()))
            return QStringLiteral("the table \"col\" of its collection %1 is empty").arg(file);
        if (sqlite3_column_int64(s.get(), 0) > MaxJsonBytes ||
            sqlite3_column_int64(s.get(), 1) > MaxJsonBytes)
            return QStringLiteral(
                       "the note types or decks of its collection %1 take more than "
                       "%2; no deck of words has so many")
                .arg(file, sizeInWords(MaxJsonBytes));
        QJsonParseError perr;
        const QJsonDocument models = QJsonDocument::fromJson(text(s.get(), 2).toUtf8(), &perr);
        if (!models.isObject())
            return QStringLiteral(
                       "the note types of its collection %1 are not readable JSON "
                       "(%2)")
                .arg(file, perr.errorString());
        const QJsonDocument decks = QJsonDocument::fromJson(text(s.get(), 3).toUtf8(), &perr);
        if (!decks.isObject())
            return QStringLiteral("the decks of its collection %1 are not readable JSON (%2)")
                .arg(file, perr.errorString());
        const QJsonObject m = models.object();
        // The keys of the object are the note type ids written as strings; the decks below are
        // keyed in the same way.
        for (auto it = m.begin(); it != m.end(); ++it) {
            const QJsonObject type = it->toObject();
            NoteType t;
            t.name = type.value(QStringLiteral("name")).toString();
            QList<std::pair<int, QString>> fields;
            for (const QJsonValue f : type.value(QStringLiteral("flds")).toArray()) {
                if (fields.size() >= MaxFields) break;
                // A field without an ord takes its position in the array. The stable sort below
                // keeps the array's order for equal values, so fields listed as Back (1), Front
                // (0) end up as Front, Back.
                fields.append({f[QStringLiteral("ord")].toInt(int(fields.size())),
                               f[QStringLiteral("name")].toString()});
            }
            std::stable_sort(fields.begin(), fields.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& f : fields) t.fields << f.second;
            c.noteTypes.insert(it.key().toLongLong(), t);
        }
        const QJsonObject d = decks.object();
        for (auto it = d.begin(); it != d.end(); ++it)
            c.decks.insert(it.key().toLongLong(),
                           it->toObject().value(QStringLiteral("name")).toString());
    }

    Stmt count = prepare(db, "SELECT count(*) FROM notes");
    // count(*) gives exactly one row even for an empty table, and a failure throws, so the result
    // of step needs no check.
    step(db, count.get());
    const qint64 notes = sqlite3_column_int64(count.get(), 0);
    if (notes > MaxNotes)
        return QStringLiteral(
                   "holds %1 notes; a package is read up to %2 (a full store takes "
                   "9702 word pairs)")
            .arg(notes)
            .arg(MaxNotes);
    // The cards have their own limit because the pass below keeps an entry for every distinct nid,
    // whether or not a note with that id exists.
    Stmt cardCount = prepare(db, "SELECT count(*) FROM cards");
    step(db, cardCount.get());
    if (sqlite3_column_int64(cardCount.get(), 0) > MaxCards)
        return QStringLiteral("holds %1 cards; a package is read up to %2")
            .arg(sqlite3_column_int64(cardCount.get(), 0))
            .arg(MaxCards);
    // A note's deck is that of its first card (the deck it came from, for a card in a
    // filtered deck). One pass over the cards, whatever indexes the collection has.
    QHash<qint64, std::pair<qint64, qint64>> firstCard;  // note -> (ord, deck)
    // odid is nonzero only while a card sits in a filtered deck, and then names its home deck.
    // Suppose note 7 has a card with ord 1 in deck 5, and one with ord 0, did 9 and odid 3. The
    // second has the lower ord, so the note belongs to deck 3.
    Stmt cards =
        prepare(db, "SELECT nid, ord, CASE WHEN odid != 0 THEN odid ELSE did END FROM cards");
    while (step(db, cards.get())) {
        const qint64 note = sqlite3_column_int64(cards.get(), 0);
        const qint64 ord = sqlite3_column_int64(cards.get(), 1);
        auto it = firstCard.find(note);
        if (it == firstCard.end() || ord < it->first)
            firstCard.insert(note, {ord, sqlite3_column_int64(cards.get(), 2)});
    }
    // Anki makes note ids from the time of creation in milliseconds, so ordering by id gives the
    // order in which the notes were added. The numbers shown to the user count in this order.
    Stmt s = prepare(db, "SELECT id, mid, length(flds), flds FROM notes ORDER BY id");
    while (step(db, s.get())) {
        Note n;
        n.noteType = sqlite3_column_int64(s.get(), 1);
        // A note without cards gets deck 0. When no deck has that id, its list has an empty name,
        // which leaves the naming to the caller.
        n.deck = firstCard.value(sqlite3_column_int64(s.get(), 0), {0, 0}).second;
        n.bytes = sqlite3_column_int64(s.get(), 2);
        if (n.bytes <= MaxNoteBytes) {
            const QString flds = text(s.get(), 3);
            // There is one field more than there are separators, and empty fields count: "a",
            // 0x1f, "b", 0x1f makes three. Counting first avoids building a huge list only to
            // reject it.
            n.fieldCount = int(std::min<qsizetype>(flds.count(FieldSeparator), INT_MAX - 1)) + 1;
            if (n.fieldCount <= MaxFields) n.fields = flds.split(FieldSeparator);
        }
        // Notes that were not split are added as well. Leaving them out would shift the number of
        // every note after them.
        c.notes.append(n);
    }
    return QString();
}

QString plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

ReadResult readAnkiPackage(const QByteArray& content, const ReadOptions& options) {
    ReadResult result;
    auto refuse = [&](const QString& what) {
        result.problems.append({0, what});
        return result;
    };
    if (options.russianColumn > 0)
        return refuse(
            QStringLiteral("the fields of an Anki package have names: choose the "
                           "Russian one with --russian-field NAME, not by its column"));
    QString error;
    const std::optional<ZipArchive> zip = ZipArchive::open(content, error);
    if (!zip) return refuse(error);
    const std::optional<Collection> collection = findCollection(*zip, error);
    if (!collection) return refuse(error);

    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it must still be closed;
        // closing null does nothing.
        sqlite3_close(raw);
        return refuse(QStringLiteral("could not be read: SQLite cannot start"));
    }
    Db db(raw);
    // A collation belongs to the connection and not to the database, so it can be registered
    // before the collection is loaded.
    sqlite3_create_collation(raw, "unicase", SQLITE_UTF8, nullptr, unicase);
    // The collection is the user's file: its schema runs no functions, and a query of it
    // ends after a bounded number of steps.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The handler keeps the address of this counter, and nothing resets it between queries, so the
    // limit covers all the reading of the collection together.
    int progressCalls = 0;
    sqlite3_progress_handler(raw, ProgressSteps, stopWhenTooLong, &progressCalls);
    // The bytes are SQLite's to read, never to change.
    QByteArray bytes = collection->bytes;
    // SQLite works directly on this buffer and does not take ownership of it, so `bytes` must stay
    // as it is while statements run. Calling data() detaches it from collection->bytes, which
    // gives SQLite a buffer shared with nobody.
    if (sqlite3_deserialize(raw, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                            bytes.size(), bytes.size(), SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return refuse(QStringLiteral("its collection %1 cannot be opened: %2")
                          .arg(collection->file, QString::fromUtf8(sqlite3_errmsg(raw))));
    Contents c;
    try {
        const QString why = readContents(raw, collection->file, c);
        if (!why.isEmpty()) return refuse(why);
    } catch (const SqlError& e) {
        // An interrupted query arrives as an ordinary SqlError; only the counter shows that the
        // limit was the cause.
        if (progressCalls > MaxProgressCalls)
            return refuse(QStringLiteral("its collection %1 takes too long to read: it is not a "
                                         "collection Anki made")
                              .arg(collection->file));
        return refuse(QStringLiteral("its collection %1 is damaged (SQLite: %2)")
                          .arg(collection->file, e.what));
    }

    // The Russian field of each note type: the one named, or the one whose notes hold
    // Russian letters most often.
    QHash<qint64, QList<int>> cyrillicCounts;
    // This runs parallel to c.notes: every note gets an entry, an empty one if its fields were not
    // read, because the second pass looks both up by the same index.
    QList<QList<Cleaned>> fieldsOf;
    fieldsOf.reserve(c.notes.size());
    for (const Note& n : c.notes) {
        QList<Cleaned> fields;
        for (const QString& f : n.fields) fields.append(cleanField(f));
        QList<int>& counts = cyrillicCounts[n.noteType];
        // Notes of one type can differ in their number of fields, so the counts grow to the widest
        // note seen. A note counts once for a field, however many Cyrillic letters that field
        // holds.
        if (counts.size() < fields.size()) counts.resize(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            if (hasCyrillicLetter(fields[i].text)) ++counts[i];
        fieldsOf.append(fields);
    }
    QHash<qint64, int> russianOf;
    for (auto it = cyrillicCounts.begin(); it != cyrillicCounts.end(); ++it) {
        const NoteType type = c.noteTypes.value(it.key());
        int russian = -1;
        if (!options.russianField.isEmpty()) {
            // The name is escaped, so "Word (RU)" is searched for literally, and case does not
            // matter.
            russian = int(type.fields.indexOf(QRegularExpression(
                QStringLiteral("^%1$").arg(QRegularExpression::escape(options.russianField)),
                QRegularExpression::CaseInsensitiveOption)));
            // Only types the collection knows are reported here. Notes of an unknown type become
            // bad lines in the second pass.
            if (russian < 0 && c.noteTypes.contains(it.key()))
                result.problems.append(
                    {0, QStringLiteral("the note type \"%1\" has no field \"%2\" (its fields: %3)")
                            .arg(type.name, options.russianField,
                                 type.fields.join(QStringLiteral(", ")))});
        } else {
            // The comparison is strict, so the earlier field wins a tie, and a count of zero is
            // never chosen: {0, 12, 12} gives field 1, and {0, 0} gives none. A type without a
            // Russian field gets no entry in russianOf.
            for (int i = 0; i < it->size(); ++i)
                if ((*it)[i] > 0 && (russian < 0 || (*it)[i] > (*it)[russian])) russian = i;
        }
        if (russian >= 0) russianOf.insert(it.key(), russian);
    }

    // The lists in the order their first notes were added (an export's order of lists).
    QHash<qint64, int> listOfDeck;
    // These notes are gathered so that each type gives one message, placed at its first such note,
    // instead of one message for every note.
    QHash<qint64, int> leftOut;  // notes of a note type without Russian, by type
    QHash<qint64, int> firstLeftOut;
    int html = 0, sounds = 0, pictures = 0, clozes = 0;
    for (int i = 0; i < c.notes.size(); ++i) {
        const Note& n = c.notes[i];
        const int number = i + 1;
        // This check and the one on the number of fields must come before the test for an empty
        // note. Such notes have no fields stored, and all_of is true for an empty list, so they
        // would otherwise vanish without a message.
        if (n.bytes > MaxNoteBytes) {
            result.badLines.append(
                {number, QStringLiteral("the note is %1 long; a note is read up to %2")
                             .arg(sizeInWords(n.bytes), sizeInWords(MaxNoteBytes))});
            continue;
        }
        if (n.fieldCount > MaxFields) {
            result.badLines.append(
                {number, QStringLiteral("the note has %1 fields; a note is read up to %2")
                             .arg(n.fieldCount)
                             .arg(MaxFields)});
            continue;
        }
        if (!c.noteTypes.contains(n.noteType)) {
            result.badLines.append(
                {number, QStringLiteral("the note's note type (id %1) is not in the collection")
                             .arg(n.noteType)});
            continue;
        }
        const QList<Cleaned>& fields = fieldsOf[i];
        // The text is looked at after cleaning, so a note with nothing but sounds or pictures
        // counts as empty too. It is skipped before the totals, and its references are not
        // reported as dropped.
        if (std::all_of(fields.begin(), fields.end(),
                        [](const Cleaned& f) { return f.text.isEmpty(); }))
            continue;  // an empty note, like a blank line
        if (!russianOf.contains(n.noteType)) {
            // The test comes before the increment, because leftOut[...] creates the entry that
            // contains() looks for.
            if (!leftOut.contains(n.noteType)) firstLeftOut.insert(n.noteType, number);
            ++leftOut[n.noteType];
            continue;
        }
        const int russian = russianOf.value(n.noteType);
        bool dropped = false;
        // All the fields of the note are counted, also those that give no word. Sounds and
        // pictures are counted one by one, cloze markup by field and formatting by note.
        for (const Cleaned& f : fields) {
            sounds += f.sounds;
            pictures += f.pictures;
            dropped = dropped || f.html;
            if (f.cloze) ++clozes;
        }
        html += dropped ? 1 : 0;
        QString native;
        // With the fields "", "дом", "house", "a building" and Russian at index 1, the native word
        // is "house". If every other field is empty the pair is still added with an empty native
        // word.
        for (int k = 0; k < fields.size() && native.isEmpty(); ++k)
            if (k != russian) native = fields[k].text;
        if (!listOfDeck.contains(n.deck)) {
            listOfDeck.insert(n.deck, int(result.lists.size()));
            TextList l;
            l.line = number;
            // Only the last level names the list: "Languages::Finnish::Kitchen" becomes "Kitchen".
            // The lists are kept apart by deck id, so two decks ending in the same level stay two
            // lists.
            l.name = c.decks.value(n.deck).section(QStringLiteral("::"), -1).trimmed();
            result.lists.append(l);
        }
        // A note may have fewer fields than the index of its type's Russian field; its Russian
        // word is then empty.
        result.lists[listOfDeck.value(n.deck)].pairs.append(
            {number, native, russian < fields.size() ? fields[russian].text : QString()});
    }

    for (auto it = leftOut.begin(); it != leftOut.end(); ++it) {
        const NoteType& type = c.noteTypes[it.key()];
        const QString fields = type.fields.join(QStringLiteral(", "));
        // With three such notes, the first of them number 4, the message stands at 4 and says
        // "this and 2 more notes".
        result.badLines.append(
            {firstLeftOut.value(it.key()),
             *it == 1 ? QStringLiteral("this note of the note type \"%1\" holds no Russian "
                                       "letters in any field (%2) and is left out")
                            .arg(type.name, fields)
                      : QStringLiteral("this and %1 more notes of the note type \"%2\" hold no "
                                       "Russian letters in any field (%3) and are left out")
                            .arg(*it - 1)
                            .arg(type.name, fields)});
    }
    // If no type has a Russian side, one problem replaces the bad lines, since skipping those
    // would leave nothing to import. When a field asked for by name was not found, a problem has
    // already been added, and this is passed over.
    if (!c.notes.isEmpty() && russianOf.isEmpty() && result.problems.isEmpty()) {
        result.badLines.clear();
        result.problems.append({0, QStringLiteral("no field of its notes holds Russian "
                                                  "(Cyrillic) letters, so the package has no "
                                                  "Russian side")});
        return result;
    }

    for (auto it = russianOf.begin(); it != russianOf.end(); ++it) {
        const NoteType type = c.noteTypes.value(it.key());
        result.notes.append(
            {0, QStringLiteral("the notes of the note type \"%1\": the Russian word is the "
                               "field \"%2\", the native word the first other field that is "
                               "not empty")
                    .arg(type.name, type.fields.value(*it, QStringLiteral("%1").arg(*it + 1)))});
    }
    // The loop above runs in the order of a QHash, which can differ from one run to the next;
    // sorting makes the output repeatable. It comes before the notes on dropped content and media
    // are added, so those stay at the end.
    std::sort(result.notes.begin(), result.notes.end(),
              [](const Problem& a, const Problem& b) { return a.what < b.what; });
    QStringList drops;
    if (html)
        drops << QStringLiteral("the formatting (HTML) of %1").arg(plural(html, "note", "notes"));
    if (sounds) drops << plural(sounds, "sound reference", "sound references");
    if (pictures) drops << plural(pictures, "picture", "pictures");
    if (clozes)
        drops << QStringLiteral("the cloze markup of %1").arg(plural(clozes, "field", "fields"));
    if (!drops.isEmpty())
        result.notes.append(
            {0, QStringLiteral("dropped: %1").arg(drops.join(QStringLiteral(", ")))});
    // Every archive entry beyond these names is counted as a media file. "media" itself is only
    // the map of their names.
    const QStringList known = {
        QStringLiteral("collection.anki2"), QStringLiteral("collection.anki21"),
        QStringLiteral("collection.anki21b"), QStringLiteral("media"), QStringLiteral("meta")};
    const QStringList names = zip->names();
    const auto media = std::count_if(names.begin(), names.end(),
                                     [&](const QString& n) { return !known.contains(n); });
    if (media > 0)
        result.notes.append({0, QStringLiteral("its %1 not imported (VELDIM keeps words only)")
                                    .arg(plural(int(media), "media file is", "media files are"))});
    if (!c.notes.isEmpty())
        result.notes.append({0, QStringLiteral("a number after the file name counts the notes, "
                                               "in the order they were added")});
    return result;
}

// ---- Writing ----------------------------------------------------------------------------------

namespace {

// The characters Anki draws a GUID from.
const char GuidAlphabet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,-./:;<=>?@[]^_`{|}~";

// Takes the first 8 of the 20 bytes of the SHA-1, the first byte highest. GUIDs, ids and checksums
// all derive from it, so a change here would make later exports miss the notes and decks that
// earlier ones created.
quint64 hash64(const QByteArray& data) {
    const QByteArray h = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | uchar(h[i]);
    return v;
}

// Anki's checksum of a note's first field: the first 32 bits of its SHA-1, in hex.
qint64 fieldChecksum(const QString& text) {
    // The first byte of the hash is the highest, so the upper half of the value is its first four
    // bytes. The result can reach 2^32 - 1, more than an int holds.
    return qint64(hash64(text.toUtf8()) >> 32);
}

QString escapeHtml(const QString& t) {
    // Anki's fields are HTML, so a word such as "a<b" has to be stored as "a&lt;b" to be shown as
    // written.
    return t.toHtmlEscaped();
}

// Ids Anki keeps stable across exports: from a name, below JavaScript's 2^53.
qint64 stableId(const QString& what) {
    // The shift leaves 52 bits, and adding 1 makes the range 1 to 2^52, so an id is never 0.
    return qint64(hash64(("veldim-id\x1f" + what).toUtf8()) >> 12) + 1;
}

// The INSERT statements name no columns, so the order here must match their values. sfld is
// declared integer, but SQLite's affinity still stores a word there as text; only text that looks
// like a number is converted.
const char Schema[] = R"(
create table col (id integer primary key, crt integer not null, mod integer not null,
  scm integer not null, ver integer not null, dty integer not null, usn integer not null,
  ls integer not null, conf text not null, models text not null, decks text not null,
  dconf text not null, tags text not null);
create table notes (id integer primary key, guid text not null, mid integer not null,
  mod integer not null, usn integer not null, tags text not null, flds text not null,
  sfld integer not null, csum integer not null, flags integer not null, data text not null);
create table cards (id integer primary key, nid integer not null, did integer not null,
  ord integer not null, mod integer not null, usn integer not null, type integer not null,
  queue integer not null, due integer not null, ivl integer not null, factor integer not null,
  reps integer not null, lapses integer not null, left integer not null, odue integer not null,
  odid integer not null, flags integer not null, data text not null);
create table revlog (id integer primary key, cid integer not null, usn integer not null,
  ease integer not null, ivl integer not null, lastIvl integer not null,
  factor integer not null, time integer not null, type integer not null);
create table graves (usn integer not null, oid integer not null, type integer not null);
create index ix_notes_usn on notes (usn);
create index ix_cards_usn on cards (usn);
create index ix_revlog_usn on revlog (usn);
create index ix_cards_nid on cards (nid);
create index ix_cards_sched on cards (did, queue, due);
create index ix_revlog_cid on revlog (cid);
create index ix_notes_csum on notes (csum);
)";

// `conf` 1 refers to the options made by deckConfigJson, so that id must exist in dconf. A usn of
// -1 marks the deck as changed and not yet synced, the value the notes and cards get as well.
QJsonObject deckJson(qint64 id, const QString& name, qint64 mod) {
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"desc", ""},
                       {"mod", mod},
                       {"usn", -1},
                       {"dyn", 0},
                       {"conf", 1},
                       {"collapsed", false},
                       {"browserCollapsed", false},
                       {"extendNew", 0},
                       {"extendRev", 0},
                       {"newToday", QJsonArray{0, 0}},
                       {"revToday", QJsonArray{0, 0}},
                       {"lrnToday", QJsonArray{0, 0}},
                       {"timeToday", QJsonArray{0, 0}}};
}

// It has to be the same in four places: the note type's own id, its key in models, the mid of
// every note and curModel in the configuration.
constexpr qint64 BasicId = 1650000000001;  // the note type's id, the same in every export

QJsonObject basicJson(qint64 deck, qint64 mod) {
    auto field = [](const char* name, int ord) {
        return QJsonObject{{"name", name},    {"ord", ord}, {"sticky", false},      {"rtl", false},
                           {"font", "Arial"}, {"size", 20}, {"media", QJsonArray{}}};
    };
    // The one template, with ord 0, is why each note gets exactly one card, also with ord 0.
    const QJsonObject card{{"name", "Card 1"},
                           {"ord", 0},
                           {"qfmt", "{{Front}}"},
                           {"afmt", "{{FrontSide}}\n\n<hr id=answer>\n\n{{Back}}"},
                           {"bqfmt", ""},
                           {"bafmt", ""},
                           {"did", QJsonValue::Null}};
    // sortf 0 makes Front the sort field; for this reason the writer fills sfld from the native
    // word.
    return QJsonObject{
        {"id", BasicId},
        {"name", "Basic"},
        {"type", 0},
        {"mod", mod},
        {"usn", -1},
        {"sortf", 0},
        {"did", deck},
        {"tmpls", QJsonArray{card}},
        {"flds", QJsonArray{field("Front", 0), field("Back", 1)}},
        {"css",
         ".card {\n  font-family: arial;\n  font-size: 20px;\n  text-align: center;\n  "
         "color: black;\n  background-color: white;\n}\n"},
        {"latexPre",
         "\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n"
         "\\usepackage[utf8]{inputenc}\n\\usepackage{amssymb,amsmath}\n"
         "\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n\\begin{document}\n"},
        {"latexPost", "\\end{document}"},
        {"tags", QJsonArray{}},
        {"vers", QJsonArray{}},
        {"req", QJsonArray{QJsonArray{0, "any", QJsonArray{0}}}}};
}

QJsonObject deckConfigJson(qint64 mod) {
    return QJsonObject{{"id", 1},
                       {"name", "Default"},
                       {"mod", mod},
                       {"usn", 0},
                       {"maxTaken", 60},
                       {"autoplay", true},
                       {"timer", 0},
                       {"replayq", true},
                       {"dyn", false},
                       {"new", QJsonObject{{"bury", false},
                                           {"delays", QJsonArray{1, 10}},
                                           {"initialFactor", 2500},
                                           {"ints", QJsonArray{1, 4, 0}},
                                           {"order", 1},
                                           {"perDay", 20}}},
                       {"rev", QJsonObject{{"bury", false},
                                           {"ease4", 1.3},
                                           {"ivlFct", 1},
                                           {"maxIvl", 36500},
                                           {"perDay", 200},
                                           {"hardFactor", 1.2}}},
                       {"lapse", QJsonObject{{"delays", QJsonArray{10}},
                                             {"leechAction", 1},
                                             {"leechFails", 8},
                                             {"minInt", 1},
                                             {"mult", 0}}}};
}

// Borrows the connection, which the Db in writeAnkiPackage owns. Its failures are thrown as
// SqlError, so the sequence of inserts needs no check after each step.
struct SqlWriter {
    sqlite3* db;
    void exec(const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied and then freed before the throw.
            const QString what = QString::fromUtf8(msg ? msg : "unknown");
            sqlite3_free(msg);
            throw SqlError{what};
        }
    }
    void bind(sqlite3_stmt* s, int i, qint64 v) { sqlite3_bind_int64(s, i, v); }
    void bind(sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the UTF-8 buffer is gone when this
        // returns, long before the statement runs.
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void done(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) throw SqlError{QString::fromUtf8(sqlite3_errmsg(db))};
        // The reset makes the statement ready for the next row. It does not clear the bound
        // values, so the caller binds every parameter anew each time.
        sqlite3_reset(s);
    }
};

// Builds the zip in memory. It returns an empty array with `error` set on failure; an archive with
// entries is never empty, so the two cannot be confused.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries, QString& error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_t* zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &zerr) : nullptr;
    auto fail = [&](const QString& what) {
        error = what;
        zip_error_fini(&zerr);
        return QByteArray();
    };
    if (!zip) {
        // libzip takes over the source only when opening succeeds, so here it is still ours to
        // free.
        if (target) zip_source_free(target);
        return fail(QString::fromUtf8(zip_error_strerror(&zerr)));
    }
    // Closing or discarding the archive releases its hold on the source. This second reference
    // keeps the buffer alive to be read afterwards, and each path from here on has to free it
    // once.
    zip_source_keep(target);
    for (const auto& [name, data] : entries) {
        // The data is not copied but read when the archive is closed, so `entries` must live until
        // then.
        zip_source_t* s = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index =
            s ? zip_file_add(zip, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        // Fast deflate: a collection of words packs well at any level.
        if (index < 0 ||
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0) {
            // Once zip_file_add succeeds the archive owns the source. It is freed here only when
            // adding it failed, not when setting the compression did.
            if (s && index < 0) zip_source_free(s);
            // The message belongs to the archive, so it is copied before zip_discard frees it.
            const QString what = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            zip_source_free(target);
            return fail(what);
        }
    }
    // libzip compresses and writes the entries only now. If that fails the archive stays open and
    // has to be discarded.
    if (zip_close(zip) != 0) {
        const QString what = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(target);
        return fail(what);
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
        // A short read would give a truncated package, so it is turned into the empty result that
        // is reported below.
        if (n != zip_int64_t(st.size)) out.clear();
    }
    zip_source_free(target);
    if (out.isEmpty()) return fail(QStringLiteral("the archive could not be made"));
    zip_error_fini(&zerr);
    return out;
}

}  // namespace

}  // namespace lists::formats

namespace lists {

using namespace formats;

// The number of the occurrence is part of the hashed text, so a repeated pair gets a GUID of its
// own, and the same pair and number give the same GUID in every export.
QString ankiGuid(const QString& native, const QString& russian, int occurrence) {
    quint64 v = hash64(
        QStringLiteral("veldim\x1f%1\x1f%2\x1f%3").arg(native, russian).arg(occurrence).toUtf8());
    // The size leaves out the closing NUL, which gives base 91. The digits come out lowest first
    // and are put in front: 100 is 1 * 91 + 9, so it becomes "bj". A 64-bit value needs ten
    // characters at most.
    const int base = int(sizeof GuidAlphabet - 1);
    QString guid;
    while (v > 0) {
        guid.prepend(QLatin1Char(GuidAlphabet[v % base]));
        v /= base;
    }
    return guid;
}

QByteArray writeAnkiPackage(const QList<ExportList>& lists, QString& error) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(raw);
        error = QStringLiteral("SQLite cannot start");
        return {};
    }
    Db db(raw);
    SqlWriter w{raw};
    // Both units are needed: ids and the collection's mod and scm are in milliseconds, while the
    // mod of notes, cards, decks and the note type is in seconds.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = nowMs / 1000;
    try {
        w.exec(Schema);
        // One transaction holds everything. If a step throws, the half-made database is simply
        // dropped with its connection, and the caller gets an empty result.
        w.exec("BEGIN");
        QJsonObject decks;
        // Deck 1 is there even though no card is put in it, because curDeck and activeDecks in the
        // configuration point to it.
        decks.insert(QStringLiteral("1"), deckJson(1, QStringLiteral("Default"), now));
        const qint64 parent = stableId(QStringLiteral("VELDIM"));
        decks.insert(QString::number(parent), deckJson(parent, QStringLiteral("VELDIM"), now));
        Stmt note = prepare(raw, "INSERT INTO notes VALUES (?,?,?,?,-1,'',?,?,?,0,'')");
        // Type and queue 0 make a new card, for which `due` is its place in the queue of new cards
        // and not a date.
        Stmt card =
            prepare(raw, "INSERT INTO cards VALUES (?,?,?,0,?,-1,0,0,?,0,0,0,0,0,0,0,0,'')");
        // It covers all the lists together, so a pair that stands in two lists gets occurrences 0
        // and 1 and makes two notes.
        QHash<QString, int> seen;  // how often a pair came before
        // The ids count up from the current time, one for each note, so sorting by id gives back
        // the order of writing. readContents reads notes in that order.
        qint64 id = nowMs;
        int due = 0;
        QSet<QString> deckNames;
        for (const ExportList& l : lists) {
            // Anki's deck names are unique: a second list of a name gets a number.
            QString deckName = QStringLiteral("VELDIM::") + l.name;
            // Names that differ only in case count as equal: the lists "Food" and "food" become
            // VELDIM::Food and VELDIM::food (2).
            for (int k = 2; deckNames.contains(deckName.toCaseFolded()); ++k)
                deckName = QStringLiteral("VELDIM::%1 (%2)").arg(l.name).arg(k);
            deckNames.insert(deckName.toCaseFolded());
            // The id comes from the final name, number included, so a later export with the same
            // names gets the same deck ids. Should two names hash to one id, the next free id is
            // taken.
            qint64 deck = stableId(deckName);
            while (decks.contains(QString::number(deck))) ++deck;
            decks.insert(QString::number(deck), deckJson(deck, deckName, now));
            for (const ExportPair& p : l.pairs) {
                const QString key = p.native + FieldSeparator + p.russian;
                const QString front = escapeHtml(p.native);
                ++id;
                w.bind(note.get(), 1, id);
                // seen[key] starts at 0 for a new key, and the increment comes after its use, so
                // the first note of a pair is occurrence 0.
                w.bind(note.get(), 2, ankiGuid(p.native, p.russian, seen[key]++));
                w.bind(note.get(), 3, BasicId);
                w.bind(note.get(), 4, now);
                w.bind(note.get(), 5, front + FieldSeparator + escapeHtml(p.russian));
                // The sort field and the checksum are made from the plain word, not from the
                // escaped HTML in flds.
                w.bind(note.get(), 6, p.native);
                w.bind(note.get(), 7, fieldChecksum(p.native));
                w.done(note.get());
                w.bind(card.get(), 1, id);
                // The card can take the id of its note, since cards and notes are separate tables
                // and each note has one card.
                w.bind(card.get(), 2, id);
                w.bind(card.get(), 3, deck);
                w.bind(card.get(), 4, now);
                w.bind(card.get(), 5, ++due);
                w.done(card.get());
            }
        }
        // `due` has counted every card by now, so the next free position is one higher; an export
        // without pairs gives 1.
        const QJsonObject conf{{"nextPos", due + 1},
                               {"estTimes", true},
                               {"activeDecks", QJsonArray{1}},
                               {"sortType", "noteFld"},
                               {"timeLim", 0},
                               {"sortBackwards", false},
                               {"addToCur", true},
                               {"curDeck", 1},
                               {"newSpread", 0},
                               {"dueCounts", true},
                               {"curModel", QString::number(BasicId)},
                               {"collapseTime", 1200}};
        const QJsonObject models{{QString::number(BasicId), basicJson(parent, now)}};
        const QJsonObject dconf{{"1", deckConfigJson(now)}};
        Stmt col = prepare(raw, "INSERT INTO col VALUES (1,?,?,?,11,0,0,0,?,?,?,?,'{}')");
        // Rounds down to midnight UTC: for 1700000000 the remainder is 80000, which gives
        // 1699920000.
        w.bind(col.get(), 1, now - now % 86400);
        w.bind(col.get(), 2, nowMs);
        w.bind(col.get(), 3, nowMs);
        auto json = [](const QJsonObject& o) {
            return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        };
        w.bind(col.get(), 4, json(conf));
        w.bind(col.get(), 5, json(models));
        w.bind(col.get(), 6, json(decks));
        w.bind(col.get(), 7, json(dconf));
        w.done(col.get());
        w.exec("COMMIT");
    } catch (const SqlError& e) {
        error = QStringLiteral("SQLite: %1").arg(e.what);
        return {};
    }
    sqlite3_int64 size = 0;
    // The image is taken after the COMMIT, so it holds the finished database. SQLite allocates it;
    // it is copied into a QByteArray and then released with sqlite3_free.
    unsigned char* image = sqlite3_serialize(raw, "main", &size, 0);
    if (!image) {
        error = QStringLiteral("SQLite could not write the collection");
        return {};
    }
    const QByteArray collection(reinterpret_cast<const char*>(image), qsizetype(size));
    sqlite3_free(image);
    // No media: the map is empty, as Anki expects it to be present.
    return zipOf({{QStringLiteral("collection.anki2"), collection},
                  {QStringLiteral("media"), QByteArrayLiteral("{}")}},
                 error);
}

}  // namespace lists
