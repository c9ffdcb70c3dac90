// SPDX-License-Identifier: GPL-3.0-or-later
// veldim-lists: the word lists of a VELDIM store in and out of plain files (TSV, CSV,
// Anki's plain-text notes, KVTML), and the main menu's create, rename and delete, from a
// terminal and without a display.
#include "files.h"
#include "lists/cyrillic.h"
#include "lists/displaytext.h"
#include "lists/formats.h"
#include "lists/import.h"
#include "lists/importfile.h"
#include "lists/listrules.h"
#include "store/filelayer.h"
#include "store/inspect.h"
#include "store/listops.h"
#include "store/storeerror.h"
#include "store/storelock.h"
#include "store/transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

constexpr int ExitOk = 0;
// Also the status when the user answers no to delete, so a script can tell that the list is still
// there.
constexpr int ExitFailed = 1;
constexpr int ExitSkipped = 2;     // done, but some lines or pairs were left out or changed
constexpr int ExitInProgress = 3;  // check: a change is still being written
// The usage status of sysexits.h (EX_USAGE), kept apart from a failure of the work itself.
constexpr int ExitUsage = 64;

// A failure that ends the command with its message and exit status.
struct Failure {
    // Without the program's name, which main() puts in front.
    QString message;
    // With ExitUsage main() also adds the hint on --help.
    int status = ExitFailed;
};

// Every message is one line; what it quotes from a file or the store cannot act on the
// terminal (an escape sequence, a carriage return, a bidi control).
void say(FILE* to, const QString& text) {
    // The line break is added after shownText() has run, outside the text which that function may
    // alter.
    const QByteArray bytes = (lists::shownText(text) + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), to);
    // Flushed at once, so that messages to standard output and standard error keep their order
    // when both go to the same place.
    std::fflush(to);
}

void out(const QString& text) {
    say(stdout, text);
}
void err(const QString& text) {
    say(stderr, text);
}

const QString Program = QStringLiteral("veldim-lists");

// The directory the command was started in: the user's file names are read from there,
// even with -C.
QString startDirectory;

// An empty name and "-" stay as they are, because the callers test for them to choose standard
// input or output. With -C /lists given in /home/u, "a.tsv" becomes /home/u/a.tsv and not
// /lists/a.tsv.
QString userPath(const QString& name) {
    if (name.isEmpty() || name == QLatin1String("-")) return name;
    return QDir(startDirectory).absoluteFilePath(name);
}

// Both parsers in run() use this as their description, so it appears above the options in the
// general help and in that of a single command.
const char* const Summary =
    "Moves VELDIM's word lists in and out of plain files, and creates, renames and deletes\n"
    "lists. Where the lists are: in -C DIR; without -C, in the current directory when it\n"
    "holds them (VDLX.dat, VDNX.dat, VDBU.dat), else where VELDIM's menu entry keeps them:\n"
    "$XDG_DATA_HOME/veldim or ~/.local/share/veldim, which first gets the pre-entered lists.\n"
    "A command that writes says last which directory it wrote.\n"
    "\n"
    "Commands:\n"
    "  list                        one line a list: position, slot, pairs, name\n"
    "  export [LIST...]            the lists (all, or those named) as TSV, CSV, KVTML or an\n"
    "                              Anki package\n"
    "  import FILE                 new lists (or pairs for --append-to) from a TSV, CSV,\n"
    "                              Anki plain-text, KVTML, Anki package (.apkg), Mnemosyne,\n"
    "                              Pauker or WQL file; all or nothing; FILE -\n"
    "                              is standard input, read to its end\n"
    "  new NAME                    a new, empty list at the end\n"
    "  rename LIST NAME            gives a list a new name\n"
    "  delete LIST                 deletes a list (asks first, unless --yes)\n"
    "  check                       reports every damage of the three data files\n"
    "\n"
    "LIST is a list's slot number (see list; not its position in the menu) or its name.\n"
    "A file name that begins with - follows -- or is written ./-name. The commands that\n"
    "write refuse, writing nothing, while check finds damage in the lists in use. The\n"
    "options of a command: veldim-lists COMMAND --help.\n"
    "Exit status: 0 done; 1 failed, nothing written; 2 done, but lines were left out\n"
    "(import --skip-bad) or words cannot come back unchanged (export); 3 check found a\n"
    "change still being written (it is completed when the lists are next opened); 64 usage\n"
    "error.";

// One row of the command table. run() takes from it the options to parse, the number of arguments
// to accept and how to lock the store. The function of the command is chosen by name at the end of
// run(); a row without a line there would end in cmdCheck().
struct Command {
    QString name;
    QString arguments;  // for the usage line
    QList<QCommandLineOption> options;
    int minArgs, maxArgs;  // -1: any number
    // True keeps the store locked until the command ends and has it inspected for damage first.
    bool writes;
};

// Export and import share the option's names but not its help text, as they know different
// formats.
QCommandLineOption formatOption(const QString& formats) {
    return QCommandLineOption(QStringList{QStringLiteral("f"), QStringLiteral("format")},
                              QStringLiteral("The file format: %1.").arg(formats),
                              QStringLiteral("format"));
}

// The one list of commands and their options; run() goes through it twice, to find the command and
// then to parse for it. The native-locale option has a default for export but none for import,
// where cmdImport() must see whether the user gave it.
QList<Command> commands() {
    return {
        {QStringLiteral("list"), QString(), {}, 0, 0, false},
        {QStringLiteral("export"),
         QStringLiteral("[LIST...]"),
         {formatOption(QStringLiteral("tsv (default), csv, kvtml or apkg (an Anki package: "
                                      "one deck a list under the deck \"VELDIM\")")),
          QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                             QStringLiteral("Write to FILE instead of standard output: the "
                                            "whole file, or on a failure the old FILE kept. An "
                                            "Anki package needs it when standard output is a "
                                            "terminal."),
                             QStringLiteral("FILE")),
          QCommandLineOption(QStringLiteral("native-locale"),
                             QStringLiteral("KVTML: the locale of the native words (default en)."),
                             QStringLiteral("locale"), QStringLiteral("en"))},
         0,
         -1,
         false},
        {QStringLiteral("import"),
         QStringLiteral("FILE"),
         {formatOption(QStringLiteral("tsv, csv, anki (Anki's notes in plain text), kvtml, apkg "
                                      "(an Anki package: each deck a list), mnemosyne, pauker "
                                      "or wql (guessed when not given)")),
          QCommandLineOption(QStringLiteral("name"),
                             QStringLiteral("The name of the list, for a file of one list; or "
                                            "OLD=NEW, the name NEW for the file's list OLD "
                                            "(repeated for more)."),
                             QStringLiteral("NAME")),
          QCommandLineOption(QStringLiteral("names"),
                             QStringLiteral("New names for the file's lists: a line OLD=NEW (or "
                                            "OLD, a tab, NEW) for each."),
                             QStringLiteral("FILE")),
          QCommandLineOption(QStringLiteral("append-to"),
                             QStringLiteral("Add the pairs at the end of this existing list."),
                             QStringLiteral("LIST")),
          QCommandLineOption(QStringLiteral("skip-bad"),
                             QStringLiteral("Import the good lines, list the bad ones (exit "
                                            "status 2 when any was left out).")),
          QCommandLineOption(QStringLiteral("russian-column"),
                             QStringLiteral("The column of the Russian words (1 or 2; in an Anki "
                                            "file any column; of Mnemosyne, Pauker and WQL cards "
                                            "1 the front, 2 the back); found by its letters "
                                            "otherwise."),
                             QStringLiteral("N")),
          QCommandLineOption(QStringLiteral("russian-field"),
                             QStringLiteral("Anki package: the note field of the Russian words "
                                            "(found by its letters in each note type otherwise). "
                                            "The native word is the first other field that is "
                                            "not empty; HTML, sounds, pictures and cloze markup "
                                            "are dropped."),
                             QStringLiteral("NAME")),
          QCommandLineOption(QStringLiteral("native"),
                             QStringLiteral("KVTML: the identifier id of the native words (the "
                                            "first one that is not Russian otherwise)."),
                             QStringLiteral("N")),
          QCommandLineOption(QStringLiteral("native-locale"),
                             QStringLiteral("KVTML: the native words are those of the language "
                                            "with this locale (en also finds en_GB) or name."),
                             QStringLiteral("locale"))},
         1,
         1,
         true},
        {QStringLiteral("new"), QStringLiteral("NAME"), {}, 1, 1, true},
        {QStringLiteral("rename"), QStringLiteral("LIST NAME"), {}, 2, 2, true},
        {QStringLiteral("delete"),
         QStringLiteral("LIST"),
         {QCommandLineOption(QStringList{QStringLiteral("y"), QStringLiteral("yes")},
                             QStringLiteral("Delete without asking."))},
         1,
         1,
         true},
        {QStringLiteral("check"), QString(), {}, 0, 0, false},
    };
}

// ---- The store ---------------------------------------------------------------------------

QString directoryShown() {
    // Read when it is called: once run() has changed to the store's directory this is the store,
    // no longer the place the user started in.
    return QDir::toNativeSeparators(QDir::currentPath());
}

// The last line of a command that wrote.
void sayWhere() {
    out(QStringLiteral("The lists are in %1.").arg(directoryShown()));
}

// A slot number goes before a name: with "3" the list in slot 3 is taken, even when another list
// is named "3". Just when no list has that slot is "3" looked up as a name. A result is always one
// list; none or several of the same name end the command.
store::listops::ListInfo resolveList(const QList<store::listops::ListInfo>& lists,
                                     const QString& which) {
    bool number = false;
    const int slot = which.toInt(&number);
    if (number)
        for (const auto& l : lists)
            if (l.slot == slot) return l;
    // A number that is no slot may still be a list's name ("2024").
    QList<store::listops::ListInfo> found;
    // Compared exactly, so capitals and spaces count. The search goes on after a match in order to
    // notice a second list of the same name.
    for (const auto& l : lists)
        if (l.name == which) found.append(l);
    if (found.isEmpty() && number)
        throw Failure{
            QStringLiteral("No list is in slot %1 (see: %2 list).").arg(slot).arg(Program)};
    if (found.isEmpty())
        throw Failure{
            // Both values go into one arg() call, which replaces the markers in a single pass. A
            // name typed as "%2" is then shown as it is and not filled in with the program's name.
            QStringLiteral("No list is named \"%1\" (see: %2 list).").arg(which, Program)};
    if (found.size() > 1) {
        QStringList numbers;
        for (const auto& l : found) numbers << QString::number(l.slot);
        throw Failure{QStringLiteral("%1 lists are named \"%2\"; give the slot number instead "
                                     "(slots %3).")
                          .arg(found.size())
                          .arg(which, numbers.join(QStringLiteral(", ")))};
    }
    return found.first();
}

int cmdList() {
    // Position, slot and pairs are set to the right in 3, 4 and 5 places. The name is joined on
    // after the formatting, so a percent sign in it has no effect.
    for (const auto& l : store::listops::ReadLists())
        out(QString::asprintf("%3d %4d %5d  ", l.position, l.slot, l.pairs) + l.name);
    return ExitOk;
}

// The names the store keeps for itself in its directory, and those veldim-launch and this
// tool copy the pre-entered lists under.
QStringList storeOwnNames() {
    QStringList names = store::storeFileNames();
    // The pattern is the one seedStore() gives its copies; the two must change together, or an
    // export could be aimed at a copy in the making.
    for (const char* n : {store::ListFileName, store::IndexFileName, store::PairFileName})
        names << QStringLiteral(".%1.new").arg(QLatin1String(n));
    return names;
}

lists::Format exportFormat(const QCommandLineParser& p) {
    const QString formatText = p.value(QStringLiteral("format"));
    // TSV stands when --format is absent or its value is empty; an unknown name replaces it with
    // no value, which the test below refuses.
    std::optional<lists::Format> format = lists::Format::Tsv;
    if (!formatText.isEmpty()) format = lists::formatFromName(formatText);
    // formatFromName() serves import as well, so a format it knows may still be one that export
    // does not write. After this test cmdExport() has four cases to deal with.
    if (!format || (*format != lists::Format::Tsv && *format != lists::Format::Csv &&
                    *format != lists::Format::Kvtml && *format != lists::Format::Apkg))
        throw Failure{QStringLiteral("Unknown export format \"%1\"; use tsv, csv, kvtml or apkg.")
                          .arg(formatText),
                      ExitUsage};
    return *format;
}

// Whether standard input (0) or output (1) is a terminal. Where it cannot be asked, input
// is taken for one (so the hint on how to end it shows) and output is not.
bool isTerminal(int fd) {
#ifdef Q_OS_WIN
    return fd == 0;
#else
    return ::isatty(fd) == 1;
#endif
}

// Checked before the store is opened (or first filled): a zip file on a terminal is
// garbage on the screen and may leave it in a state the user has to reset.
void refuseBinaryOnTerminal(const QCommandLineParser& p) {
    // exportFormat() is called here first, so an unknown format too ends the command before a
    // directory is made or filled. A package sent into a pipe passes, since standard output is
    // then no terminal.
    const QString output = p.value(QStringLiteral("output"));
    if (exportFormat(p) == lists::Format::Apkg &&
        (output.isEmpty() || output == QLatin1String("-")) && isTerminal(1))
        throw Failure{QStringLiteral("An Anki package is not written to a terminal; write it to "
                                     "a file with -o FILE, or into a pipe. Nothing was written."),
                      ExitUsage};
}

// Works in three steps: refuse a target that belongs to the store, turn the chosen lists into text
// while counting what an import would not take back, then write the bytes in one go. What was
// counted does not stop the export; it makes the exit status 2.
int cmdExport(const QCommandLineParser& p, const QStringList& args) {
    const QString output = p.value(QStringLiteral("output"));
    if (!output.isEmpty() && output != QLatin1String("-")) {
        // The current directory is the store by now, while the user's file name still counts from
        // the start directory, hence userPath() for the one and currentPath() for the other.
        const QString own =
            tool::storeFileAt(userPath(output), QDir::currentPath(), storeOwnNames());
        if (!own.isEmpty())
            throw Failure{QStringLiteral("%1 is the file %2 of the lists in %3; an export never "
                                         "writes over the lists' own files. Nothing was written.")
                              .arg(output, own, directoryShown())};
    }
    const lists::Format format = exportFormat(p);

    const QList<store::listops::ListInfo> all = store::listops::ReadLists();
    QList<store::listops::ListInfo> chosen;
    if (args.isEmpty()) chosen = all;
    // Lists come out in the order they were named, and a list named twice comes out twice. One
    // unknown name ends the command before a byte is written.
    for (const QString& a : args) chosen.append(resolveList(all, a));

    // Counts reports, not lists or pairs: one pair can add two, for its Russian and its native
    // word. Only whether it is above 0 matters at the end.
    int changed = 0;
    QList<lists::ExportList> exported;
    // A damaged or hand-made store can hold any byte in a name or a native word.
    auto hasControl = [](const QString& text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    };
    for (const auto& l : chosen) {
        lists::ExportList e{l.name, {}};
        if (hasControl(l.name)) {
            ++changed;
            err(QStringLiteral("%1: the list in slot %2: its name holds a line break or another "
                               "control character; an import refuses it.")
                    .arg(Program)
                    .arg(l.slot));
        }
        // Pairs are counted from 1 in the messages.
        int k = 0;
        for (const store::WordPairRecord& r : store::listops::ReadListPairs(l.slot)) {
            ++k;
            // `ru.text` is exported even when some signs are unwritable; the count just decides
            // whether the pair is reported.
            const lists::CyrillicText ru = lists::toCyrillic(r.word);
            if (ru.unwritable > 0) {
                ++changed;
                err(QStringLiteral("%1: list \"%2\", pair %3 (\"%4\"): the Russian word holds %5 "
                                   "sign(s) typed with Shift, written as the symbols they show; an "
                                   "import refuses them.")
                        .arg(Program, l.name)
                        .arg(k)
                        .arg(r.nativeText)
                        .arg(ru.unwritable));
            }
            // A native word is reported once at most: the test for "#" comes into play only when
            // it holds no control character. In CSV and the other formats a leading "#" is not
            // reported.
            if (hasControl(r.nativeText)) {
                ++changed;
                err(QStringLiteral("%1: list \"%2\", pair %3: the native word holds a line break "
                                   "or another control character; an import refuses it.")
                        .arg(Program, l.name)
                        .arg(k));
            } else if (format == lists::Format::Tsv && r.nativeText.startsWith(QLatin1Char('#'))) {
                ++changed;
                err(QStringLiteral("%1: list \"%2\", pair %3 (\"%4\"): the native word begins with "
                                   "\"#\", which TSV cannot carry; an import reads it as a comment "
                                   "(use --format csv).")
                        .arg(Program, l.name)
                        .arg(k)
                        .arg(r.nativeText));
            }
            e.pairs.append({r.nativeText, ru.text});
        }
        exported.append(e);
    }

    // exportFormat() has let through just these four formats, so exactly one of the branches fills
    // `bytes`.
    QByteArray bytes;
    if (format == lists::Format::Tsv) bytes = lists::writeTsv(exported);
    if (format == lists::Format::Csv) bytes = lists::writeCsv(exported);
    if (format == lists::Format::Kvtml) {
        // A single list gives the document its own name; several, or none, get the general title.
        const QString title =
            exported.size() == 1 ? exported.first().name : QStringLiteral("VELDIM word lists");
        bytes = lists::writeKvtml(exported, p.value(QStringLiteral("native-locale")), title);
    }
    if (format == lists::Format::Apkg) {
        QString why;
        bytes = lists::writeAnkiPackage(exported, why);
        // An empty result means failure, with the reason in `why`. It is caught before the target
        // is opened, so an existing file stays as it is.
        if (bytes.isEmpty())
            throw Failure{QStringLiteral("The Anki package could not be made: %1.").arg(why)};
    }

    // The name as typed goes into the messages, the full path to the system.
    const QString shownTarget = p.value(QStringLiteral("output"));
    const QString target = userPath(shownTarget);
    if (target.isEmpty() || target == QLatin1String("-")) {
        // fwrite() may leave the bytes in its buffer, so a full disk or a closed pipe can show up
        // only at fflush(); without that test the command could report success for a cut-off
        // export. No summary follows, as it would end up among the exported data.
        if (std::fwrite(bytes.constData(), 1, bytes.size(), stdout) != size_t(bytes.size()) ||
            std::fflush(stdout) != 0 || std::ferror(stdout))
            throw Failure{QStringLiteral("The lists could not be written to standard output: %1.")
                              .arg(store::systemReason(errno))};
    } else {
        tool::writeWholeFile(target, shownTarget, bytes);
        // A target such as /dev/stdout or a pipe may lead to the same place as standard output,
        // and the summary line would then be mixed into the data.
        if (!QFileInfo(target).isFile()) return changed > 0 ? ExitSkipped : ExitOk;
        int pairs = 0;
        for (const auto& e : exported) pairs += e.pairs.size();
        out(QStringLiteral("Exported %1 list(s) with %2 word pair(s) to %3.")
                .arg(exported.size())
                .arg(pairs)
                .arg(shownTarget));
    }
    return changed > 0 ? ExitSkipped : ExitOk;
}

// `path` is where the file is, `name` what the user typed: it is used in messages, and "-" in it
// selects standard input.
QByteArray readUserFile(const QString& path, const QString& name) {
    if (name == QLatin1String("-")) {
        // The hint goes to standard error, and only when someone is typing; a pipe ends by itself.
        if (isTerminal(0))
            err(QStringLiteral("%1: reading the words from the terminal; end them with Ctrl-D.")
                    .arg(Program));
        try {
            return tool::readStandardInput(lists::MaxImportBytes);
        } catch (const tool::FileError& e) {
            throw Failure{e.message};
        }
    }
    QByteArray bytes;
    // Here a failure comes back as text, an empty one meaning success, while readStandardInput()
    // throws. Both leave this function as a Failure.
    const QString error = lists::readImportFile(path, name, bytes);
    if (!error.isEmpty()) throw Failure{error};
    return bytes;
}

// Gives -1 when the option is absent, so `low` has to be 0 or more for a caller to tell the two
// apart. Text that is no number, or one outside `low` to `high`, is a usage error.
int optionNumber(const QCommandLineParser& p, const QString& option, int low, int high) {
    if (!p.isSet(option)) return -1;
    bool ok = false;
    const int n = p.value(option).toInt(&ok);
    if (!ok || n < low || n > high)
        throw Failure{QStringLiteral("--%1 takes a number from %2 to %3, not \"%4\".")
                          .arg(option)
                          .arg(low)
                          .arg(high)
                          .arg(p.value(option)),
                      ExitUsage};
    return n;
}

// The options are checked first, then the input is read, then planImport() works out the whole
// change without writing it, and only a plan that passes goes to writeImport(). This order is what
// makes an import all or nothing.
int cmdImport(const QCommandLineParser& p, const QString& fileName) {
    lists::ImportOptions options;
    // Without --format the field stays empty, and the format is guessed from the input.
    if (p.isSet(QStringLiteral("format"))) {
        options.format = lists::formatFromName(p.value(QStringLiteral("format")));
        if (!options.format)
            throw Failure{
                QStringLiteral("Unknown import format \"%1\"; use tsv, csv, anki, kvtml, apkg, "
                               "mnemosyne, pauker or wql.")
                    .arg(p.value(QStringLiteral("format"))),
                ExitUsage};
    }
    // --name NAME for a file's one list, --name OLD=NEW and --names FILE for any of them.
    for (const QString& v : p.values(QStringLiteral("name"))) {
        // The first "=" divides the value: "Food=Meals=1" gives the list Food the name "Meals=1".
        // Of several values without "=" the last one counts.
        if (v.contains(QLatin1Char('=')))
            options.renames.insert(v.section(QLatin1Char('='), 0, 0),
                                   v.section(QLatin1Char('='), 1));
        else
            options.listName = v;
    }
    if (p.isSet(QStringLiteral("names"))) {
        const QString names = p.value(QStringLiteral("names"));
        QList<lists::Problem> problems;
        const auto map = lists::readNameMap(readUserFile(userPath(names), names), problems);
        // One bad line in the names file ends the command, and the first is the one shown, as
        // file, line and reason.
        if (!problems.isEmpty())
            throw Failure{
                QStringLiteral("%1:%2: %3").arg(names).arg(problems[0].line).arg(problems[0].what),
                ExitUsage};
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            options.renames.insert(it.key(), it.value());
    }
    if ((p.isSet(QStringLiteral("name")) || p.isSet(QStringLiteral("names"))) &&
        p.isSet(QStringLiteral("append-to")))
        throw Failure{QStringLiteral("--name and --append-to do not go together."), ExitUsage};
    options.skipBad = p.isSet(QStringLiteral("skip-bad"));
    // Columns start at 1, so 0 is free to mean "not given"; max() turns the -1 of an absent option
    // into it.
    options.read.russianColumn =
        std::max(0, optionNumber(p, QStringLiteral("russian-column"), 1, 1000));
    // 0 is a valid identifier here, so an absent option stays -1, and the test below asks for 0 or
    // more.
    options.read.nativeIdentifier = optionNumber(p, QStringLiteral("native"), 0, 1000000);
    options.read.nativeLocale = p.value(QStringLiteral("native-locale"));
    options.read.russianField = p.value(QStringLiteral("russian-field"));
    // This works because import's --native-locale has no default; with one, each use of --native
    // would be refused here.
    if (options.read.nativeIdentifier >= 0 && !options.read.nativeLocale.isEmpty())
        throw Failure{QStringLiteral("--native and --native-locale do not go together."),
                      ExitUsage};

    // The store is already locked at this point, so while the words are typed at a terminal other
    // holders of the lock have to wait.
    const QByteArray content = readUserFile(userPath(fileName), fileName);
    const QList<store::listops::ListInfo> current = store::listops::ReadLists();
    for (const auto& l : current) options.existingNames << l.name;  // a new name avoids them
    std::optional<store::listops::ListInfo> target;
    // Looked up before the plan is made, so an unknown or ambiguous list ends the command without
    // the file being examined.
    if (p.isSet(QStringLiteral("append-to")))
        target = resolveList(current, p.value(QStringLiteral("append-to")));

    // The plan is told how many lists the store still has room for, which is MaxLists less those
    // present, and, when pairs are added to a list, how many that list holds already. It can thus
    // find an overflow before a write.
    const lists::ImportPlan plan =
        lists::planImport(fileName, content, options, store::MaxLists - int(current.size()),
                          target ? std::optional<int>(target->pairs) : std::nullopt);
    // Notes and errors go to standard error, so standard output carries just the result.
    for (const QString& n : plan.notes) err(n);
    for (const QString& e : plan.errors) err(e);
    // The plan decides, not whether messages appeared: with --skip-bad the lines left out are
    // listed above and the import still goes on.
    if (!lists::planWritable(plan)) {
        err(QStringLiteral("%1: %2 error(s); nothing was imported.")
                .arg(Program)
                .arg(plan.errorCount));
        return ExitFailed;
    }

    // With a slot the pairs are added to that list; without one new lists are made.
    const lists::ImportWritten written =
        lists::writeImport(plan, target ? std::optional<int>(target->slot) : std::nullopt);
    if (target)
        out(QStringLiteral("Added %1 word pair(s) from %2 to the list \"%3\".")
                .arg(written.pairs)
                .arg(fileName, target->name));
    else
        out(QStringLiteral("Imported %1 list(s) with %2 word pair(s) from %3.")
                .arg(written.lists)
                .arg(written.pairs)
                .arg(fileName));
    if (plan.skipped > 0)
        err(QStringLiteral("%1: %2 line(s) left out (see above).").arg(Program).arg(plan.skipped));
    sayWhere();
    // Lines left out give status 2 although the import was written, so a script can tell a
    // complete import from a partial one.
    return plan.skipped > 0 ? ExitSkipped : ExitOk;
}

void refuseName(const QString& name) {
    // cmdNew() and cmdRename() come here before they touch the store. A name of spaces alone is
    // called empty, whatever nameProblem() said of it.
    QString why = lists::nameProblem(name);
    if (name.trimmed().isEmpty()) why = QStringLiteral("the list name is empty");
    if (!why.isEmpty()) {
        // The reason becomes the start of a sentence here. It is not empty at this point, so it
        // has a first character.
        why[0] = why[0].toUpper();
        throw Failure{why + QStringLiteral(". Nothing was written.")};
    }
}

int cmdNew(const QString& name) {
    refuseName(name);
    const int slot = store::listops::CreateList(name);
    // The slot is shown because the other commands accept it as LIST, also when several lists
    // share the name.
    out(QStringLiteral("Created the list \"%1\" in slot %2.").arg(name).arg(slot));
    sayWhere();
    return ExitOk;
}

int cmdRename(const QString& which, const QString& name) {
    refuseName(name);
    // Looked up after the new name has passed, so with both at fault the user hears of the new
    // name first.
    const auto l = resolveList(store::listops::ReadLists(), which);
    if (l.name == name) {  // as the menu does, nothing is written for the same name
        out(QStringLiteral("The list \"%1\" has that name already; nothing was written.")
                .arg(name));
        return ExitOk;
    }
    // RenameList() and DeleteList() take the position in the menu, while ReadListPairs() and
    // writeImport() take the slot. Both are plain integers, so the compiler does not notice a
    // mix-up.
    store::listops::RenameList(l.position, name);
    out(QStringLiteral("Renamed the list \"%1\" as \"%2\".").arg(l.name, name));
    sayWhere();
    return ExitOk;
}

int cmdDelete(const QCommandLineParser& p, const QString& which) {
    // Looked up before the question, so an unknown list fails at once and the question can show
    // the stored name and the number of pairs.
    const auto l = resolveList(store::listops::ReadLists(), which);
    if (!p.isSet(QStringLiteral("yes"))) {
        // An answer from a pipe is not accepted, even "y": the input of a script could hold it by
        // chance. Such callers have to give --yes.
        if (!isTerminal(0))
            throw Failure{
                QStringLiteral("delete asks before it deletes, and there is no terminal "
                               "to ask on; give --yes to delete without asking.")};
        // Printed directly and not through err(), which would end the line: the cursor has to wait
        // behind the question. The name therefore passes through shownText() here. Standard error
        // keeps the question visible when standard output goes to a file.
        std::fprintf(stderr, "%s",
                     QStringLiteral("Remove the list: %1 (%2 word %3)? [y/N] ")
                         .arg(lists::shownText(l.name))
                         .arg(l.pairs)
                         .arg(l.pairs == 1 ? QStringLiteral("pair") : QStringLiteral("pairs"))
                         .toUtf8()
                         .constData());
        std::fflush(stderr);
        QTextStream in(stdin);
        // At the end of the input (Ctrl-D) the answer is empty and counts as no, as does anything
        // but "y" or "yes" in capitals or small letters.
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
            out(QStringLiteral("Nothing was deleted."));
            return ExitFailed;
        }
    }
    // The lock was taken before the list was looked up and is still held, so no other holder of it
    // can have moved the list to another position while the question stood.
    store::listops::DeleteList(l.position);
    out(QStringLiteral("Deleted the list \"%1\".").arg(l.name));
    sayWhere();
    return ExitOk;
}

// A finding without a file concerns the store as a whole and is shown as its bare text. A record
// below 0 means the file as a whole; otherwise the line starts like "VDLX.dat, record 3: ".
QString findingText(const store::Finding& f) {
    if (f.file.isEmpty()) return f.what;
    const QString where =
        f.record >= 0 ? QStringLiteral("%1, record %2").arg(f.file).arg(f.record) : f.file;
    return QStringLiteral("%1: %2%3")
        .arg(where, f.what, f.inUse ? QString() : QStringLiteral(" (in a part no list uses)"));
}

// The program writes nothing into a store once it has found damage; neither does the tool.
// Damage only in parts no list uses does not stop a change.
void refuseDamagedStore() {
    // Collected before they are shown, since the closing message needs their number. run() calls
    // this after an unfinished change has been completed, so files halfway through one are not
    // taken for damaged.
    QStringList found;
    for (const store::Finding& f : store::InspectStore())
        if (f.inUse) found << findingText(f);
    if (found.isEmpty()) return;
    // To standard error, as the reason for a refusal; cmdCheck() prints the same lines to standard
    // output, where they are the result.
    for (const QString& f : found) err(f);
    throw Failure{QStringLiteral("The lists in %1 are damaged (%2 damage(s), see above; %3 check "
                                 "tells them again). Nothing was written.")
                      .arg(directoryShown())
                      .arg(found.size())
                      .arg(Program)};
}

// Reads the store without completing a pending change, which run() leaves alone for this command.
// The end is one of three: damage gives 1, a change that can be completed and nothing else gives
// 3, and no finding gives 0.
int cmdCheck() {
    QList<store::Finding> findings = store::InspectStore();
    // A change whose journal or switch file the next opening completes is no damage: its
    // files are between the states before and after it.
    bool inProgress = false;
    // An empty text has two causes, no pending change or one that can be completed; the test of
    // recoveryPending() further down tells them apart.
    const QString problem = store::recoveryPending() ? store::pendingChangeProblem() : QString();
    // A pending change that cannot be completed is itself damage. It gets no file and no record,
    // so findingText() shows its text alone.
    if (!problem.isEmpty()) findings << store::Finding{QString(), -1, problem, true};
    if (store::recoveryPending() && problem.isEmpty()) {
        inProgress = true;
        // Drops what was found about the journal, the switch file or a temporary file as a whole,
        // which belong to a change under way. Findings about the three data files stay, as does
        // one with a record number, so real damage still shows during a change.
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [](const store::Finding& f) {
                                          return f.record < 0 && storeOwnNames().contains(f.file) &&
                                                 f.file != QLatin1String(store::ListFileName) &&
                                                 f.file != QLatin1String(store::IndexFileName) &&
                                                 f.file != QLatin1String(store::PairFileName);
                                      }),
                       findings.end());
    }
    for (const store::Finding& f : findings) out(findingText(f));
    // With damage left over the pending change is not mentioned, and the status is that of damage.
    if (inProgress && findings.isEmpty()) {
        out(QStringLiteral("A change of the lists in %1 is still being written; it is completed "
                           "when the lists are next opened (by VELDIM or a command of %2 that "
                           "writes).")
                .arg(directoryShown(), Program));
        return ExitInProgress;
    }
    // Damage in parts no list uses counts here too, so check can fail on a store that
    // refuseDamagedStore() still lets the writing commands change.
    if (!findings.isEmpty()) {
        err(QStringLiteral("%1: %2 damage(s) found in the lists of %3.")
                .arg(Program)
                .arg(findings.size())
                .arg(directoryShown()));
        return ExitFailed;
    }
    out(QStringLiteral("No damage found in the lists of %1.").arg(directoryShown()));
    return ExitOk;
}

// Parses twice, first to find the command and then with that command's options alone. After that
// it chooses the store's directory, fills it if needed, completes an unfinished change, refuses a
// damaged store to writing commands, and calls the command. The steps depend on this order:
// arguments are judged before a directory is created, and damage is looked for after recovery.
int run(const QStringList& arguments) {
    QCommandLineOption directory(QStringList{QStringLiteral("C"), QStringLiteral("directory")},
                                 QStringLiteral("Work on the store in DIR, not the current "
                                                "directory."),
                                 QStringLiteral("DIR"));
    // First pass: the command, with every option known, so that none is an error yet.
    QCommandLineParser first;
    first.addHelpOption();
    first.addVersionOption();
    first.addOption(directory);
    QStringList known;
    // An option that takes a value must be known even in this pass: in "-o a.tsv export" the
    // parser would otherwise take a.tsv for the command.
    for (const Command& c : commands())
        for (QCommandLineOption o : c.options) {
            // The last name is the long one. "format" and "native-locale" occur in both export and
            // import, and a parser does not take the same name twice, so the first one found
            // stands for both here; its help text and default are not used.
            if (known.contains(o.names().last())) continue;
            known << o.names().last();
            o.setFlags(QCommandLineOption::HiddenFromHelp);  // shown by "COMMAND --help"
            first.addOption(o);
        }
    first.addPositionalArgument(QStringLiteral("command"),
                                QStringLiteral("What to do (see above)."));
    first.setApplicationDescription(QString::fromUtf8(Summary));
    // The result is ignored on purpose: the second parser judges errors, knowing which options
    // belong to the command.
    first.parse(arguments);
    const QStringList positional = first.positionalArguments();
    if (positional.isEmpty()) {
        // showVersion() and showHelp() end the program, so the lines after them run only when
        // neither was asked for. The version is available just here: the second parser has no such
        // option, and "list --version" is an error.
        if (first.isSet(QStringLiteral("version"))) first.showVersion();
        if (first.isSet(QStringLiteral("help"))) first.showHelp(0);
        throw Failure{QStringLiteral("No command given."), ExitUsage};
    }
    const QString name = positional.first();
    std::optional<Command> command;
    // Copied into the optional, because the table returned by commands() is gone after the loop.
    for (const Command& c : commands())
        if (c.name == name) command = c;
    if (!command) {
        if (first.isSet(QStringLiteral("help"))) first.showHelp(0);
        throw Failure{QStringLiteral("Unknown command \"%1\".").arg(name), ExitUsage};
    }

    QCommandLineParser p;
    p.addHelpOption();
    p.addOption(directory);
    for (const QCommandLineOption& o : command->options) p.addOption(o);
    p.addPositionalArgument(command->name, QStringLiteral("The command."));
    // The first word names the argument in the help and the whole text is its syntax: "LIST NAME"
    // is entered as LIST, with "LIST NAME" in the usage line.
    if (!command->arguments.isEmpty())
        p.addPositionalArgument(command->arguments.section(QLatin1Char(' '), 0, 0), QString(),
                                command->arguments);
    p.setApplicationDescription(QString::fromUtf8(Summary));
    if (!p.parse(arguments)) {
        // "-words.tsv" reads as the options -w -o -r ...: say how to name such a file.
        for (const QString& a : arguments.mid(1))
            if (a.size() > 2 && a.startsWith(QLatin1Char('-')) &&
                !a.startsWith(QLatin1String("--")) &&
                (a.contains(QLatin1Char('.')) || QFileInfo::exists(a)))
                throw Failure{
                    p.errorText() +
                        QStringLiteral(" For the file \"%1\", write -- %1 or ./%1.").arg(a),
                    ExitUsage};
        throw Failure{p.errorText(), ExitUsage};
    }
    // Comes before the arguments are counted, so "rename --help" works without a list and a name.
    if (p.isSet(QStringLiteral("help"))) p.showHelp(0);
    // The command's own name is the first positional argument and is dropped.
    const QStringList args = p.positionalArguments().mid(1);
    // A maximum of -1 skips the upper test, so export takes as many lists as are named.
    if (args.size() < command->minArgs || (command->maxArgs >= 0 && args.size() > command->maxArgs))
        throw Failure{
            QStringLiteral("%1 takes %2.")
                .arg(command->name, command->arguments.isEmpty() ? QStringLiteral("no arguments")
                                                                 : command->arguments),
            ExitUsage};

    if (name == QLatin1String("export")) refuseBinaryOnTerminal(p);

    // Has to come before setCurrent(): userPath() builds the user's file names from this
    // directory.
    startDirectory = QDir::currentPath();
    bool seed = false;
    // A directory given with -C is used as it is: it need not hold a store, and the pre-entered
    // lists are not copied into it.
    if (p.isSet(directory)) {
        const QString dir = p.value(directory);
        if (!QFileInfo(dir).isDir())
            throw Failure{QStringLiteral("%1: there is no such directory.").arg(dir)};
        if (!QDir::setCurrent(dir))
            throw Failure{QStringLiteral("%1: cannot work in this directory.").arg(dir)};
    } else if (!tool::holdsStore(startDirectory)) {
        // The lists VELDIM shows: those of its menu entry's directory, which gets the
        // pre-entered lists the first time, as veldim-launch gives them.
        const QString dir = tool::dataDirectory();
        // mkpath() also succeeds when the directory exists already, so this serves the first use
        // and the later ones alike.
        if (!QDir().mkpath(dir) || !QDir::setCurrent(dir))
            throw Failure{QStringLiteral("%1: cannot work in this directory.")
                              .arg(QDir::toNativeSeparators(dir))};
        // Without starter lists beside the program the directory is used as it is found.
        seed = !tool::holdsStore(dir) && !tool::starterDirectory().isEmpty();
    }

    // Writing commands hold the store for as long as they run; reading ones need not.
    store::StoreLock lock;
    // Filling the directory is a write, so the first use takes the lock even for a reading command
    // such as list.
    if ((command->writes || seed) && !lock.tryLock()) throw Failure{lock.error()};
    // Asked again under the lock: another program may have filled the directory since `seed` was
    // set, and its lists would be overwritten.
    if (seed && !tool::holdsStore(QDir::currentPath()))
        tool::seedStore(QDir::currentPath(), tool::starterDirectory());
    if (!command->writes) lock.unlock();
    // check is left out because it reports a pending change and must not complete it.
    if (name != QLatin1String("check") && store::recoveryPending()) {
        // A change a stop left unfinished is completed first, as the program does at every
        // opening of the store; a reading command does it only when no program holds the
        // store (the one that does completes it itself).
        if (!lock.isLocked() && !lock.tryLock())
            throw Failure{
                lock.heldByOther()
                    ? QStringLiteral("A change of the lists in %1 is not finished yet, and "
                                     "another program holds them; try again when it has "
                                     "opened them.")
                          .arg(directoryShown())
                    : lock.error()};
        store::RecoverStore();
        if (!command->writes) lock.unlock();
    }
    // After the recovery above, as the files of an unfinished change lie between two states and
    // could look damaged.
    if (command->writes) refuseDamagedStore();

    if (name == QLatin1String("list")) return cmdList();
    if (name == QLatin1String("export")) return cmdExport(p, args);
    // The number of arguments was checked above, so value(0), and value(1) for rename, are really
    // there.
    if (name == QLatin1String("import")) return cmdImport(p, args.value(0));
    if (name == QLatin1String("new")) return cmdNew(args.value(0));
    if (name == QLatin1String("rename")) return cmdRename(args.value(0), args.value(1));
    if (name == QLatin1String("delete")) return cmdDelete(p, args.value(0));
    // The name was found in the table and the others are dealt with above, so check is what
    // remains.
    return cmdCheck();
}

}  // namespace

int main(int argc, char** argv) {
    // Made before run(), which needs it for the arguments and, through starterDirectory(), for the
    // directory the program lies in.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Program);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELDIM_VERSION));
    // Set before run() so that what the store reports of damage goes to standard error through
    // err(), which makes it one line that cannot act on the terminal.
    store::damage::setHandler([](const QString& message) { err(message); });
    try {
        // Commands report success by their return value and failure by throwing. The three kinds
        // of exception meet here and become one line and an exit status; a Failure brings its own
        // status, the other two give 1.
        return run(app.arguments());
    } catch (const Failure& f) {
        err(Program + QStringLiteral(": ") + f.message);
        if (f.status == ExitUsage) err(QStringLiteral("Try '%1 --help'.").arg(Program));
        return f.status;
    } catch (const store::StoreError& e) {
        err(Program + QStringLiteral(": ") + e.text());
        return ExitFailed;
    } catch (const tool::FileError& e) {
        err(Program + QStringLiteral(": ") + e.message);
        return ExitFailed;
    }
}
