// Writes vocabulary documents with the KDE vocabulary library (libkeduvocdocument), the
// library KWordQuiz and Parley open and save with, so that the files are what those
// programs write and not our idea of them.
//
//   kvocgen WORDS OUT...       builds the document WORDS describes and saves it as each OUT
//   kvocgen --resave IN OUT... opens IN with the library and saves it again as each OUT
//
// The type of each OUT comes from its name (.kvtml: KVTML 2.0, .csv: the library's CSV).
// WORDS is UTF-8, one command a line, fields separated by tabs; '#' starts a comment line:
//   title TEXT | author TEXT | license TEXT | generator TEXT | delimiter TEXT
//   language NAME LOCALE     a column (identifier), in order
//   lesson NAME              entries from here on go into a new top-level lesson
//   entry TEXT...            an entry with one text for each column
//   empty                    an entry whose every translation is set to the empty text,
//                            as Parley's "new entry" leaves it
//   bare                     an entry without translations, as KWordQuiz's unused rows
// Build: see make.sh.
#include <KEduVocDocument>
#include <KEduVocExpression>
#include <KEduVocIdentifier>
#include <KEduVocLesson>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

static int fail(const QString& message) {
    std::fprintf(stderr, "kvocgen: %s\n", qPrintable(message));
    return 1;
}

static int saveAll(KEduVocDocument& doc, const QStringList& outs) {
    for (const QString& out : outs) {
        const KEduVocDocument::FileType type =
            out.endsWith(QLatin1String(".csv")) ? KEduVocDocument::Csv : KEduVocDocument::Kvtml;
        const KEduVocDocument::ErrorCode rc =
            doc.saveAs(QUrl::fromLocalFile(out), type, KEduVocDocument::FileIgnoreLock);
        if (rc != KEduVocDocument::NoError)
            return fail(QStringLiteral("cannot save %1: %2")
                            .arg(out, KEduVocDocument::errorDescription(rc)));
    }
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return fail(QStringLiteral("usage: kvocgen WORDS OUT... | kvocgen --resave IN OUT..."));

    KEduVocDocument doc;
    if (args.first() == QLatin1String("--resave")) {
        const QString in = args.at(1);
        const KEduVocDocument::ErrorCode rc =
            doc.open(QUrl::fromLocalFile(in), KEduVocDocument::FileIgnoreLock);
        if (rc != KEduVocDocument::NoError)
            return fail(QStringLiteral("cannot open %1: %2")
                            .arg(in, KEduVocDocument::errorDescription(rc)));
        return saveAll(doc, args.mid(2));
    }

    QFile words(args.first());
    if (!words.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(words.fileName()));
    QTextStream in(&words);
    in.setCodec("UTF-8");
    KEduVocLesson* lesson = doc.lesson();
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString& cmd = f.first();
        const QString arg = f.value(1);
        if (cmd == QLatin1String("title")) {
            doc.setTitle(arg);
        } else if (cmd == QLatin1String("author")) {
            doc.setAuthor(arg);
        } else if (cmd == QLatin1String("license")) {
            doc.setLicense(arg);
        } else if (cmd == QLatin1String("generator")) {
            doc.setGenerator(arg);
        } else if (cmd == QLatin1String("delimiter")) {
            doc.setCsvDelimiter(arg);
        } else if (cmd == QLatin1String("language")) {
            KEduVocIdentifier id;
            id.setName(arg);
            id.setLocale(f.value(2));
            doc.appendIdentifier(id);
        } else if (cmd == QLatin1String("lesson")) {
            lesson = new KEduVocLesson(arg, doc.lesson());
            doc.lesson()->appendChildContainer(lesson);
        } else if (cmd == QLatin1String("entry") || cmd == QLatin1String("empty")) {
            auto* e = new KEduVocExpression();
            for (int i = 0; i < doc.identifierCount(); ++i)
                e->setTranslation(i, cmd == QLatin1String("entry") ? f.value(i + 1) : QString());
            lesson->appendEntry(e);
        } else if (cmd == QLatin1String("bare")) {
            lesson->appendEntry(new KEduVocExpression());
        } else {
            return fail(QStringLiteral("%1:%2: unknown command %3")
                            .arg(words.fileName())
                            .arg(lineNo)
                            .arg(cmd));
        }
    }
    return saveAll(doc, args.mid(1));
}
