// Fuzz target for the readers of the three data files: every input is turned into a store
// directory (see storeinput.h), which is then inspected and opened and read the way the
// program does at start and on each screen. A refusal (StoreError) is the expected outcome
// for a bad store. Findings: a crash, a sanitizer report, any other exception, a hang, an
// inspection that changes a file, a store the inspection finds sound that the program
// refuses anyway, and a compaction that changes what a list holds.
#include "storeinput.h"

#include "store/inspect.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string workDir;

[[noreturn]] void finding(const char* what, const std::string& detail = std::string()) {
    std::fprintf(stderr, "finding: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

void removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
                removeTree(path + "/" + e->d_name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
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

// What a look at the directory can tell without reading: names, kinds, sizes, and the
// times and inodes that any write or rename changes.
using Listing = std::map<std::string, std::tuple<mode_t, off_t, long, long, ino_t>>;
Listing listing() {
    Listing all;
    for (const std::string& n : entries()) {
        struct stat st;
        if (lstat(n.c_str(), &st) == 0)
            all[n] = {st.st_mode, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino};
    }
    return all;
}

bool pipesAllowed() {
    static const bool allowed = std::getenv("VELDIM_FUZZ_NO_PIPES") == nullptr;
    return allowed;
}

void writeStore(const fuzzinput::Store& s) {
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
                break;
            case fuzzinput::Kind::Pipe:
                if (pipesAllowed()) mkfifo(name, 0644);
                break;
        }
    }
}

// Every expected refusal passes through here; `mustRead` says the inspection found
// nothing in its way, so that the program has to read it.
template <class F>
bool attempt(bool mustRead, const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const store::StoreError& e) {
        if (mustRead) finding(what, e.text().toStdString());
        return false;
    }
}

using Lists = std::map<int, std::vector<store::WordPairRecord>>;

// What the lists of `listSlots` hold, read as the list screens read them: the store
// opened and checked for the slot, then every pair of the list. Lists that are refused are
// left out. False when the store check ended the program.
bool readLists(const std::set<int>& listSlots, bool mustRead, Lists& lists) {
    store::PairStore ps;
    if (!attempt(mustRead, "the pair store was refused", [&] { ps.OpenPairStore(); }))
        return true;
    for (int slot : listSlots) {
        bool ended = false;
        attempt(mustRead, "a list was refused", [&] {
            const std::optional<int32_t> checked = ps.CheckPairStore(slot);
            if (!checked) {
                ended = true;  // an empty VDBU.dat under a count: the program ends
                return;
            }
            int n = static_cast<int16_t>(*checked);
            if (n < 0) n = 0;
            std::vector<store::WordPairRecord> pairs;
            for (int k = 1; k <= n; ++k) pairs.push_back(ps.ReadPairAt(slot, k));
            lists[slot] = pairs;
        });
        if (ended) return false;
    }
    return true;
}

void runStore() {
    // The inspection first, on the files as they were given: it may change nothing.
    const Listing given = listing();
    bool sound = true;
    for (const store::Finding& f : store::InspectStore()) sound = sound && !f.inUse;
    if (listing() != given) finding("the inspection changed the directory");

    // The main menu: VDLX.dat opened (or created) and the records it reads at start, then
    // the pair count of each list.
    std::set<int> listSlots;
    {
        store::ListFile lf;
        attempt(sound, "the list file was refused", [&] {
            lf.OpenListFile();
            const int32_t count = lf.ReadListRecord(0).number;
            for (int p = 1; p <= count && p <= store::MaxLists; ++p)
                listSlots.insert(lf.ReadListRecord(p).number);
            lf.ReadListRecord(store::LastSelectedRecord);
        });
    }
    for (int slot : listSlots)
        attempt(sound, "a pair count was refused", [&] { store::PeekPairCount(slot); });

    // A list screen on every list, then the list editor's compaction, which must leave
    // every list as it was.
    Lists before;
    if (!readLists(listSlots, sound, before)) return;
    {
        store::PairStore ps;
        if (!attempt(false, "", [&] { ps.OpenPairStore(); })) return;
        if (!attempt(false, "", [&] { ps.CompactPairFile(); })) return;
    }
    Lists after;
    if (!readLists(listSlots, false, after)) return;
    for (const auto& [slot, pairs] : before) {
        const auto it = after.find(slot);
        if (it == after.end() || it->second != pairs)
            finding("the compaction changed a list", "slot " + std::to_string(slot));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where there is a tmpfs: the store syncs every file it writes.
    const char* tmp = std::getenv("TMPDIR");
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
    std::string templ = std::string(base) + "/veldim-fuzz-XXXXXX";
    if (!mkdtemp(templ.data())) std::abort();
    workDir = templ;
    std::atexit([] { removeTree(workDir); });
    // The store-damaged box and the end of the program: nobody is there to see them.
    store::damage::setHandler([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The store works in the current directory; the fuzzer's own paths may be relative.
    const int back = open(".", O_RDONLY | O_DIRECTORY);
    if (back < 0 || chdir(workDir.c_str()) != 0) std::abort();
    for (const std::string& n : entries()) removeTree(n);
    store::damage::resetForTests();  // every input is a new start of the program
    writeStore(fuzzinput::decode(data, size));
    runStore();
    if (fchdir(back) != 0) std::abort();
    close(back);
    return 0;
}
