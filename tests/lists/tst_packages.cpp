// SPDX-License-Identifier: GPL-3.0-or-later
// Anki packages, Mnemosyne exports, Pauker lessons and WQL files, read from files those
// programs (or independent writers of their formats) made: tests/lists/data/packages/make.sh.
#include "listfixtures.h"

#include "lists/cyrillic.h"
#include "lists/formats.h"
#include "lists/import.h"

#include <QtTest>

using namespace lists;

namespace {

QByteArray fixture(const QString& name) {
    return listFixture(QStringLiteral("packages/") + name);
}

ImportPlan import(const QString& file, const QByteArray& content, ImportOptions options = {}) {
    return planImport(file, content, options, 98);
}

}  // namespace

class TestPackages : public QObject {
    Q_OBJECT
private slots:
    // Each file comes in as the lists it holds, with what was dropped said once.
    void files_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("notes");  // some of the notes, whole
        QTest::newRow("anki-apkg-export: nested deck, HTML, entities, a sound, a picture")
            << "npm-food.apkg" << int(Format::Apkg)
            << QStringList{QStringLiteral("Food: bread=хлеб; milk=молоко; fish & chips=рыба с "
                                          "картошкой; apple=яблоко")}
            << QStringList{QStringLiteral(
                   "npm-food.apkg: dropped: the formatting (HTML) of 2 notes, 1 sound reference, 1 "
                   "picture")};
        QTest::newRow("anki-apkg-export: Russian on the front")
            << "npm-verbs.apkg" << int(Format::Apkg)
            << QStringList{QStringLiteral("Verbs: to speak=говорить; to read=читать; to "
                                          "write=писать")}
            << QStringList{QStringLiteral(
                   "npm-verbs.apkg: the notes of the note type \"Verbs\": the Russian word is the "
                   "field \"Front\", the native word the first other field that is not empty")};
        QTest::newRow("collection.anki21 beside the placeholder collection.anki2")
            << "npm-verbs-anki21.apkg" << int(Format::Apkg)
            << QStringList{QStringLiteral("Verbs: to speak=говорить; to read=читать; to "
                                          "write=писать")}
            << QStringList{};
        QTest::newRow("anki21b: three note types, nested decks, cloze, a filtered deck, media")
            << "current.apkg" << int(Format::Apkg)
            << QStringList{QStringLiteral("Food: bread=хлеб; water=вода; milk=молоко"),
                           QStringLiteral("Verbs: to go=идти; to read=читать; to sleep=спать")}
            << QStringList{QStringLiteral("current.apkg: dropped: the formatting (HTML) of 1 note, "
                                          "1 sound reference, 1 picture, the cloze markup of 1 "
                                          "field"),
                           QStringLiteral("current.apkg: its 1 media file is not imported "
                                          "(VELDIM keeps words only)"),
                           QStringLiteral("current.apkg: the notes of the note type \"Russian "
                                          "vocabulary\": the Russian word is the field \"Word\", "
                                          "the native word the first other field that is not "
                                          "empty")};
        QTest::newRow("Mnemosyne 2 export, three card types, tags as lists, untagged")
            << "words.cards" << int(Format::Mnemosyne)
            << QStringList{QStringLiteral("Greetings: hello=привет; thank you=спасибо"),
                           QStringLiteral("Animals: cat=кошка; dog=собака"),
                           QStringLiteral("words: water=вода")}
            << QStringList{QStringLiteral(
                   "words.cards: the Russian words of the \"Vocabulary\" cards are taken from the "
                   "front, the native words from the back")};
        QTest::newRow("Mnemosyne 1 XML, categories as lists")
            << "mnemosyne1.xml" << int(Format::Mnemosyne)
            << QStringList{QStringLiteral("Russian colours: red=красный; blue=синий"),
                           QStringLiteral("Numbers: one=один")}
            << QStringList{};
        QTest::newRow("Pauker, gzip, cards in the new and a long-term batch")
            << "lesson.pau.gz" << int(Format::Pauker)
            << QStringList{QStringLiteral("lesson: house=дом; tree=дерево; white bread=белый хлеб")}
            << QStringList{QStringLiteral(
                   "lesson.pau.gz: the Russian words are taken from the reverse sides, the native "
                   "words from the front sides")};
        QTest::newRow("Pauker, plain XML, Russian on the front")
            << "verbs.pau" << int(Format::Pauker)
            << QStringList{QStringLiteral("verbs: to sleep=спать; to eat=есть")} << QStringList{};
        QTest::newRow("WQL in Windows-1251, CRLF")
            << "words.wql" << int(Format::Wql)
            << QStringList{QStringLiteral("words: water=вода; good morning=доброе утро; what's "
                                          "that?=что это?")}
            << QStringList{QStringLiteral("words.wql: it is not UTF-8, so it is read as "
                                          "Windows-1251 (the code page WordQuiz "
                                          "wrote Russian in)")};
    }
    void files() {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, notes);
        const QByteArray content = fixture(file);
        QCOMPARE(int(guessFormat(file, content)), format);
        // By the content alone, as a browser's download without its extension.
        QCOMPARE(int(guessFormat(QStringLiteral("download"), content)), format);
        const ImportPlan plan = import(file, content);
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join(QLatin1Char('\n'))));
        QCOMPARE(describe(plan), lists);
        for (const QString& note : notes)
            QVERIFY2(plan.notes.contains(note), qPrintable(plan.notes.join('\n')));
    }

    // A package no Anki writes is refused whole, with what is wrong with it.
    void hostile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("zip bomb") << "hostile-bomb.apkg"
                                  << "its entry \"collection.anki2\" unpacks to more than 256 MB";
        QTest::newRow("zip entry larger than it declares")
            << "hostile-lying-size.apkg"
            << "its entry \"collection.anki2\" is damaged: it unpacks to more than the 4096 "
               "bytes it declares";
        QTest::newRow("zstd bomb") << "hostile-zstd-bomb.apkg"
                                   << "its collection collection.anki21b unpacks to more than "
                                      "256 MB";
        QTest::newRow("zstd bomb, its size not declared")
            << "hostile-zstd-stream-bomb.apkg"
            << "its collection collection.anki21b unpacks to more than 256 MB";
        QTest::newRow("entry ../") << "hostile-dotdot.apkg"
                                   << "holds an entry named \"../../escape.txt\", which points "
                                      "outside the archive";
        QTest::newRow("absolute entry") << "hostile-absolute.apkg"
                                        << "holds an entry named \"/tmp/escape.txt\"";
        QTest::newRow("not SQLite") << "hostile-not-sqlite.apkg"
                                    << "its collection collection.anki2 is not an SQLite database";
        QTest::newRow("no notes table") << "hostile-no-notes.apkg"
                                        << "its collection collection.anki2 has no table \"notes\"";
        QTest::newRow("notes a view") << "hostile-view.apkg"
                                      << "its collection collection.anki2 has no table \"notes\"";
        QTest::newRow("no flds column")
            << "hostile-no-flds.apkg"
            << "the table \"notes\" of its collection collection.anki2 has no column \"flds\"";
        QTest::newRow("huge JSON") << "hostile-huge-json.apkg"
                                   << "the note types or decks of its collection collection.anki2 "
                                      "take more than 16 MB";
        QTest::newRow("not a zip") << "../anki-notes.txt"
                                   << "is not a readable zip archive";
        QTest::newRow("placeholder only")
            << "placeholder"
            << "no field of its notes holds Russian (Cyrillic) letters, so the package has no "
               "Russian side";
    }
    void hostile() {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QByteArray content;
        if (file == QLatin1String("placeholder")) {
            // A current package's collection.anki2 alone: what an old reader would get.
            // A current package's placeholder collection.anki2, with the real collection's
            // entry renamed: what a reader of the wrong entry gets.
            content = fixture(QStringLiteral("npm-verbs-anki21.apkg"));
            content.replace("collection.anki21", "collection.xnki21");
        } else {
            content = fixture(file);
        }
        ImportOptions options;
        options.format = Format::Apkg;
        const ImportPlan plan = import(file, content, options);
        QVERIFY(plan.lists.isEmpty());
        QCOMPARE(plan.errors.size(), 1);
        QVERIFY2(
            plan.errors[0].startsWith(file + QLatin1Char(':')) && plan.errors[0].contains(error),
            qPrintable(plan.errors[0]));
    }

    // A note of more than 1 000 fields, and the notes of a note type without Russian, are
    // bad notes: the others can still come in.
    void badNotes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("10 000, 1 000 and 1 001 fields, 2 MB")
            << "hostile-10000-fields.apkg"
            << QStringList{QStringLiteral("Words: bread=хлеб; tea=чай")}
            << QStringList{QStringLiteral("f.apkg:2: the note has 10000 fields; a note is read up "
                                          "to 1000"),
                           QStringLiteral("f.apkg:4: the note has 1001 fields; a note is read up "
                                          "to 1000"),
                           QStringLiteral("f.apkg:5: the note is 1.9 MB long; a note is read up to "
                                          "1 MB")};
        QTest::newRow("a note type without Russian")
            << "mixed-note-types.apkg" << QStringList{QStringLiteral("Words: bread=хлеб; tea=чай")}
            << QStringList{QStringLiteral("f.apkg:2: this note of the note type \"Japanese\" holds "
                                          "no Russian letters in any field (English, Kanji) and "
                                          "is left out")};
    }
    void badNotes() {
        QFETCH(QString, file);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, errors);
        const QByteArray content = fixture(file);
        ImportPlan plan = import(QStringLiteral("f.apkg"), content);
        QVERIFY(plan.lists.isEmpty());
        QCOMPARE(plan.errors, errors);
        ImportOptions options;
        options.skipBad = true;
        plan = import(QStringLiteral("f.apkg"), content, options);
        QCOMPARE(describe(plan), lists);
        QCOMPARE(plan.errors, errors);
        QCOMPARE(plan.skipped, errors.size());
    }

    void russianField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("error");
        QTest::newRow("named, any case")
            << "front"
            << QStringList{QStringLiteral("Verbs: to speak=говорить; to read=читать; to "
                                          "write=писать")}
            << QString();
        QTest::newRow("the other field: English taken for Russian")
            << "Back" << QStringList{}
            << "npm-verbs.apkg:1: the native word \"говорить\" holds the character \"г\"";
        QTest::newRow("a column instead")
            << "" << QStringList{}
            << "npm-verbs.apkg: the fields of an Anki package have names: choose the Russian one "
               "with --russian-field NAME, not by its column";
        QTest::newRow("no such field")
            << "Russian" << QStringList{}
            << "npm-verbs.apkg: the note type \"Verbs\" has no field \"Russian\" (its fields: "
               "Front, Back)";
    }
    void russianField() {
        QFETCH(QString, field);
        QFETCH(QStringList, lists);
        QFETCH(QString, error);
        ImportOptions options;
        options.read.russianField = field;
        if (field.isEmpty()) options.read.russianColumn = 2;
        const ImportPlan plan = import(QStringLiteral("npm-verbs.apkg"),
                                       fixture(QStringLiteral("npm-verbs.apkg")), options);
        QCOMPARE(describe(plan), lists);
        if (error.isEmpty())
            QVERIFY(plan.errors.isEmpty());
        else
            QVERIFY2(!plan.errors.isEmpty() && plan.errors[0].startsWith(error),
                     qPrintable(plan.errors.join('\n')));
    }

    // A package of more notes than it is read up to is refused; one note fewer is read.
    void tooManyNotes_data() {
        QTest::addColumn<int>("notes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("200 000") << 200000 << false;
        QTest::newRow("200 001") << 200001 << true;
    }
    void tooManyNotes() {
        QFETCH(int, notes);
        QFETCH(bool, refused);
        ExportList list{QStringLiteral("Many"), {}};
        for (int i = 0; i < notes; ++i)
            list.pairs.append({QStringLiteral("word"), QStringLiteral("слово")});
        QString error;
        const QByteArray apkg = writeAnkiPackage({list}, error);
        QVERIFY2(!apkg.isEmpty(), qPrintable(error));
        const ReadResult r = readFile(Format::Apkg, apkg, ReadOptions{});
        if (refused) {
            QCOMPARE(r.problems.size(), 1);
            QCOMPARE(r.problems[0].what,
                     QStringLiteral("holds 200001 notes; a package is read up to 200000 (a full "
                                    "store takes 9702 word pairs)"));
        } else {
            QVERIFY(r.problems.isEmpty());
            QCOMPARE(r.lists.value(0).pairs.size(), notes);
        }
    }

    // Two-sided cards: the side --russian-column names, or the one with Russian letters.
    void cardSides_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("error");
        const QByteArray pau = fixture(QStringLiteral("verbs.pau"));
        QTest::newRow("Pauker, by letters")
            << pau << 0 << QStringList{QStringLiteral("f: to sleep=спать; to eat=есть")}
            << QString();
        QTest::newRow("Pauker, the front named")
            << pau << 1 << QStringList{QStringLiteral("f: to sleep=спать; to eat=есть")}
            << QString();
        QTest::newRow("Pauker, the back named")
            << pau << 2 << QStringList{} << "f:5: the native word \"спать\" holds the character";
        QTest::newRow("Pauker, no third side")
            << pau << 3 << QStringList{}
            << "f: its cards have two sides; --russian-column takes 1 (the front sides) or 2 (the "
               "reverse sides)";
        QTest::newRow("WQL in UTF-8")
            << QByteArray("WordQuiz\n5.9.1\n[Vocabulary]\nRussian   [0]\nEnglish\nкот   [0]\ncat\n")
            << 0 << QStringList{QStringLiteral("f: cat=кот")} << QString();
        QTest::newRow("Pauker gzip bomb") << fixture(QStringLiteral("hostile-bomb.pau.gz")) << 0
                                          << QStringList{} << "f: unpacks to more than 64 MB";
        QTest::newRow("--russian-field outside a package")
            << pau << -1 << QStringList{}
            << "f: is a pauker file; --russian-field names a field of an Anki package (use "
               "--russian-column)";
        QTest::newRow("Pauker lesson without Russian")
            << QByteArray(
                   "<Lesson><Batch><Card><FrontSide><Text>a</Text></FrontSide>"
                   "<ReverseSide><Text>b</Text></ReverseSide></Card></Batch></Lesson>")
            << 0 << QStringList{}
            << "f: neither side of its cards holds Russian (Cyrillic) letters, so the file has no "
               "Russian side";
    }
    void cardSides() {
        QFETCH(QByteArray, content);
        QFETCH(int, column);
        QFETCH(QStringList, lists);
        QFETCH(QString, error);
        ImportOptions options;
        options.read.russianColumn = std::max(column, 0);
        if (column < 0) options.read.russianField = QStringLiteral("Back");
        const ImportPlan plan = import(QStringLiteral("f"), content, options);
        QCOMPARE(describe(plan), lists);
        if (error.isEmpty())
            QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join('\n')));
        else
            QVERIFY2(!plan.errors.isEmpty() && plan.errors[0].startsWith(error),
                     qPrintable(plan.errors.join('\n')));
    }

    // What VELDIM exports comes back as the same lists: names, HTML-looking words, a pair
    // twice, a list of one name twice.
    void roundTrip() {
        const QList<ExportList> lists = {
            {QStringLiteral("Food"),
             {{QStringLiteral("fish & chips"), QStringLiteral("рыба с картошкой")},
              {QStringLiteral("<b>bold</b> bread"), QStringLiteral("хлеб")},
              {QStringLiteral("a < b"), QStringLiteral("меньше")},
              {QStringLiteral("tea"), QStringLiteral("чай")},
              {QStringLiteral("tea"), QStringLiteral("чай")}}},
            {QStringLiteral("Caf\u00e9 words"),
             {{QStringLiteral("caf\u00e9"), QStringLiteral("кафе")}}},
            {QStringLiteral("Food"), {{QStringLiteral("milk"), QStringLiteral("молоко")}}},
        };
        QString error;
        const QByteArray apkg = writeAnkiPackage(lists, error);
        QVERIFY2(!apkg.isEmpty(), qPrintable(error));
        const ImportPlan plan = import(QStringLiteral("lists.apkg"), apkg);
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join('\n')));
        // Anki's deck names are unique, so the second "Food" has a number.
        QCOMPARE(describe(plan),
                 (QStringList{QStringLiteral("Food: fish & chips=рыба с картошкой; <b>bold</b> "
                                             "bread=хлеб; a < b=меньше; tea=чай; tea=чай"),
                              QStringLiteral("Café words: café=кафе"),
                              QStringLiteral("Food (2): milk=молоко")}));
    }

    // A deck goes through the rules of every list: a Cyrillic name is transliterated, a deck
    // of more than 99 notes split.
    void listRules() {
        ExportList list{QStringLiteral("Глаголы"), {}};
        for (int i = 0; i < 100; ++i)
            list.pairs.append({QStringLiteral("verb"), QStringLiteral("глагол")});
        QString error;
        const ImportPlan plan = import(QStringLiteral("v.apkg"), writeAnkiPackage({list}, error));
        QVERIFY2(plan.errors.isEmpty(), qPrintable(plan.errors.join('\n')));
        QCOMPARE(plan.lists.size(), 2);
        QCOMPARE(plan.lists[0].name, QStringLiteral("Glagoly 1"));
        QCOMPARE(plan.lists[0].pairs.size(), 99);
        QCOMPARE(plan.lists[1].name, QStringLiteral("Glagoly 2"));
        QCOMPARE(plan.lists[1].pairs.size(), 1);
    }

    // A note's GUID depends on its pair (and on how often the pair came before) only.
    void guids() {
        const QString a = ankiGuid(QStringLiteral("tea"), QStringLiteral("чай"), 0);
        QCOMPARE(ankiGuid(QStringLiteral("tea"), QStringLiteral("чай"), 0), a);
        QVERIFY(ankiGuid(QStringLiteral("tea"), QStringLiteral("чай"), 1) != a);
        QVERIFY(ankiGuid(QStringLiteral("tea"), QStringLiteral("чаи"), 0) != a);
        QVERIFY(ankiGuid(QStringLiteral("tea "), QStringLiteral("чай"), 0) != a);
        QVERIFY(a.size() >= 8 && a.size() <= 11);
    }
};

QTEST_GUILESS_MAIN(TestPackages)
#include "tst_packages.moc"
