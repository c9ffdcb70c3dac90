// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the readers of the three data files: every input is turned into a store
// directory of its own (see storeinput.h), the three files and the journal, switch and
// temporary files a stop leaves, which is then inspected, read the way the list tool reads
// it (read only), and opened and read the way the program does at start and on each
// screen, then compacted and edited the way the list editor does and renamed the way the
// main menu does. A refusal (StoreError) is the expected outcome for a bad store.
// Findings: a crash, a sanitizer report, any other exception, a hang, and these broken
// promises:
//  - the inspection, a read-only open or a read-only read writes anything;
//  - a read that succeeds gives a count over 99, an entry outside VDBU.dat, a pair other
//    than the record its entry names, or a text or glyph its field cannot hold;
//  - a read-only open succeeds while a change waits to be completed;
//  - the read-only reading and the program's reading of a list differ;
//  - a refused recovery, or any write once damage has been reported, changes the directory;
//    a write succeeds once damage has been reported;
//  - a recovery leaves a journal, switch or temporary file behind;
//  - a store the inspection finds sound (in the lists in use) is refused by the program,
//    its compaction, its edits or a rename;
//  - a compaction, an edit or a rename changes a list other than it should, or leaves the
//    store unsound.
#include "scratchdir.h"
#include "storeinput.h"

#include "store/inspect.h"
#include "store/journal.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string inputDir;
using fuzzscratch::backFd;
using fuzzscratch::baseDir;
using fuzzscratch::removeTree;

[[noreturn]] void finding(const char* what, const std::string& detail = std::string()) {
    std::fprintf(stderr, "finding: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    fuzzscratch::leaveBaseDir();
    std::abort();
}

std::vector<std::string> entries() {
    std::vector<std::string> names;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The whole directory: names, kinds, the bytes of every file, and the times and inodes
// that any write or rename changes.
struct Entry {
    mode_t mode;
    std::string bytes;
    long mtimeSec, mtimeNsec;
    ino_t inode;
    bool operator==(const Entry& o) const {
        return mode == o.mode && bytes == o.bytes && mtimeSec == o.mtimeSec &&
               mtimeNsec == o.mtimeNsec && inode == o.inode;
    }
    bool operator!=(const Entry& o) const { return !(*this == o); }
};
using Snapshot = std::map<std::string, Entry>;

std::string readBytes(const char* name) {
    std::string bytes;
    const int fd = open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return bytes;
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    close(fd);
    return bytes;
}

Snapshot snapshot() {
    Snapshot all;
    for (const std::string& n : entries()) {
        struct stat st;
        if (lstat(n.c_str(), &st) != 0) continue;
        all[n] = {st.st_mode, S_ISREG(st.st_mode) ? readBytes(n.c_str()) : std::string(),
                  st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino};
    }
    return all;
}

// The temporaries of work never decided, which a recovery deletes.
const char* const Temporaries[] = {store::CompactTempName, "czTNX.tmp", "czTLX.tmp"};

Snapshot only(const Snapshot& s, const std::vector<const char*>& names) {
    Snapshot part;
    for (const char* n : names)
        if (s.count(n)) part[n] = s.at(n);
    return part;
}

void requireUnchanged(const Snapshot& before, const char* what) {
    const Snapshot now = snapshot();
    if (now == before) return;
    std::string which;
    for (const auto& [name, e] : before)
        if (!now.count(name) || now.at(name) != e) which += " " + name;
    for (const auto& [name, e] : now)
        if (!before.count(name)) which += " +" + name;
    finding(what, which);
}

bool exists(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0;
}

bool pipesAllowed() {
    static const bool allowed = std::getenv("VELDIM_FUZZ_NO_PIPES") == nullptr;
    return allowed;
}

void writeFile(const char* name, const std::string& bytes) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    close(fd);
}

uint32_t crcOf(const std::string& b, size_t from = 0, size_t len = std::string::npos) {
    const std::string part = b.substr(from, len);
    return store::journal::crc32(part.data(), qint64(part.size()));
}

// The checksums that tie a journal to the files beside it, computed as its writer would
// have (see Seal and Belong in storeinput.h).
void sealJournal(uint8_t flags) {
    const char* const name = store::journal::Name;
    struct stat st;
    if (!(flags & fuzzinput::Seal) || lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::string b = readBytes(name);
    if (b.size() < 16) return;
    const auto put32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(8, uint32_t(b.size()));
    put32(12, crcOf(b, 16));
    if (flags & fuzzinput::Belong) {
        std::optional<store::journal::Journal> j =
            store::journal::decode(QByteArray(b.data(), qsizetype(b.size())));
        if (j) {
            const char* const names[2] = {store::ListFileName, store::IndexFileName};
            const size_t fixed[2] = {size_t(store::ListRecordCount) * store::ListRecordSize,
                                     size_t(store::IndexRecordCount) * store::IndexRecordSize};
            for (uint32_t file = 0; file < 2; ++file) {
                std::string image = readBytes(names[file]).substr(0, fixed[file]);
                for (const store::journal::Range& r : j->ranges)
                    if (r.file == file && size_t(r.offset + r.before.size()) <= image.size())
                        image.replace(size_t(r.offset), size_t(r.before.size()),
                                      r.before.toStdString());
                j->fileCrc[file] = crcOf(image);
            }
            const bool change = j->kind == store::journal::Kind::Change;
            const std::string pairs =
                readBytes(!change && exists(store::CompactTempName) ? store::CompactTempName
                                                                    : store::PairFileName);
            const qint64 from = change ? j->pairBytesBefore : 0;
            if (from >= 0 && from <= j->pairBytesAfter && j->pairBytesAfter <= qint64(pairs.size()))
                j->pairCrc = crcOf(pairs, size_t(from), size_t(j->pairBytesAfter - from));
            const QByteArray sealed = store::journal::encode(*j);
            b.assign(sealed.constData(), size_t(sealed.size()));
        }
    }
    writeFile(name, b);
}

// Returns whether every file is a regular one (nothing else may refuse a sound store).
bool writeStore(const fuzzinput::Store& s) {
    bool regular = true;
    for (int i = 0; i < fuzzinput::FileCount; ++i) {
        const fuzzinput::File& f = s.files[i];
        const char* name = fuzzinput::StoreFileNames[i];
        switch (f.kind) {
            case fuzzinput::Kind::Absent:
                break;
            case fuzzinput::Kind::Regular: {
                const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0) finding("the fuzz target could not write", name);
                const size_t n = f.leading.size() < f.size ? f.leading.size() : f.size;
                if (n && write(fd, f.leading.data(), n) != ssize_t(n)) std::abort();
                if (ftruncate(fd, f.size) != 0) std::abort();  // the rest reads as zeros
                close(fd);
                break;
            }
            case fuzzinput::Kind::Directory:
                mkdir(name, 0755);
                regular = false;
                break;
            case fuzzinput::Kind::Pipe:
                if (pipesAllowed()) mkfifo(name, 0644), regular = false;
                break;
        }
    }
    sealJournal(s.flags);
    return regular;
}

// Every expected refusal passes through here; `mustWork` says the store is sound where
// this looks, so that it has to work.
template <class F>
bool attempt(bool mustWork, const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const store::StoreError& e) {
        if (mustWork) finding(what, e.text().toStdString());
        return false;
    }
}

bool soundInUse() {
    for (const store::Finding& f : store::InspectStore())
        if (f.inUse) return false;
    return true;
}

using Pairs = std::vector<store::WordPairRecord>;
using Lists = std::map<int, Pairs>;

void checkPair(const store::WordPairRecord& p, int slot, int k) {
    bool ok = p.nativeText.size() <= store::NativeTextMax;
    for (int32_t g : p.word) ok = ok && g >= 0 && g <= store::MaxGlyphCode;
    if (!ok)
        finding("a pair read holds what its record cannot",
                "slot " + std::to_string(slot) + " pair " + std::to_string(k));
}

// One list read whole from an open store, the count as the list screens take it, with
// what every successful read promises checked. False when the list was refused.
bool readList(store::PairStore& ps, int slot, int32_t count, Pairs& pairs) {
    if (count > store::MaxPairs) finding("a count over 99 was read", std::to_string(slot));
    const int n = count < 0 ? 0 : count;
    pairs.clear();
    try {
        for (int k = 1; k <= n; ++k) {
            const store::WordPairRecord p = ps.ReadPairAt(slot, k);
            const int32_t r = ps.ReadIndexEntry(slot, k);
            if (r < 0 || r >= ps.pairRecordCount())
                finding("a pair was read through an entry outside VDBU.dat",
                        "slot " + std::to_string(slot) + " entry " + std::to_string(r));
            if (!(ps.ReadPairRecord(r) == p)) finding("a pair is not the record its entry names");
            checkPair(p, slot, k);
            pairs.push_back(p);
        }
    } catch (const store::StoreError&) {
        return false;
    }
    return true;
}

// The slots of the lists as the main menu reads them from an open VDLX.dat; nullopt when
// the menu refuses the file (then it reports the damage).
std::optional<std::vector<int>> menuSlots(store::ListFile& lf) {
    const int32_t count = lf.ReadListRecord(0).number;
    if (count < 0 || count > store::MaxLists) return std::nullopt;
    std::vector<int> listSlots;
    std::set<int> seen;
    for (int p = 1; p <= count; ++p) {
        const store::ListNameRecord r = lf.ReadListRecord(p);
        if (r.name.size() > store::ListNameMax) finding("a list name longer than 30 was read");
        if (r.number < 1 || r.number > store::MaxLists || !seen.insert(r.number).second)
            return std::nullopt;
        listSlots.push_back(r.number);
    }
    lf.ReadListRecord(store::LastSelectedRecord);
    return listSlots;
}

// The list tool's reading: read-only opens. Nothing may change, whatever the files hold.
// The lists it could read are returned.
Lists readOnly(bool pending) {
    Lists lists;
    const Snapshot given = snapshot();
    std::vector<int> listSlots;
    if (exists(store::ListFileName)) {
        store::ListFile lf;
        attempt(false, "", [&] {
            lf.OpenListFileReadOnly();
            if (const auto s = menuSlots(lf)) listSlots = *s;
        });
    }
    store::PairStore ps;
    const bool opened = attempt(false, "", [&] { ps.OpenPairStoreReadOnly(); });
    if (opened && pending) finding("a read-only open went past a change waiting to be completed");
    if (opened)
        for (int slot : listSlots) {
            std::optional<int32_t> count;
            attempt(false, "", [&] { count = ps.ReadPairCount(slot); });
            Pairs pairs;
            if (count && readList(ps, slot, *count, pairs)) lists[slot] = pairs;
        }
    ps.ClosePairStore();
    requireUnchanged(given, "a read-only reading changed the directory");
    return lists;
}

// Once damage has been reported, every way of the screens to write must refuse and leave
// every file as it is, for every list (the damaged one and the sound ones alike).
void writesRefused(std::vector<int> listSlots) {
    if (listSlots.empty()) listSlots.push_back(1);  // the menu starts a new list in slot 1
    const Snapshot before = snapshot();
    store::WordPairRecord pair;
    pair.nativeText = QStringLiteral("after");
    const auto refused = [](const char* what, int slot, auto&& write) {
        bool wrote = false;
        try {
            write();
            wrote = true;
        } catch (const store::StoreError&) {
        }
        if (wrote)
            finding("a write succeeded after damage was reported",
                    std::string(what) + " in slot " + std::to_string(slot));
    };
    {
        store::ListFile lf;
        if (attempt(false, "", [&] { lf.OpenListFile(); })) {
            refused("list name", 1, [&] {
                lf.WriteListRecord(1, {QStringLiteral("after"), listSlots[0]});
            });
            refused("selection", 1, [&] {
                lf.WriteListRecord(store::LastSelectedRecord, {QString(), 1});
            });
        }
    }
    store::PairStore ps;
    const bool opened = attempt(false, "", [&] { ps.OpenPairStore(); });
    for (int slot : listSlots) {
        refused("pair count", slot, [&] { store::ResetPairCount(slot); });
        if (!opened) continue;
        refused("append", slot, [&] { ps.AppendPair(slot, pair); });
        refused("insert", slot, [&] { ps.InsertPair(slot, 1, pair); });
        refused("remove", slot, [&] { ps.RemovePair(slot, 1); });
    }
    if (opened) {
        // A compact store is left as it is, so only a change of the files counts here.
        try {
            ps.CompactPairFile();
        } catch (const store::StoreError&) {
        }
    }
    ps.ClosePairStore();
    requireUnchanged(before, "a write after damage was reported changed the directory");
}

// The program's reading of every list; nullopt when the store check ended the program.
// A list screen that cannot read its list reports it, and then nothing may be written
// (the latch), whatever the reason was.
std::optional<Lists> programLists(const std::vector<int>& listSlots, bool mustWork) {
    Lists lists;
    const auto screen = [mustWork](const char* what, auto&& read) {
        try {
            read();
            return true;
        } catch (const store::StoreError& e) {
            if (mustWork) finding(what, e.text().toStdString());
            store::damage::latch(e.text());
            return false;
        }
    };
    store::PairStore ps;
    if (!screen("the pair store was refused", [&] { ps.OpenPairStore(); })) return lists;
    for (int slot : listSlots) {
        std::optional<int32_t> checked;
        Pairs pairs;
        bool whole = true;
        if (!screen("a list was refused", [&] {
                checked = ps.CheckPairStore(slot);
                if (checked && !readList(ps, slot, *checked, pairs)) whole = false;
            }))
            continue;
        if (!checked) return std::nullopt;  // an empty VDBU.dat under a count: the program ends
        if (whole) {
            lists[slot] = pairs;
        } else {
            if (mustWork) finding("a list of a sound store was refused", std::to_string(slot));
            store::damage::latch(QStringLiteral("a list could not be read"));
        }
    }
    return lists;
}

void requireLists(const Lists& expected, const char* what) {
    std::vector<int> listSlots;
    for (const auto& [slot, pairs] : expected) listSlots.push_back(slot);
    const std::optional<Lists> now = programLists(listSlots, false);
    if (!now || *now != expected) finding(what);
}

void runStore(bool regular) {
    // The inspection first, on the files as they were given: it may change nothing.
    const Snapshot given = snapshot();
    const bool sound = soundInUse();
    const bool pending = store::recoveryPending();
    if (store::damage::latched()) finding("the inspection latched the damage");
    requireUnchanged(given, "the inspection changed the directory");
    const bool mustWork = sound && regular;

    const Lists readOnlyLists = readOnly(pending);
    store::damage::resetForTests();  // the list tool and the program are separate runs

    // The program's start: what a stop left is completed or forgotten first; refused, it
    // replaces nothing.
    const Snapshot beforeRecovery = snapshot();
    std::optional<store::StoreError> refusal;
    try {
        store::RecoverStore();
    } catch (const store::StoreError& e) {
        refusal = e;
    }
    if (refusal) {
        // No data file was replaced; one that does not belong is kept for the user to see.
        // (An incomplete journal is dropped, and a temporary may be gone before the
        // refusal.)
        std::vector<const char*> kept = {store::ListFileName, store::IndexFileName,
                                         store::PairFileName};
        if (refusal->isDamage())
            kept.insert(kept.end(), {store::journal::Name, store::journal::OldSwitchName});
        if (only(snapshot(), kept) != only(beforeRecovery, kept))
            finding("a refused recovery changed the directory", refusal->text().toStdString());
    } else {
        if (exists(store::journal::Name) || exists(store::journal::OldSwitchName))
            finding("a recovery left a change waiting");
        for (const char* left : Temporaries)
            if (exists(left)) finding("a recovery left a file behind", left);
    }

    // The main menu: VDLX.dat opened (or created) and the records it reads at start, then
    // the pair count of each list.
    std::vector<int> listSlots;
    {
        // A list file the menu cannot read is reported, and the menu holds no list.
        store::ListFile lf;
        if (!attempt(mustWork, "the list file was refused", [&] {
                lf.OpenListFile();
                const std::optional<std::vector<int>> s = menuSlots(lf);
                if (!s) {
                    if (mustWork) finding("the main menu refuses a sound list file");
                    store::damage::latch(QStringLiteral("VDLX.dat is damaged"));
                } else {
                    listSlots = *s;
                }
            }))
            store::damage::latch(QStringLiteral("VDLX.dat could not be read"));
    }
    for (int slot : listSlots)
        attempt(mustWork, "a pair count was refused", [&] {
            const std::optional<int32_t> n = store::PeekPairCount(slot);
            if (n && *n > store::MaxPairs) finding("a count over 99 was peeked");
        });

    // A list screen on every list.
    const std::optional<Lists> before =
        programLists(listSlots, mustWork && !store::damage::latched());
    if (before)
        for (const auto& [slot, pairs] : readOnlyLists)
            if (!pending && before->count(slot) && before->at(slot) != pairs)
                finding("the read-only reading and the program's differ", std::to_string(slot));
    if (!before || store::damage::latched()) {
        writesRefused(listSlots);
        return;
    }

    // The list editor's compaction, which must leave every list as it was; refused, it
    // writes nothing.
    const Snapshot beforeCompaction = snapshot();
    bool compacted;
    {
        store::PairStore ps;
        compacted = attempt(mustWork, "the compaction was refused", [&] {
            ps.OpenPairStore();
            ps.CompactPairFile();
        });
    }
    if (!compacted) {
        if (!store::damage::latched())
            requireUnchanged(beforeCompaction, "a refused compaction changed the directory");
        return;
    }
    requireLists(*before, "the compaction changed a list");
    if (exists(store::CompactTempName) || exists(store::journal::Name))
        finding("the compaction left a file behind");
    if (sound && !soundInUse()) finding("the compaction left a sound store unsound");
    if (!mustWork) return;

    // The list editor's three changes on the first list that has room.
    for (const auto& list : *before) {
        const int slot = list.first;
        const size_t n = list.second.size();
        if (n + 2 > size_t(store::MaxPairs)) continue;
        store::WordPairRecord added, inserted;
        added.nativeText = QStringLiteral("added");
        added.word[0] = 12;
        inserted.nativeText = QStringLiteral("inserted");
        inserted.word[1] = 164;
        Lists expected = *before;
        {
            store::PairStore ps;
            attempt(true, "an edit of a sound list was refused", [&] {
                ps.OpenPairStore();
                ps.AppendPair(slot, added);
                ps.InsertPair(slot, 1, inserted);
                ps.RemovePair(slot, int(n) + 2);
            });
        }
        expected[slot].insert(expected[slot].begin(), inserted);
        requireLists(expected, "an edit changed a list other than it should");
        if (!soundInUse()) finding("an edit left a sound store unsound");
        break;
    }

    // A rename in the main menu and the selection it remembers, read back as at a start.
    if (listSlots.empty()) return;
    const store::ListNameRecord renamed{QStringLiteral("renamed"), listSlots[0]};
    attempt(true, "a rename of a sound list was refused", [&] {
        store::ListFile lf;
        lf.OpenListFile();
        lf.WriteListRecord(1, renamed);
        lf.WriteListRecord(store::LastSelectedRecord, {renamed.name, 1});
    });
    attempt(true, "a renamed list file was refused", [&] {
        store::ListFile lf;
        lf.OpenListFile();
        if (!(lf.ReadListRecord(1) == renamed) || menuSlots(lf) != listSlots)
            finding("a rename changed the lists other than it should");
    });
    if (!soundInUse()) finding("a rename left a sound store unsound");
}

}  // namespace

// Directories of fuzzer processes that were killed (no exit handler ran for them).
static void removeAbandoned(const std::string& base) {
    std::vector<std::string> names;
    if (DIR* d = opendir(base.c_str())) {
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    for (const std::string& n : names) {
        int pid = 0;
        if (std::sscanf(n.c_str(), "veldim-fuzz-%d-", &pid) == 1 && pid > 0 && kill(pid, 0) != 0 &&
            errno == ESRCH)
            removeTree(base + "/" + n);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string base = fuzzscratch::scratchRoot();
    removeAbandoned(base);
    fuzzscratch::makeBaseDir(base, "veldim-fuzz-");
    // The store-damaged box and the end of the program: nobody is there to see them.
    store::damage::setHandler([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh directory for every input: nothing of the one before can be met.
    inputDir = baseDir + "/input-XXXXXX";
    if (!mkdtemp(inputDir.data()) || chdir(inputDir.c_str()) != 0) std::abort();
    store::damage::resetForTests();  // every input is a new start of the program
    runStore(writeStore(fuzzinput::decode(data, size)));
    if (fchdir(backFd) != 0) std::abort();
    removeTree(inputDir);
    return 0;
}
