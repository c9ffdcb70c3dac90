// SPDX-License-Identifier: GPL-3.0-or-later
// The four file formats, read from small files as other programs write them, and written
// as those programs read them.
#include "listfixtures.h"

#include "lists/cyrillic.h"
#include "lists/formats.h"
#include "lists/import.h"
#include "lists/listrules.h"

#include <QtTest>

using namespace lists;

namespace {

// The name is relative to tests/lists/data. listFixture ends the whole run if the file is missing,
// so callers need not check for an empty result.
QByteArray fixture(const char* name) {
    return listFixture(QLatin1String(name));
}

// A KVTML file of English (0) and Russian (1), one line a tag, so that line numbers are
// easy to tell: `entries` and `lessons` are inserted as given.
QByteArray kvtml(const QByteArray& entries, const QByteArray& lessons = QByteArray(),
                 const QByteArray& identifiers =
                     "<identifier id=\"0\"><locale>en</locale>"
                     "</identifier>\n<identifier id=\"1\"><locale>"
                     "ru</locale></identifier>\n") {
    return "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n<identifiers>\n" + identifiers +
           "</identifiers>\n<entries>\n" + entries + "</entries>\n<lessons>\n" + lessons +
           "</lessons>\n</kvtml>\n";
}

// An entry of one line.
QByteArray entry(int id, const char* native, const char* russian) {
    // The texts go in without XML escaping, so a caller must pass text that is valid inside an
    // element. Both are given to one arg() call, so that a percent sign and digit in the native
    // word is not taken for the place of the Russian one.
    return QStringLiteral(
               "<entry id=\"%1\"><translation id=\"0\"><text>%2</text></translation>"
               "<translation id=\"1\"><text>%3</text></translation></entry>\n")
        .arg(id)
        .arg(QString::fromUtf8(native), QString::fromUtf8(russian))
        .toUtf8();
}

// The lists of a plan by their names and pair counts.
QStringList sizes(const ImportPlan& plan) {
    // For lists too long to spell out with describe(): a list "Big 1" of 99 pairs gives "Big 1
    // (99)".
    QStringList out;
    for (const PlannedList& l : plan.lists)
        out << QStringLiteral("%1 (%2)").arg(l.name).arg(l.pairs.size());
    return out;
}

// `count` pairs, one a line, after "#list:NAME" (none for an empty name).
QByteArray tsvList(const QByteArray& name, int count) {
    // The header adds a line: tsvList("A", 2) is "#list:A", "Aw1" and "Aw2", three lines. The
    // native words carry the list's name and a running number, so a pair can be traced to its
    // place in the file; the Russian word is the same throughout.
    QByteArray out = name.isEmpty() ? QByteArray() : "#list:" + name + "\n";
    for (int k = 1; k <= count; ++k) out += name + "w" + QByteArray::number(k) + "\tслово\n";
    return out;
}

}  // namespace

// Most tables go through planImport(), which reads the content, applies the rules for names and
// words and returns lists, errors and notes. Its last argument is the number of lists the store
// has room for. Where the text as read matters, before it becomes glyphs, a test calls readFile()
// instead.
class TestFormats : public QObject {
    Q_OBJECT
private slots:
    // The format column is an int, cast from Format, so that the table needs no metatype for the
    // enum.
    void realFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("lists");
        QTest::newRow("Anki notes: html, entities, stress marks, a deck column")
            << "anki-notes.txt" << int(Format::Anki)
            << QStringList{QStringLiteral("Greetings: hello=привет; good morning=доброе утро; "
                                          "see you \"soon\"=до встречи!"),
                           QStringLiteral(
                               "Food: bread=хлеб; fish & chips=рыба с картошкой; tea (hot)=чай")};
        QTest::newRow("KWordQuiz: two lessons, languages named in the locale")
            << "kwordquiz.kvtml" << int(Format::Kvtml)
            << QStringList{QStringLiteral("Station: station=вокзал; ticket=билет"),
                           QStringLiteral("Hotel: hotel=гостиница; Where is the exit?=где выход?")};
        // Russian comes first in this file, and of the two other languages German is taken, being
        // the first that is not Russian. chosenNativeSide() reads the same file with other
        // choices.
        QTest::newRow("Parley: nested lessons, Russian first, three languages")
            << "parley.kvtml" << int(Format::Kvtml)
            << QStringList{QStringLiteral("Basic colours: rot=красный; blau=синий"),
                           QStringLiteral("Shades: dunkelgrün=тёмно-зелёный")};
        QTest::newRow("spreadsheet CSV: titles, quotes, commas, a line break, CRLF")
            << "spreadsheet.csv" << int(Format::Csv)
            << QStringList{QStringLiteral("spreadsheet: apple, green=зелёное яблоко; "
                                          "the \"red\" one=красный; water=вода; milk=молоко; "
                                          "Café=кафе")};
    }
    void realFiles() {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QStringList, lists);
        const QByteArray content = fixture(qPrintable(file));
        // The format is tested by itself; planImport() below is given the name and content and not
        // this result.
        QCOMPARE(int(guessFormat(file, content)), format);
        ImportOptions options;
        options.skipBad = true;  // the CSV has two bad lines, checked below
        // Without skipBad an error leaves the plan without lists, as refusedFiles() shows. With it
        // the good lines stay in the plan and the error is still reported.
        const ImportPlan plan = planImport(file, content, options, 98);
        // Compares as many lists as the row names; the branch for files without errors then checks
        // that there are no further ones.
        QCOMPARE(describe(plan).mid(0, lists.size()), lists);
        if (file.endsWith(QLatin1String(".csv"))) {
            // The quoted line break is the native word as written and cannot be stored; the
            // blanks round the unquoted " milk " are dropped. The titles are not a pair.
            QCOMPARE(plan.errors.size(), 1);
            QVERIFY2(plan.errors[0].startsWith(QStringLiteral("spreadsheet.csv:5: the native "
                                                              "word \"fruit juice\" holds a line "
                                                              "break")),
                     qPrintable(plan.errors[0]));
            // A title line taken by mistake would cost the user a word pair, so the import has to
            // tell that it left one out.
            QVERIFY(
                plan.notes.join(QLatin1Char('\n'))
                    .contains(QStringLiteral(
                        "spreadsheet.csv:1: \"English\" and \"Russian\" are taken as the titles")));
        } else {
            QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
            QCOMPARE(plan.lists.size(), lists.size());
        }
    }

    // A semicolon spreadsheet, a TSV with Russian first and comments, an Anki file of
    // Cards in Plain Text (no deck column): each read as its writer meant.
    void variants_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lists");
        // The separator inside quotes does not split the field. describe() also joins pairs with
        // "; ", so the expected text stands for two pairs, the second with the native word "dog;
        // big".
        QTest::newRow("semicolons") << QByteArray("cat;кошка\r\n\"dog; big\";собака\r\n") << "w.csv"
                                    << QStringList{QStringLiteral("w: cat=кошка; dog; big=собака")};
        // A spreadsheet pads the #list: line to the width of the table and quotes a name with a
        // comma. The empty cell after "Food" must not become part of the name, while the comma in
        // "Fruit, ripe" must.
        QTest::newRow("CSV saved again by a spreadsheet: #list: lines with their empty cells")
            << QByteArray("#list:Food,\r\nbread,хлеб\r\n\"#list:Fruit, ripe\",\r\napple,яблоко\r\n")
            << "w.csv"
            << QStringList{QStringLiteral("Food: bread=хлеб"),
                           QStringLiteral("Fruit, ripe: apple=яблоко")};
        // "# my words" is a comment while "#list:" opens a list. No header tells the sides, so the
        // Russian column is found by its letters.
        QTest::newRow("Russian in column 1, comments, two lists")
            << QByteArray("# my words\n#list:A\nкот\tcat\n\n#list:B\nпёс\tdog\n") << "w.tsv"
            << QStringList{QStringLiteral("A: cat=кот"), QStringLiteral("B: dog=пёс")};
        // With html false "<b>" is the word itself and not markup to strip. The file has no deck
        // column, so the list takes the name of the file.
        QTest::newRow("Anki cards, html false, no deck")
            << QByteArray("#separator:Semicolon\n#html:false\nI;я\n\"<b>\";б\n") << "cards.txt"
            << QStringList{QStringLiteral("cards: I=я; <b>=б")};
        // Three columns, two of them in Russian: the first Russian one gives the word, and the
        // native word comes from column 3, past the example sentence.
        QTest::newRow("Anki notes with a Russian example field before the native one")
            << QByteArray("#separator:tab\n#html:false\nкот\tэто кот\tcat\n") << "notes.txt"
            << QStringList{QStringLiteral("notes: cat=кот")};
        // Both titles are in Cyrillic letters, so this line cannot be told from a pair by one side
        // being Latin; it is known by the language names.
        QTest::newRow("titles in Russian")
            << QByteArray("Английский,Русский\r\ncat,кошка\r\n") << "w.csv"
            << QStringList{QStringLiteral("w: cat=кошка")};
        QTest::newRow("titles in Russian, Russian first")
            << QByteArray("Русский\tАнглийский\nкошка\tcat\n") << "w.tsv"
            << QStringList{QStringLiteral("w: cat=кошка")};
        // entry() writes the ids 0 and 1, so the 1 is changed to -1 to match the identifier. The
        // id is an ordinary one here, although -1 in ReadOptions::nativeIdentifier stands for no
        // choice.
        QTest::newRow("KVTML: a negative identifier id with locale ru")
            << kvtml(entry(0, "a", "б"), "<container><name>L</name><entry id=\"0\"/></container>\n",
                     "<identifier id=\"-1\"><locale>ru</locale></identifier>\n<identifier "
                     "id=\"0\"><locale>en</locale></identifier>\n")
                   .replace("translation id=\"1\"", "translation id=\"-1\"")
            << "w.kvtml" << QStringList{QStringLiteral("L: a=б")};
        // Left in place, the mark would become the first character of the native word "yes".
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBFyes\tда\n") << "w.txt"
                                               << QStringList{QStringLiteral("w: yes=да")};
    }
    void variants() {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        QFETCH(QStringList, lists);
        // Default options, so a single bad line would empty the plan.
        const ImportPlan plan = planImport(file, content, ImportOptions(), 98);
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
        QCOMPARE(describe(plan), lists);
    }

    // The native side of a file of three languages: the first that is not Russian, or the
    // one named by its identifier, its locale or (as KWordQuiz writes it) its name.
    void chosenNativeSide_data() {
        // An identifier of -1 and an empty locale both mean that the user chose nothing, which
        // leaves the first language that is not Russian.
        QTest::addColumn<int>("identifier");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::newRow("the first other") << -1 << QString() << "rot";
        QTest::newRow("--native 2") << 2 << QString() << "red";
        QTest::newRow("--native-locale en") << -1 << "en"
                                            << "red";
        QTest::newRow("--native-locale by the name") << -1 << "german"
                                                     << "rot";
    }
    void chosenNativeSide() {
        QFETCH(int, identifier);
        QFETCH(QString, locale);
        QFETCH(QString, first);
        ReadOptions options;
        options.nativeIdentifier = identifier;
        options.nativeLocale = locale;
        const ReadResult read = readFile(Format::Kvtml, fixture("parley.kvtml"), options);
        QVERIFY(read.problems.isEmpty());
        QCOMPARE(read.lists.first().pairs.first().native, first);
        // The choice of the native language must not move the Russian side, so this is the same
        // for each row.
        QCOMPARE(read.lists.first().pairs.first().russian, QStringLiteral("красный"));
    }

    // What is written reads back as the same lists, in the same order, in each format.
    void writtenFilesReadBack_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("tsv") << int(Format::Tsv);
        QTest::newRow("csv") << int(Format::Csv);
        QTest::newRow("kvtml") << int(Format::Kvtml);
    }
    void writtenFilesReadBack() {
        QFETCH(int, format);
        // Each text is a trap for one of the formats: the separator and quotes inside a word,
        // blanks at its ends, a list without pairs, and XML markup in a name and a word. The
        // blanks are the delicate part, because those round an unquoted cell are dropped on
        // reading (see rules_data).
        const QList<ExportList> lists = {
            {QStringLiteral("Ünïcode, \"quoted\""),
             {{QStringLiteral("a, b \"c\" "), QStringLiteral("да, нет!")},
              {QStringLiteral("  blanks"), QStringLiteral("по-русски")}}},
            {QStringLiteral("Empty list"), {}},
            {QStringLiteral("<xml> & co"), {{QStringLiteral("<&>"), QStringLiteral("и")}}},
        };
        QByteArray bytes;
        if (format == int(Format::Tsv)) bytes = writeTsv(lists);
        if (format == int(Format::Csv)) bytes = writeCsv(lists);
        if (format == int(Format::Kvtml))
            bytes = writeKvtml(lists, QStringLiteral("en"), QStringLiteral("t"));
        // The format is passed and not guessed, and readFile() is used because planImport() would
        // go on to rewrite names and words, which would hide a difference between what was written
        // and what was read.
        const ReadResult read = readFile(Format(format), bytes, ReadOptions());
        QVERIFY(read.problems.isEmpty());
        // Counts the empty list too: it has to survive although no pair follows its name.
        QCOMPARE(read.lists.size(), lists.size());
        for (int i = 0; i < lists.size(); ++i) {
            QCOMPARE(read.lists[i].name, lists[i].name);
            QCOMPARE(read.lists[i].pairs.size(), lists[i].pairs.size());
            for (int k = 0; k < lists[i].pairs.size(); ++k) {
                QCOMPARE(read.lists[i].pairs[k].native, lists[i].pairs[k].native);
                QCOMPARE(read.lists[i].pairs[k].russian, lists[i].pairs[k].russian);
            }
        }
        if (format == int(Format::Kvtml)) {
            // As KWordQuiz and Parley look for it: version 2.0, an identifier per language.
            QVERIFY(bytes.contains("<kvtml version=\"2.0\">"));
            QVERIFY(bytes.contains("<locale>ru</locale>"));
            // The name is derived by the writer, which was given just the locale "en".
            QVERIFY(bytes.contains("<name>English</name>"));
        }
        // The exact bytes: the field is quoted, its inner quotes are doubled, the blank at its end
        // is inside the quotes, and the line ends in CRLF.
        if (format == int(Format::Csv))
            QVERIFY(bytes.contains("\"a, b \"\"c\"\" \",\"да, нет!\"\r\n"));
    }

    // The rules every file's lists go through, with the note that tells each, and files as
    // KWordQuiz, Parley, spreadsheets and Anki write them.
    void rules_data() {
        // An empty note means that the notes are not checked, not that there are none.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");  // "--name X", "OLD=NEW", "store:NAME"
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("note");
        // Four lines give two pairs: the Title: line names the list in place of the file name, and
        // the Author: line is neither a pair nor an error.
        QTest::newRow("KDE CSV: tabs, Title: and Author: lines")
            << QByteArray(
                   "Title:\tRussian for travellers\nAuthor:\tPeter\nstation\tвокзал\n"
                   "ticket\tбилет\n")
            << "kde.csv" << QStringList()
            << QStringList{QStringLiteral("Russian for travellers: station=вокзал; ticket=билет")}
            << "kde.csv:1: \"Russian for travellers\" is taken as the name of the list";
        // The line holds a comma and a tab. The tab wins, although the file is called .csv, and
        // "apple, green" stays one word.
        QTest::newRow("CSV separated by tabs, a comma in a word")
            << QByteArray("apple, green\tяблоко\n") << "w.csv" << QStringList()
            << QStringList{QStringLiteral("w: apple, green=яблоко")}
            << "w.csv: the columns are separated by tabs";
        QTest::newRow("CSV separated by commas, a tab in no line")
            << QByteArray("a,б\nc,д\n") << "w.csv" << QStringList()
            << QStringList{QStringLiteral("w: a=б; c=д")} << QString();
        // Quotes decide whether blanks count: "  c" in quotes keeps its two, while the unquoted "
        // bread " is trimmed. In the expected text the separator's blank and those two make three
        // before the c.
        QTest::newRow("TSV: a spreadsheet's quoted cells, quotes doubled")
            << QByteArray(
                   "\"to say \"\"hello\"\"\"\tсказать\n\"a\"\t\"б\"\n\"  c\"\tв\n"
                   "   bread \tхлеб\n")
            << "w.tsv" << QStringList()
            << QStringList{QStringLiteral("w: to say \"hello\"=сказать; a=б;   c=в; "
                                          "bread=хлеб")}
            << QString();
        // The e and U+0301 become the single character é. The en dash stays in a native word,
        // whereas toGlyphWord() turns it into a hyphen in a Russian one.
        QTest::newRow("native words composed, trimmed, U+2010 as -, en dash kept")
            << QByteArray(
                   "  bread \tхлеб\ncafe\xCC\x81\tкафе\nself\xE2\x80\x90made\tсам\n"
                   "A\xE2\x80\x93Z\tот а до я\n")
            << "w.tsv" << QStringList()
            << QStringList{QStringLiteral("w: bread=хлеб; café=кафе; self-made=сам; A–Z=от а до я")}
            << QString();
        // Three words are changed but one line tells it: замок and удар lose a mark each, Москва
        // its capital.
        QTest::newRow("stress marks and capitals counted in one note")
            << QByteArray("lock\tзамо\xCC\x81к\nMoscow\tМосква\nstress\tуда\xCC\x81р\n") << "w.tsv"
            << QStringList()
            << QStringList{QStringLiteral("w: lock=замок; Moscow=москва; stress=удар")}
            << "w.tsv: 2 stress marks dropped, 1 capital made lower case";
        QTest::newRow("one stress mark, no capital")
            << QByteArray("lock\tзамо\xCC\x81к\n") << "w.tsv" << QStringList()
            << QStringList{QStringLiteral("w: lock=замок")} << "w.tsv: 1 stress mark dropped";
        // Entry 1 has one translation without a text and one with a blank, so both sides are
        // empty. It is passed over even though the lesson refers to it. An entry with one side
        // filled is an error, as refusedFiles_data shows.
        QTest::newRow("KVTML: empty grid rows skipped")
            << kvtml(entry(0, "a", "б") +
                         "<entry id=\"1\"><translation id=\"0\"/>"
                         "<translation id=\"1\"><text> </text></translation>"
                         "</entry>\n" +
                         entry(2, "c", "д"),
                     "<container><name>L</name>\n<entry id=\"0\"/><entry id=\"1\"/>"
                     "<entry id=\"2\"/></container>\n")
            << "w.kvtml" << QStringList() << QStringList{QStringLiteral("L: a=б; c=д")}
            << QString();
        // Both locales say English, so they cannot tell the sides apart and the letters have to:
        // identifier 1 holds "б". The note says which column was chosen, since this is a
        // conclusion and not something the file states.
        QTest::newRow("KVTML: KWordQuiz's Column 1 and Column 2, both en")
            << kvtml(entry(0, "a", "б"), QByteArray(),
                     "<identifier id=\"0\"><name>Column 1</name><locale>en</locale></identifier>\n"
                     "<identifier id=\"1\"><name>Column 2</name><locale>en</locale>"
                     "</identifier>\n")
            << "w.kvtml" << QStringList() << QStringList{QStringLiteral("w: a=б")}
            << "w.kvtml: the Russian words are those of identifier 1 (Column 2)";
        // Decimal and hex references are read, the latter with a small or capital X. An entity
        // with an unknown name stays as it was written, ampersand and semicolon included.
        QTest::newRow("Anki: HTML entities by name, decimal and hex")
            << QByteArray(
                   "#separator:tab\n#html:true\ncaf&eacute;\tкафе\nit&rsquo;s late\t"
                   "поздно\nStra&szlig;e\tулица\nn&#233;e &#xE9;t&#XE9;\tлето\n"
                   "&frac12; &bogus;\tполовина\n")
            << "notes.txt" << QStringList()
            << QStringList{QStringLiteral("notes: café=кафе; it’s late=поздно; Straße=улица; "
                                          "née été=лето; ½ &bogus;=половина")}
            << QString();
        // The sides are worked out for each note type, not for the whole file: Basic has Russian
        // in column 3, RuBasic in column 2. The columns are counted from 1 with the type's own
        // column included, and the type that differs is told in a note.
        QTest::newRow("Anki: two note types, one Russian first")
            << QByteArray(
                   "#separator:tab\n#html:false\n#notetype column:1\nBasic\tcat\tкошка\n"
                   "RuBasic\tсобака\tdog\nBasic\tfish\tрыба\n")
            << "notes.txt" << QStringList()
            << QStringList{QStringLiteral("notes: cat=кошка; dog=собака; fish=рыба")}
            << "notes.txt: notes of the type \"RuBasic\": the Russian words are taken from column "
               "2, the native words from column 3";
        // In "Example" column 3 is Russian as well, so the native word is looked for further on,
        // in column 4. The fourth field of the Basic notes is ignored.
        QTest::newRow("Anki: a note type with a Russian example after its Russian word")
            << QByteArray(
                   "#separator:tab\n#html:false\n#notetype column:1\nBasic\tcat\tкошка\tx\n"
                   "Example\tсобака\tэто собака\tdog\nBasic\tfish\tрыба\ty\n")
            << "notes.txt" << QStringList()
            << QStringList{QStringLiteral("notes: cat=кошка; dog=собака; fish=рыба")}
            << "notes.txt: notes of the type \"Example\": the Russian words are taken from "
               "column 2, the native words from column 4";
        // Four lines, two pairs: "привет, hello" with its sides put right equals the pair before
        // it. The note counts the cards left out.
        QTest::newRow("Anki: cards and their reverses, one pair each")
            << QByteArray(
                   "#separator:tab\n#html:false\nhello\tпривет\nпривет\thello\n"
                   "yes\tда\nда\tyes\n")
            << "cards.txt" << QStringList()
            << QStringList{QStringLiteral("cards: hello=привет; yes=да")}
            << "cards.txt: 2 card(s) are the reverse of another card";
        // Case follows the word: Щ in "Щи" gives "Shch", but Ч in "ЧАЙ" gives "CH" because the
        // letters after it are capitals too. ё becomes e, and the Latin word "Borscht" is left
        // alone.
        QTest::newRow("a list name in Cyrillic letters, transliterated")
            << QByteArray(
                   "#list:Глаголы\nto go\tидти\n#list:Щи и Borscht\nsoup\tсуп\n"
                   "#list:Хлеб и ЧАЙ, ёжик\ntea\tчай\n")
            << "w.tsv" << QStringList()
            << QStringList{QStringLiteral("Glagoly: to go=идти"),
                           QStringLiteral("Shchi i Borscht: soup=суп"),
                           QStringLiteral("Khleb i CHAY, ezhik: tea=чай")}
            << "w.tsv:1: the list name \"Глаголы\" is written \"Glagoly\" in Latin letters";
        // OLD is compared with the name as it stands in the file. Were the transliteration done
        // first, the list would already be "Glagoly" and "Глаголы" would match nothing.
        QTest::newRow("--name OLD=NEW renames one of many, before the transliteration")
            << QByteArray("#list:A\na\tб\n#list:Глаголы\nc\tд\n") << "w.tsv"
            << QStringList{QStringLiteral("Глаголы=Verbs")}
            << QStringList{QStringLiteral("A: a=б"), QStringLiteral("Verbs: c=д")} << QString();
        QTest::newRow("--name NAME for a file of one list")
            << QByteArray("#list:A\na\tб\n") << "w.tsv" << QStringList{QStringLiteral("--name X")}
            << QStringList{QStringLiteral("X: a=б")} << QString();
        QTest::newRow("a name twice in the file")
            << QByteArray("#list:A\na\tб\n#list:A\nc\tд\n#list:A\ne\tж\n") << "w.tsv"
            << QStringList()
            << QStringList{QStringLiteral("A: a=б"), QStringLiteral("A (2): c=д"),
                           QStringLiteral("A (3): e=ж")}
            << "w.tsv:3: a list \"A\" is there already; this one is named \"A (2)\"";
        // The suffixed name is checked against the store as well: "A" and "A (2)" are both taken,
        // so 3 is the first free number.
        QTest::newRow("a name the store has, and its (2)")
            << QByteArray("#list:A\na\tб\n") << "w.tsv"
            << QStringList{QStringLiteral("store:A"), QStringLiteral("store:A (2)")}
            << QStringList{QStringLiteral("A (3): a=б")} << QString();
        // A name may have 30 characters. " (2)" takes four of them, so 26 of the original are kept
        // and the result is 30 long again.
        QTest::newRow("a suffix shortens a name of 30 characters")
            << QByteArray("#list:" + QByteArray(30, 'n') + "\na\tб\n") << "w.tsv"
            << QStringList{QStringLiteral("store:") + QString(30, QLatin1Char('n'))}
            << QStringList{QString(26, QLatin1Char('n')) + QStringLiteral(" (2): a=б")}
            << QString();
    }
    void rules() {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(QStringList, lists);
        QFETCH(QString, note);
        ImportOptions o;
        // Turns the short forms of the table into ImportOptions. The prefixes "--name " and
        // "store:" are 7 and 6 characters long, hence the two mid() calls. Anything else is a
        // rename split at its first "=", so the new name may itself hold one.
        for (const QString& opt : options) {
            if (opt.startsWith(QLatin1String("--name ")))
                o.listName = opt.mid(7);
            else if (opt.startsWith(QLatin1String("store:")))
                o.existingNames << opt.mid(6);
            else
                o.renames.insert(opt.section(QLatin1Char('='), 0, 0),
                                 opt.section(QLatin1Char('='), 1));
        }
        // The room of 98 lists does not shrink with the "store:" names; the names and the number
        // of free places are given separately.
        const ImportPlan plan = planImport(file, content, o, 98);
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
        QCOMPARE(describe(plan), lists);
        if (!note.isEmpty())
            QVERIFY2(plan.notes.join(QLatin1Char('\n')).contains(note),
                     qPrintable(plan.notes.join(QLatin1Char('\n'))));
    }

    // A list of more than 99 pairs becomes lists of 99 in file order; the boundaries of a
    // list and of the store's 98 lists, in files of several lists.
    void splitLists_data() {
        // Empty lists together with an empty error mean that only the number of lists, 98, is
        // checked.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("freeSlots");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("error");
        QTest::newRow("99 pairs: one list")
            << tsvList("Big", 99) << 98 << QStringList{QStringLiteral("Big (99)")} << QString();
        // The number is added to the name just when a list is split; 99 pairs keep the plain
        // "Big".
        QTest::newRow("100 pairs: 99 and 1")
            << tsvList("Big", 100) << 98
            << QStringList{QStringLiteral("Big 1 (99)"), QStringLiteral("Big 2 (1)")} << QString();
        // 300 pairs are three full lists of 99 and a rest of 3. The name comes from the file,
        // w.tsv.
        QTest::newRow("a file without #list: lines, 300 pairs")
            << tsvList(QByteArray(), 300) << 98
            << QStringList{QStringLiteral("w 1 (99)"), QStringLiteral("w 2 (99)"),
                           QStringLiteral("w 3 (99)"), QStringLiteral("w 4 (3)")}
            << QString();
        // Each list is split by itself: the full list A takes nothing from B, and the 100 pairs of
        // B become 99 and 1.
        QTest::newRow("99 and 100 pairs in two lists of one file")
            << tsvList("A", 99) + tsvList("B", 100) << 98
            << QStringList{QStringLiteral("A (99)"), QStringLiteral("B 1 (99)"),
                           QStringLiteral("B 2 (1)")}
            << QString();
        QTest::newRow("98 lists fit 98 free slots") << [] {
            QByteArray all;
            for (int l = 1; l <= 98; ++l) all += tsvList("L" + QByteArray::number(l), 1);
            return all;
        }() << 98 << QStringList() << QString();
        QTest::newRow("a split past the free slots")
            << tsvList("A", 99) + tsvList("B", 100) << 2 << QStringList()
            << "w.tsv:201: the list \"B 2\" finds no room: the store holds at most 98 lists, and "
               "has room for 2 more";
    }
    void splitLists() {
        QFETCH(QByteArray, content);
        QFETCH(int, freeSlots);
        QFETCH(QStringList, lists);
        QFETCH(QString, error);
        const ImportPlan plan =
            planImport(QStringLiteral("w.tsv"), content, ImportOptions(), freeSlots);
        // When one list finds no room, nothing is imported, not even the lists that would fit. The
        // error is compared whole and must be the only one.
        if (!error.isEmpty()) {
            QVERIFY(plan.lists.isEmpty());
            QCOMPARE(plan.errors, QStringList{error});
            return;
        }
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
        if (lists.isEmpty()) {
            QCOMPARE(plan.lists.size(), 98);
            return;
        }
        QCOMPARE(sizes(plan), lists);
        // In the order of the file: the first pair of each part follows the last of the one
        // before.
        const QString last = QString::fromUtf8(content.split('\n').at(content.count('\n') - 1));
        // The content ends in a line feed, so split() gives an empty piece at the end and the last
        // real line is at the number of line feeds less one. For 100 pairs of "Big" that is piece
        // 100, "Bigw100", which has to be the last pair of "Big 2".
        QCOMPARE(plan.lists.last().pairs.last().nativeText, last.section(QLatin1Char('\t'), 0, 0));
    }

    // Each limit on both sides: what fits is imported, one more is the error.
    void boundaries_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");  // empty: imported
        // Two bytes a letter, 50 in all, so left(2) and mid(2) below cut after the first letter
        // and not inside one.
        const QByteArray a25 = QString(25, QChar(0x0430)).toUtf8();
        QTest::newRow("native word of 25 characters") << QByteArray(25, 'n') + "\tа\n"
                                                      << "w.tsv" << QString();
        QTest::newRow("native word of 26 characters") << QByteArray(26, 'n') + "\tа\n"
                                                      << "w.tsv"
                                                      << "w.tsv:1: the native word \"";
        // 26 characters but 25 letters: the limit applies after the stress mark is dropped.
        QTest::newRow("25 letters and a stress mark")
            << "n\t" + a25.left(2) + "\xCC\x81" + a25.mid(2) + "\n"
            << "w.tsv" << QString();
        // The reverse case: 27 characters, and the message counts 26, without the mark.
        QTest::newRow("26 letters, one of them stressed")
            << "n\t" + a25 + "\xD0\xB0\xCC\x81\n"
            << "w.tsv"
            << "has 26 letters and signs; at most 25 fit";
        QTest::newRow("25 letters in capitals")
            << "n\t" + QString(25, QChar(0x0410)).toUtf8() + "\n"
            << "w.tsv" << QString();
        // The id and a0 to a30 make 32 attributes, the most that one tag may have.
        // refusedFiles_data has the same element with one more.
        QByteArray attributes = "<entry id=\"0\"";
        for (int i = 0; i < 31; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("KVTML: 32 attributes on one element")
            << kvtml(attributes +
                     "><translation id=\"0\"><text>n</text></translation>"
                     "<translation id=\"1\"><text>а</text></translation></entry>\n")
            << "w.kvtml" << QString();
        QTest::newRow("list name of 30 characters") << "#list:" + QByteArray(30, 'l') + "\nn\tа\n"
                                                    << "w.tsv" << QString();
        QTest::newRow("list name of 31 characters") << "#list:" + QByteArray(31, 'l') + "\nn\tа\n"
                                                    << "w.tsv"
                                                    << "w.tsv:1: the list name \"";
        QTest::newRow("a file of 50 000 lines") << QByteArray(49999, '\n') + "n\tа\n"
                                                << "w.tsv" << QString();
        QTest::newRow("a file of 50 001 lines") << QByteArray(50000, '\n') + "n\tа\n"
                                                << "w.tsv"
                                                << "w.tsv: has 50001 lines";
    }
    void boundaries() {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const ImportPlan plan = planImport(file, content, ImportOptions(), 98);
        if (error.isEmpty()) {
            QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
            QCOMPARE(plan.lists.size(), 1);
            QCOMPARE(plan.lists[0].pairs.size(), 1);
        } else {
            QVERIFY(plan.lists.isEmpty());
            // Exactly one error: passing a limit must not set off further messages about the same
            // line.
            QCOMPARE(plan.errors.size(), 1);
            QVERIFY2(plan.errors[0].contains(error), qPrintable(plan.errors[0]));
        }
    }

    // Where the names and sides come from when no line says: --russian-column against the
    // letters, the KVTML title for entries in no lesson, a --names file.
    void chosenByTheUser() {
        ReadOptions first;
        // Columns are counted from 1. The choice wins over the letters, so readFile() returns the
        // Latin "a" as the Russian word; that it is no Russian word is for toGlyphWord() to find.
        first.russianColumn = 1;
        const ReadResult read = readFile(Format::Tsv, "a\tб\n", first);
        QCOMPARE(read.lists.first().pairs.first().russian, QStringLiteral("a"));
        QCOMPARE(read.lists.first().pairs.first().native, QStringLiteral("б"));

        // The entry is in no lesson, so its list needs a name from elsewhere. The title comes
        // before the file name, which would have given "w". The closing tag </identifiers> does
        // not match the text replaced, so the title goes in once.
        QByteArray titled = kvtml(entry(0, "a", "б"));
        titled.replace("<identifiers>",
                       "<information><title>Trip</title></information>\n"
                       "<identifiers>");
        QCOMPARE(describe(planImport(QStringLiteral("w.kvtml"), titled, ImportOptions(), 98)),
                 QStringList{QStringLiteral("Trip: a=б")});

        // The locale ru_RU makes the Russian side, even where the letters say otherwise.
        const ReadResult byLocale =
            readFile(Format::Kvtml,
                     kvtml(entry(0, "a", "б"), QByteArray(),
                           "<identifier id=\"0\"><locale>ru_RU</locale></identifier>\n<identifier "
                           "id=\"1\"><locale>de</locale></identifier>\n"),
                     ReadOptions());
        QCOMPARE(byLocale.lists.first().pairs.first().russian, QStringLiteral("a"));

        QList<Problem> problems;
        const QHash<QString, QString> names = readNameMap(
            "\xEF\xBB\xBF# mine\nГлаголы=Verbs\r\nA B\tC = D\n\nno separator\n", problems);
        QCOMPARE(names.value(QStringLiteral("Глаголы")), QStringLiteral("Verbs"));
        QCOMPARE(names.value(QStringLiteral("A B")), QStringLiteral("C = D"));
        QCOMPARE(names.size(), 2);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].line, 5);
    }

    // Files that KWordQuiz, the KDE vocabulary library, LibreOffice and Anki's export code
    // wrote (tests/lists/data/peers, made by its make.sh), each beside the lists it must
    // give (NAME.expected.tsv: "list<tab>native<tab>Russian" a pair, "!refused TEXT" for a
    // file refused with TEXT in its error, "!stress-marks N" and "!capitals N" for the
    // summary), worked out from the words given to those programs.
    void peerFiles_data() {
        QTest::addColumn<QString>("file");
        const QDir dir(QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/peers"));
        const QStringList expected =
            dir.entryList({QStringLiteral("*.expected.tsv")}, QDir::Files, QDir::Name);
        // A folder that is missing or has lost files fails here; otherwise the table would just be
        // shorter and the run would look complete.
        QVERIFY(expected.size() >= 20);
        for (const QString& e : expected) {
            // The expected file is named after the whole input name, extension included: cutting
            // the suffix from "x.csv.expected.tsv" leaves "x.csv", from which the format can be
            // guessed.
            const QString file = e.chopped(int(qstrlen(".expected.tsv")));
            QTest::newRow(qPrintable(file)) << file;
        }
    }
    void peerFiles() {
        QFETCH(QString, file);
        const QString dir = QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/peers/");
        QFile in(dir + file), want(dir + file + QStringLiteral(".expected.tsv"));
        QVERIFY(in.open(QIODevice::ReadOnly) && want.open(QIODevice::ReadOnly));
        const ImportPlan plan = planImport(file, in.readAll(), ImportOptions(), 98);
        QStringList pairs, refused;
        int stress = 0, capitals = 0;
        for (const QString& line : QString::fromUtf8(want.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QString key = line.section(QLatin1Char('\t'), 0, 0);
            // Everything after the first tab, so a piece of an error message may hold tabs itself.
            const QString value = line.section(QLatin1Char('\t'), 1);
            if (key == QLatin1String("!refused"))
                refused << value;
            else if (key == QLatin1String("!stress-marks"))
                stress = value.toInt();
            else if (key == QLatin1String("!capitals"))
                capitals = value.toInt();
            else
                pairs << line;
        }
        const QString errors = plan.errors.join(QLatin1Char('\n'));
        // A refused file is judged by its errors alone: it must give no list, and each "!refused"
        // text must be found. Pairs or counts in the same expected file are not looked at.
        if (!refused.isEmpty()) {
            QVERIFY(plan.lists.isEmpty());
            for (const QString& r : refused) QVERIFY2(errors.contains(r), qPrintable(errors));
            return;
        }
        QVERIFY2(plan.errors.isEmpty(), qPrintable(errors));
        // Rebuilt in the form of the expected lines, so that the comparison covers list names,
        // words and their order at once. The Russian word is read back from the stored cells and
        // is therefore in lower case and without stress marks.
        QStringList got;
        for (const PlannedList& l : plan.lists)
            for (const store::WordPairRecord& r : l.pairs)
                got << l.name + QLatin1Char('\t') + r.nativeText + QLatin1Char('\t') +
                           toCyrillic(r.word).text;
        QCOMPARE(got, pairs);
        const QString notes = plan.notes.join(QLatin1Char('\n'));
        // The blank or colon before the number keeps an expected 2 from matching "12 stress
        // marks". The noun is searched without its s, which finds the singular and the plural.
        QCOMPARE(notes.contains(QStringLiteral(" %1 stress mark").arg(stress)) ||
                     notes.contains(QStringLiteral(": %1 stress mark").arg(stress)),
                 stress > 0);
        QCOMPARE(notes.contains(QStringLiteral(" %1 capital").arg(capitals)), capitals > 0);
    }

    // Files refused whole, each with the line the fault is at and what it is.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("a NUL byte") << QByteArray("a\tб\nb\0\tв\n", 10) << "w.tsv"
                                    << "w.tsv:2: holds a NUL byte; a UTF-16 file? save it as UTF-8";
        // In UTF-16 each ASCII letter has a zero byte, so the file fails on its first line at the
        // NUL, before anything is said about columns or letters.
        const QString utf16 = QStringLiteral("cat\tкот\n");
        QTest::newRow("UTF-16 without a byte-order mark")
            << QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2) << "w.tsv"
            << "w.tsv:1: holds a NUL byte; a UTF-16 file? save it as UTF-8";
        // The character is two units in a QString. The message has to quote both together and give
        // the one code point, U+1F600.
        QTest::newRow("a character outside the basic plane, named")
            << QByteArray("a\tб\nI \xF0\x9F\x98\x80\tя\n") << "w.tsv"
            << "w.tsv:2: the native word \"I \xF0\x9F\x98\x80\" holds the character "
               "\"\xF0\x9F\x98\x80\" (U+1F600), which cannot be stored";
        QTest::newRow("a C1 control in a native word, as a C0 one")
            << QByteArray("caf\xC2\x81\tкафе\n") << "w.tsv"
            << "w.tsv:1: the native word \"caf\xC2\x81\" holds a line break, a tab or another "
               "control character";
        // The words are in Cyrillic letters, but the locale names another language, and that
        // outweighs the letters. In the "Column 1, Column 2" row of rules_data both sides say
        // English and the letters are allowed to decide.
        QTest::newRow("KVTML: English and Bulgarian, no Russian side")
            << kvtml(entry(0, "a", "б"), QByteArray(),
                     "<identifier id=\"0\"><locale>en</locale></identifier>\n<identifier "
                     "id=\"1\"><name>Bulgarian</name><locale>bg</locale></identifier>\n")
            << "w.kvtml"
            << "w.kvtml: no language of the file is Russian (identifier 1 (Bulgarian) is "
               "Bulgarian), so the file has no Russian side";
        QTest::newRow("KVTML: an entry with one side only is still an error")
            << kvtml(entry(0, "", "б")) << "w.kvtml"
            << "w.kvtml:8: the native word is empty";
        QTest::newRow("Ukrainian words, the letter named")
            << QByteArray("cat\tкіт\n") << "w.tsv"
            << "w.tsv:1: the Russian word \"кіт\" holds the Ukrainian letter і (U+0456)";
        QTest::newRow("the line of an error after a quoted field of three lines")
            << QByteArray("a,б\n\"two\nmore\nlines\",в\nbad\n") << "w.csv"
            << "w.csv:5: holds one word, \"bad\"";
        // refusedFiles() adds the rename from B to C for this row, recognising it by its error
        // text.
        QTest::newRow("--name OLD=NEW for a list the file has not")
            << QByteArray("#list:A\na\tб\n") << "w.tsv"
            << "w.tsv: holds no list named \"B\" to be renamed";
        QTest::newRow("a C1 control in a list name")
            << QByteArray("#list:A\xC2\x9B\na\tб\n") << "w.tsv"
            << "w.tsv:1: the list name \"A\xC2\x9B\" holds a tab or a control character";
        QTest::newRow("KVTML: an entry id twice, both lines named")
            << kvtml(entry(0, "a", "б") + entry(1, "c", "д") + entry(0, "e", "ж")) << "w.kvtml"
            << "w.kvtml:10: the entry id 0 is used a second time; line 8 has the first";
        // The byte is put in after entry() has run: entry() passes its texts through
        // QString::fromUtf8(), which would have replaced a lone 0xE9 by a valid character.
        QTest::newRow("KVTML: a byte that is not UTF-8, at its line")
            << kvtml(entry(0, "a", "б") + entry(1, "cafX", "д").replace("cafX", "caf\xE9"))
            << "w.kvtml"
            << "w.kvtml:9: is not UTF-8 text (save the file as UTF-8)";
        QTest::newRow("KVTML: a lesson's reference to no entry, at the reference")
            << kvtml(entry(0, "a", "б"),
                     "<container>\n<name>L</name>\n<entry id=\"0\"/>\n<entry id=\"7\"/>\n"
                     "</container>\n")
            << "w.kvtml"
            << "w.kvtml:14: the lesson names entry 7, which the file does not hold";
        QByteArray attributes = "<entry id=\"0\"";
        for (int i = 0; i < 32; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("KVTML: 33 attributes on one element")
            << kvtml(entry(1, "a", "б") + attributes + "/>\n") << "w.kvtml"
            << "w.kvtml:9: a tag begins here with more than 32 attributes";
        QTest::newRow("KVTML: one tag of more than 4096 bytes")
            << kvtml(entry(1, "a", "б") + "<entry id=\"0\" a=\"" + QByteArray(4100, 'x') + "\"/>\n")
            << "w.kvtml"
            << "w.kvtml:9: a tag begins here that is longer than 4096 bytes";
        // An internal entity that names 100 entries, used 98 times: 9800 references.
        QByteArray refs;
        for (int i = 0; i < 100; ++i) refs += "<entry id=\"0\"/>";
        QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [\n<!ENTITY e '" + refs +
                          "'>\n]>\n<kvtml version=\"2.0\">\n<identifiers><identifier id=\"0\">"
                          "<locale>en</locale></identifier><identifier id=\"1\"><locale>ru"
                          "</locale></identifier></identifiers>\n<entries>\n" +
                          entry(0, "a", "б") + "</entries>\n<lessons>\n<container><name>L</name>\n";
        for (int i = 0; i < 98; ++i) bomb += "&e;\n";
        bomb += "</container></lessons></kvtml>\n";
        QTest::newRow("KVTML: an entity that names entries, used many times")
            << bomb << "w.kvtml"
            << "w.kvtml:109: the lessons name more than 9702 entries; a full store, 98 lists "
               "of 99 word pairs, takes 9702";
    }
    void refusedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        QFETCH(QString, error);
        ImportOptions options;
        if (error.contains(QLatin1String("to be renamed")))
            options.renames.insert(QStringLiteral("B"), QStringLiteral("C"));
        const ImportPlan plan = planImport(file, content, options, 98);
        // One fault refuses the whole file, even where other lines in it are good pairs.
        QVERIFY(plan.lists.isEmpty());
        QVERIFY2(plan.errors.join(QLatin1Char('\n')).contains(error),
                 qPrintable(plan.errors.join(QLatin1Char('\n'))));
    }

    // Thousands of bad lines: the first 100 errors are told, and a count of the rest; the
    // lines of tabs cost strings for the fields kept only.
    void manyErrorsCounted() {
        QByteArray content;
        for (int i = 0; i < 250; ++i) content += "x\ty\tz\n";
        // One line of 3000001 columns. A reader that made a string of each would need millions of
        // them for a line that is refused anyway.
        content += QByteArray(3000000, '\t') + "a\n";
        const ImportPlan plan = planImport(QStringLiteral("w.tsv"), content, ImportOptions(), 98);
        // 250 lines of three columns, the wide line, and one message for the file as a whole.
        QCOMPARE(plan.errorCount, 252);  // and "holds no word pairs"
        // The 100 errors told and the line that counts the rest.
        QCOMPARE(plan.errors.size(), 101);
        QCOMPARE(plan.errors[99], QStringLiteral("w.tsv:99: holds 3 columns; a line holds two, "
                                                 "the native word and the Russian word, "
                                                 "separated by a tab"));
        // 252 in all less the 100 told.
        QCOMPARE(plan.errors[100],
                 QStringLiteral("w.tsv: 152 more error(s) after these first 100"));
        const ImportPlan wide =
            planImport(QStringLiteral("w.tsv"), content.mid(250 * 6), ImportOptions(), 98);
        QCOMPARE(wide.errors.last(), (QStringLiteral("w.tsv:1: holds 3000001 columns; a line "
                                                     "holds two, the native word and the "
                                                     "Russian word, separated by a tab")));
    }

    void guessedFormat_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        // Shows the order of the clues: the content of a KVTML or Anki file outweighs its name,
        // the name .csv outweighs the separator, and for other names the separator decides.
        QTest::newRow("kvtml by content")
            << "x.txt" << QByteArray("<?xml version=\"1.0\"?><kvtml/>") << int(Format::Kvtml);
        QTest::newRow("anki by its header, whatever the name")
            << "x.csv" << QByteArray("#separator:tab\na\tб\n") << int(Format::Anki);
        // A tab in the first line does not make this TSV; the CSV reader finds its separator by
        // itself, as the tab rows of rules_data show.
        QTest::newRow("csv by name") << "x.csv" << QByteArray("a\tб\n") << int(Format::Csv);
        // The first line has no tab, so the guess has to look past the #list: line to the pairs.
        QTest::newRow("tsv by tabs")
            << "x.txt" << QByteArray("#list:x\na\tб\n") << int(Format::Tsv);
        QTest::newRow("csv by commas") << "x.txt" << QByteArray("a,б\n") << int(Format::Csv);
    }
    void guessedFormat() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QCOMPARE(int(guessFormat(file, content)), format);
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
