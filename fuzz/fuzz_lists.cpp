// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the word-list readers and the import's checks: each input is a file of
// one of the formats (its first byte picks the format, or the guess from a file name; the
// second the options; a first byte of 128 or more adds names the store has and a rename),
// read and planned as `veldim-lists import` does. Findings: a crash,
// a sanitizer report, an exception, a hang, and these broken promises:
//  - the reading takes memory out of proportion to the file (more than MemoryBase plus
//    MemoryPerByte for each byte of it);
//  - a problem, a note or an error names a line the file does not have;
//  - an import refused without --skip-bad still has lists to write, or lists of more than
//    99 pairs, more lists than there is room for, words the store cannot hold, a name
//    twice or one the store has;
//  - an import that the plan allows, written into an empty directory, leaves a store that
//    the inspection does not find sound, or lists other than the plan's;
//  - the reading or the planning writes anything.
#include "scratchdir.h"

#include "lists/formats.h"
#include "lists/import.h"
#include "store/cp1252.h"
#include "store/inspect.h"
#include "store/listops.h"
#include "store/storeerror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t MemoryBase = 48u << 20;
constexpr size_t MemoryPerByte = 600;

std::atomic<size_t> current{0};
std::atomic<size_t> peak{0};
void onMalloc(const volatile void*, size_t size) {
    const size_t now = current += size;
    size_t p = peak.load();
    while (now > p && !peak.compare_exchange_weak(p, now)) {
    }
}
void onFree(const volatile void* ptr) {
    // The hook is given no size; ASan knows it for what it allocated.
    if (ptr && __sanitizer_get_ownership(const_cast<const void*>(ptr)))
        current -= __sanitizer_get_allocated_size(const_cast<const void*>(ptr));
}

using fuzzscratch::backFd;
using fuzzscratch::baseDir;
using fuzzscratch::removeTree;

int entryCount() {
    int n = 0;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
        closedir(d);
    }
    return n;
}

[[noreturn]] void finding(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "finding: %s%s%s\n", what, detail.isEmpty() ? "" : ": ",
                 detail.toLocal8Bit().constData());
    fuzzscratch::leaveBaseDir();
    std::abort();
}

void checkLine(int line, int lines, const QString& what) {
    if (line < 0 || line > lines)
        finding("a line the file does not have",
                QStringLiteral("%1 of %2: %3").arg(line).arg(lines).arg(what));
}

// "FILE:LINE: ..." or "FILE: ...".
void checkMessageLine(const QString& message, const QString& file, int lines) {
    if (!message.startsWith(file + QLatin1Char(':')))
        finding("a message without the file", message);
    const QString rest = message.mid(file.size() + 1);
    if (rest.startsWith(QLatin1Char(' '))) return;
    bool ok = false;
    const int line = rest.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    if (!ok) finding("a message without a line or a blank", message);
    checkLine(line, lines, message);
}

const char* const FileNames[] = {"words.tsv", "words.csv", "notes.txt", "words.kvtml",
                                 "words.txt", "words",     "words.xml", "words.tab"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::makeBaseDir(fuzzscratch::scratchRoot(), "veldim-fuzz-lists-");
    store::damage::setHandler([](const QString&) {});
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t pick = data[0], flags = data[1];
    const QByteArray content(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    // Line breaks as XML counts them (CR LF, CR, LF), which is never fewer than the LFs.
    int lines = 1;
    for (qsizetype i = 0; i < content.size(); ++i)
        if (content[i] == '\n' ||
            (content[i] == '\r' && (i + 1 == content.size() || content[i + 1] != '\n')))
            ++lines;

    lists::ImportOptions options;
    QString file;
    if (pick < 4) {
        options.format = lists::Format(pick);
        file = QStringLiteral("f.in");
    } else {
        file = QString::fromLatin1(FileNames[pick % 8]);  // the format guessed
    }
    options.skipBad = flags & 1;
    options.read.russianColumn = (flags >> 1) & 3;
    if (flags & 8) options.listName = QStringLiteral("Named");
    // Names the store has and names the user chose: the suffixes and renames of the rules.
    if (pick >= 128) {
        options.existingNames = {QStringLiteral("f"), QStringLiteral("words"),
                                 QStringLiteral("Food")};
        options.renames.insert(QStringLiteral("Food"), QStringLiteral("Named"));
    }
    if (flags & 16) options.read.nativeIdentifier = (flags >> 5) & 3;
    const bool append = (flags & 0x80) && !(flags & 8);
    const int existing = append ? 95 : 0;

    // A directory of its own, so that a write of the planning would be seen.
    std::string dir = baseDir + "/input-XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
    store::damage::resetForTests();

    // The reading and the plan, measured from what is in use before them.
    const lists::Format format = options.format.value_or(lists::guessFormat(file, content));
    const size_t before = current.load();
    peak = before;
    const lists::ReadResult read = lists::readFile(format, content, options.read);
    const lists::ImportPlan plan =
        lists::planImport(file, content, options, store::MaxLists - (append ? 1 : 0),
                          append ? std::optional<int>(existing) : std::nullopt);
    // A packed file (an Anki package, a zip or gzip) is bounded by what it may unpack to, not
    // by its size, and its "lines" are notes and lines of what it unpacks to.
    const bool packed = content.startsWith("PK") || content.startsWith("\x1f\x8b");
    if (packed) lines = INT_MAX;
    const size_t used = peak.load() - before;
    if (!packed && used > MemoryBase + MemoryPerByte * size)
        finding("memory out of proportion to the file",
                QStringLiteral("%1 bytes for %2").arg(used).arg(size));
    if (entryCount() != 0) finding("reading and planning wrote into the directory");

    for (const auto* problems : {&read.problems, &read.badLines, &read.notes})
        for (const lists::Problem& p : *problems) checkLine(p.line, lines, p.what);
    for (const lists::TextList& l : read.lists) {
        checkLine(l.line, lines, l.name);
        for (const lists::TextPair& p : l.pairs) checkLine(p.line, lines, p.native);
    }
    for (const QString& m : plan.errors + plan.notes) checkMessageLine(m, file, lines);
    if (plan.errorCount < plan.errors.size() - 1 ||
        (plan.errorCount <= lists::MaxShownErrors && plan.errorCount != plan.errors.size()))
        finding("errors miscounted");

    const bool refused = !plan.errors.isEmpty() && (!options.skipBad || plan.skipped == 0);
    if (refused && !plan.lists.isEmpty()) finding("a refused import with lists to write");
    if (plan.lists.size() > (append ? 1 : store::MaxLists - (append ? 1 : 0)))
        finding("more lists than there is room for");
    int total = 0;
    QStringList names = options.existingNames;
    for (const lists::PlannedList& l : plan.lists) {
        if (!append && names.contains(l.name)) finding("a list name twice", l.name);
        names << l.name;
        total += l.pairs.size();
        if (!append && (l.pairs.size() > store::MaxPairs || !lists::nameProblem(l.name).isEmpty()))
            finding("a list the store cannot hold", l.name);
        for (const store::WordPairRecord& r : l.pairs)
            if (!lists::nativeProblem(r.nativeText).isEmpty())
                finding("a native word the store cannot hold", r.nativeText);
    }
    if (append && existing + total > store::MaxPairs) finding("an append past 99 pairs");

    // Written as the tool writes it.
    try {
        int slot = 0;
        if (append) {
            QList<store::WordPairRecord> base(existing);
            for (auto& r : base) {
                r.nativeText = QStringLiteral("x");
                r.word = store::blankGlyphWord();
                r.word[0] = 24;
            }
            slot = store::listops::AddLists({{QStringLiteral("Base"), base}}).first();
        }
        if (!refused && !plan.lists.isEmpty()) {
            if (append) {
                store::listops::AppendPairs(slot, plan.lists.first().pairs);
            } else {
                QList<store::listops::NewList> lists;
                for (const auto& l : plan.lists) lists.append({l.name, l.pairs});
                store::listops::AddLists(lists);
            }
            for (const store::Finding& f : store::InspectStore())
                if (f.inUse)
                    finding("the imported store is not sound", f.file + QLatin1Char(' ') + f.what);
            const QList<store::listops::ListInfo> now = store::listops::ReadLists();
            if (append) {
                if (now.size() != 1 || now[0].pairs != existing + total)
                    finding("the appended list differs from the plan");
            } else {
                if (now.size() != plan.lists.size()) finding("the lists differ from the plan");
                for (int i = 0; i < now.size(); ++i) {
                    if (now[i].name != plan.lists[i].name ||
                        now[i].pairs != plan.lists[i].pairs.size())
                        finding("a list differs from the plan", now[i].name);
                    const QList<store::WordPairRecord> pairs =
                        store::listops::ReadListPairs(now[i].slot);
                    for (int k = 0; k < pairs.size(); ++k)
                        if (pairs[k].nativeText != plan.lists[i].pairs[k].nativeText ||
                            pairs[k].word != plan.lists[i].pairs[k].word)
                            finding("a pair differs from the plan", pairs[k].nativeText);
                }
            }
        }
    } catch (const store::StoreError& e) {
        finding("the store refused a planned import", e.what());
    }
    if (fchdir(backFd) != 0) std::abort();
    removeTree(dir);
    return 0;
}
