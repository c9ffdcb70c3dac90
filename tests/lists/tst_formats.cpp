// SPDX-License-Identifier: GPL-3.0-or-later
// The four file formats, read from small files as other programs write them, and written
// as those programs read them.
#include "lists/cyrillic.h"
#include "lists/formats.h"
#include "lists/import.h"

#include <QtTest>

using namespace lists;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return f.readAll();
}

// A list as "name: native=russian; native=russian", the Russian word read back from the
// GlyphWord the import would store.
QStringList describe(const ImportPlan& plan) {
    QStringList out;
    for (const PlannedList& l : plan.lists) {
        QStringList pairs;
        for (const store::WordPairRecord& r : l.pairs)
            pairs << r.nativeText + QLatin1Char('=') + toCyrillic(r.word).text;
        out << l.name + QStringLiteral(": ") + pairs.join(QStringLiteral("; "));
    }
    return out;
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
    return QStringLiteral(
               "<entry id=\"%1\"><translation id=\"0\"><text>%2</text></translation>"
               "<translation id=\"1\"><text>%3</text></translation></entry>\n")
        .arg(id)
        .arg(QString::fromUtf8(native), QString::fromUtf8(russian))
        .toUtf8();
}

}  // namespace

class TestFormats : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(int(guessFormat(file, content)), format);
        ImportOptions options;
        options.skipBad = true;  // the CSV has two bad lines, checked below
        const ImportPlan plan = planImport(file, content, options, 98);
        QCOMPARE(describe(plan).mid(0, lists.size()), lists);
        if (file.endsWith(QLatin1String(".csv"))) {
            // The quoted line break is the native word as written and cannot be stored; the
            // blanks round the unquoted " milk " are dropped. The titles are not a pair.
            QCOMPARE(plan.errors.size(), 1);
            QVERIFY2(plan.errors[0].startsWith(QStringLiteral("spreadsheet.csv:5: the native "
                                                              "word \"fruit juice\" holds a line "
                                                              "break")),
                     qPrintable(plan.errors[0]));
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
        QTest::newRow("semicolons") << QByteArray("cat;кошка\r\n\"dog; big\";собака\r\n") << "w.csv"
                                    << QStringList{QStringLiteral("w: cat=кошка; dog; big=собака")};
        QTest::newRow("CSV saved again by a spreadsheet: #list: lines with their empty cells")
            << QByteArray("#list:Food,\r\nbread,хлеб\r\n\"#list:Fruit, ripe\",\r\napple,яблоко\r\n")
            << "w.csv"
            << QStringList{QStringLiteral("Food: bread=хлеб"),
                           QStringLiteral("Fruit, ripe: apple=яблоко")};
        QTest::newRow("Russian in column 1, comments, two lists")
            << QByteArray("# my words\n#list:A\nкот\tcat\n\n#list:B\nпёс\tdog\n") << "w.tsv"
            << QStringList{QStringLiteral("A: cat=кот"), QStringLiteral("B: dog=пёс")};
        QTest::newRow("Anki cards, html false, no deck")
            << QByteArray("#separator:Semicolon\n#html:false\nI;я\n\"<b>\";б\n") << "cards.txt"
            << QStringList{QStringLiteral("cards: I=я; <b>=б")};
        QTest::newRow("Anki notes with a Russian example field before the native one")
            << QByteArray("#separator:tab\n#html:false\nкот\tэто кот\tcat\n") << "notes.txt"
            << QStringList{QStringLiteral("notes: cat=кот")};
        QTest::newRow("titles in Russian")
            << QByteArray("Английский,Русский\r\ncat,кошка\r\n") << "w.csv"
            << QStringList{QStringLiteral("w: cat=кошка")};
        QTest::newRow("titles in Russian, Russian first")
            << QByteArray("Русский\tАнглийский\nкошка\tcat\n") << "w.tsv"
            << QStringList{QStringLiteral("w: cat=кошка")};
        QTest::newRow("KVTML: a negative identifier id with locale ru")
            << kvtml(entry(0, "a", "б"), "<container><name>L</name><entry id=\"0\"/></container>\n",
                     "<identifier id=\"-1\"><locale>ru</locale></identifier>\n<identifier "
                     "id=\"0\"><locale>en</locale></identifier>\n")
                   .replace("translation id=\"1\"", "translation id=\"-1\"")
            << "w.kvtml" << QStringList{QStringLiteral("L: a=б")};
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBFyes\tда\n") << "w.txt"
                                               << QStringList{QStringLiteral("w: yes=да")};
    }
    void variants() {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        QFETCH(QStringList, lists);
        const ImportPlan plan = planImport(file, content, ImportOptions(), 98);
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
        QCOMPARE(describe(plan), lists);
    }

    // The native side of a file of three languages: the first that is not Russian, or the
    // one named by its identifier, its locale or (as KWordQuiz writes it) its name.
    void chosenNativeSide_data() {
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
        const ReadResult read = readFile(Format(format), bytes, ReadOptions());
        QVERIFY(read.problems.isEmpty());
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
            QVERIFY(bytes.contains("<name>English</name>"));
        }
        if (format == int(Format::Csv))
            QVERIFY(bytes.contains("\"a, b \"\"c\"\" \",\"да, нет!\"\r\n"));
    }

    // Files refused whole, each with the line the fault is at and what it is.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("a NUL byte") << QByteArray("a\tб\nb\0\tв\n", 10) << "w.tsv"
                                    << "w.tsv:2: holds a NUL byte; a UTF-16 file? save it as UTF-8";
        const QString utf16 = QStringLiteral("cat\tкот\n");
        QTest::newRow("UTF-16 without a byte-order mark")
            << QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2) << "w.tsv"
            << "w.tsv:1: holds a NUL byte; a UTF-16 file? save it as UTF-8";
        QTest::newRow("a character outside the basic plane, named")
            << QByteArray("a\tб\nI \xF0\x9F\x98\x80\tя\n") << "w.tsv"
            << "w.tsv:2: the native word \"I \xF0\x9F\x98\x80\" holds the character "
               "\"\xF0\x9F\x98\x80\" (U+1F600), which cannot be stored";
        QTest::newRow("a C1 control in a native word, as a C0 one")
            << QByteArray("caf\xC2\x81\tкафе\n") << "w.tsv"
            << "w.tsv:1: the native word \"caf\xC2\x81\" holds a line break, a tab or another "
               "control character";
        QTest::newRow("a C1 control in a list name")
            << QByteArray("#list:A\xC2\x9B\na\tб\n") << "w.tsv"
            << "w.tsv:1: the list name \"A\xC2\x9B\" holds a tab or a control character";
        QTest::newRow("KVTML: an entry id twice, both lines named")
            << kvtml(entry(0, "a", "б") + entry(1, "c", "д") + entry(0, "e", "ж")) << "w.kvtml"
            << "w.kvtml:10: the entry id 0 is used a second time; line 8 has the first";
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
        for (int i = 0; i < 33; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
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
        const ImportPlan plan = planImport(file, content, ImportOptions(), 98);
        QVERIFY(plan.lists.isEmpty());
        QVERIFY2(plan.errors.join(QLatin1Char('\n')).contains(error),
                 qPrintable(plan.errors.join(QLatin1Char('\n'))));
    }

    // Thousands of bad lines: the first 100 errors are told, and a count of the rest; the
    // lines of tabs cost strings for the fields kept only.
    void manyErrorsCounted() {
        QByteArray content;
        for (int i = 0; i < 250; ++i) content += "x\ty\tz\n";
        content += QByteArray(3000000, '\t') + "a\n";
        const ImportPlan plan = planImport(QStringLiteral("w.tsv"), content, ImportOptions(), 98);
        QCOMPARE(plan.errorCount, 252);  // and "holds no word pairs"
        QCOMPARE(plan.errors.size(), 101);
        QCOMPARE(plan.errors[99], QStringLiteral("w.tsv:99: holds 3 columns; a line holds two, "
                                                 "the native word and the Russian word, "
                                                 "separated by a tab"));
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
        QTest::newRow("kvtml by content")
            << "x.txt" << QByteArray("<?xml version=\"1.0\"?><kvtml/>") << int(Format::Kvtml);
        QTest::newRow("anki by its header, whatever the name")
            << "x.csv" << QByteArray("#separator:tab\na\tб\n") << int(Format::Anki);
        QTest::newRow("csv by name") << "x.csv" << QByteArray("a\tб\n") << int(Format::Csv);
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
