// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed inputs of the fuzz target, each in the input layout of storeinput.h: a
// few sound stores as the program leaves them, and the directories a stop in the middle
// of an append, an insertion and a compaction leaves behind (journal and switch files
// included), made by the store itself. Usage: make_seeds DIR
#include "storeinput.h"

#include "store/filelayer.h"
#include "store/pairstore.h"
#include "store/storeerror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

void putLE32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

std::string listRecord(const std::string& name, int32_t number) {
    std::string b(36, '\0');
    b[0] = char(name.size());
    b.replace(1, name.size(), name);
    putLE32(b, 32, uint32_t(number));
    return b;
}

std::string pairRecord(const std::string& text, int firstGlyph) {
    std::string b(128, '\0');
    b[0] = char(text.size());
    b.replace(1, text.size(), text);
    for (int place = 0; place < 25; ++place)
        putLE32(b, 28 + 4 * place, place == 0 ? uint32_t(firstGlyph) : (place == 1 ? 12u : 150u));
    return b;
}

struct List {
    std::string name;
    int slot;
    std::vector<int> entries;  // record numbers in VDBU.dat
};

void writeFile(const char* name, const std::string& bytes) {
    FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

void emptyDir() {
    if (DIR* d = opendir(".")) {
        std::vector<std::string> names;
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
        for (const std::string& n : names) unlink(n.c_str());
    }
}

std::string indexBytes(const std::vector<List>& lists) {
    std::string vdnx(40000, '\0');
    for (const List& l : lists) {
        putLE32(vdnx, size_t(l.slot - 1) * 400, uint32_t(l.entries.size()));
        for (size_t k = 0; k < l.entries.size(); ++k)
            putLE32(vdnx, size_t(l.slot - 1) * 400 + 4 * (k + 1), uint32_t(l.entries[k]));
    }
    return vdnx;
}

std::string pairBytes(int records) {
    std::string vdbu;
    for (int r = 0; r < records; ++r) vdbu += pairRecord("word " + std::to_string(r), r % 165);
    return vdbu;
}

// VDLX.dat with the lists in positions 1..n, VDNX.dat with their blocks, and VDBU.dat with
// `records` pairs, written into the working directory.
void writeStore(const std::vector<List>& lists, int lastSelected, int records) {
    emptyDir();
    std::string vdlx = listRecord("nehe", int32_t(lists.size()));
    for (const List& l : lists) vdlx += listRecord(l.name, l.slot);
    while (vdlx.size() < 100 * 36) vdlx += listRecord("empty", -1);
    vdlx += listRecord(lists.empty() ? "empty" : lists[0].name, lastSelected);
    writeFile("VDLX.dat", vdlx);
    writeFile("VDNX.dat", indexBytes(lists));
    writeFile("VDBU.dat", pairBytes(records));
}

void seed(const std::string& name);

// The switch file of earlier versions of the compaction (czTNX.dat, the compacted index),
// with its new pair file czTBU.dat waiting or already renamed over VDBU.dat.
void oldSwitchSeeds(const std::vector<List>& lists, int records) {
    std::vector<List> compacted = lists;
    std::string pairs;
    const std::string old = pairBytes(records);
    for (int slot = 1, next = 0; slot <= 100; ++slot)
        for (List& l : compacted)
            if (l.slot == slot)
                for (int& r : l.entries) pairs += old.substr(size_t(r) * 128, 128), r = next++;
    writeStore(lists, 3, records);
    writeFile("czTNX.dat", indexBytes(compacted));
    writeFile("czTBU.dat", pairs);
    seed("old-switch-pairs-waiting");
    std::rename("czTBU.dat", "VDBU.dat");
    seed("old-switch-pairs-installed");
}

// The working directory as one input: trailing zeros are left to the file's size. A
// journal the store wrote is sealed already; sealing it again leaves it as it is, and
// keeps it sound while the fuzzer changes what it holds.
std::string encodeDir() {
    fuzzinput::Store s;
    s.flags = fuzzinput::Seal | fuzzinput::Belong;
    for (int i = 0; i < fuzzinput::FileCount; ++i) {
        struct stat st;
        if (lstat(fuzzinput::StoreFileNames[i], &st) != 0) continue;
        fuzzinput::File& f = s.files[i];
        if (!S_ISREG(st.st_mode)) {
            f.kind = S_ISDIR(st.st_mode) ? fuzzinput::Kind::Directory : fuzzinput::Kind::Pipe;
            continue;
        }
        f.kind = fuzzinput::Kind::Regular;
        f.size = uint32_t(st.st_size);
        FILE* in = std::fopen(fuzzinput::StoreFileNames[i], "rb");
        std::string bytes(size_t(st.st_size), '\0');
        if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) std::abort();
        std::fclose(in);
        while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
        f.leading = bytes.substr(0, 65535);
    }
    return fuzzinput::encode(s);
}

std::string seedDir;
bool ok = true;

void seed(const std::string& name) {
    const std::string bytes = encodeDir();
    FILE* f = std::fopen((seedDir + "/" + name).c_str(), "wb");
    ok = ok && f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
}

const std::vector<List> threeLists = {
    {"Alpha", 5, {4, 0, 2}}, {"Beta", 1, {}}, {"Gamma", 2, {5, 6, 7, 1}}};

// The store left by `change` stopped at each of its writes, for the first `wanted` stops
// that leave a journal or a switch file waiting.
void stoppedSeeds(const char* name, const std::function<void(store::PairStore&)>& change,
                  int wanted) {
    for (int k = 0, found = 0; k < 200 && found < wanted; ++k) {
        writeStore(threeLists, 3, 9);
        store::damage::resetForTests();
        store::faultinjection::arm(store::faultinjection::Mode::Kill, k);
        bool finished = false;
        try {
            store::PairStore ps;
            ps.OpenPairStore();
            change(ps);
            finished = true;
        } catch (const store::faultinjection::SimulatedKill&) {
        } catch (const store::StoreError&) {
        }
        store::faultinjection::disarm();
        if (finished) break;
        struct stat st;
        if (lstat("czJNL.dat", &st) == 0 || lstat("czTNX.dat", &st) == 0)
            seed(std::string(name) + "-stopped-" + std::to_string(k)), ++found;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    char* dir = realpath(argv[1], nullptr);  // the work below is done in another directory
    if (!dir) return 1;
    seedDir = dir;
    std::free(dir);
    char work[] = "/tmp/veldim-seeds-XXXXXX";
    if (!mkdtemp(work) || chdir(work) != 0) return 1;
    store::damage::setHandler([](const QString&) {});

    emptyDir();
    seed("empty-directory");  // a first start: no file at all
    writeStore({{"First list", 1, {0, 1, 2}}}, 1, 3);
    seed("one-list");
    // Slots other than positions (after deletions), pairs no list refers to, a list whose
    // pairs are not in record order.
    writeStore(threeLists, 3, 9);
    seed("three-lists");
    // A full list beside an empty one: the counts at the limit of 99.
    List full{"Full", 7, {}};
    for (int r = 0; r < 99; ++r) full.entries.push_back(98 - r);
    writeStore({{"Empty", 1, {}}, full}, 2, 99);
    seed("full-list");

    store::WordPairRecord pair;
    pair.nativeText = QStringLiteral("new");
    pair.word[0] = 12;
    stoppedSeeds(
        "append", [&](store::PairStore& ps) { ps.AppendPair(2, pair); }, 2);
    stoppedSeeds(
        "insert", [&](store::PairStore& ps) { ps.InsertPair(2, 1, pair); }, 2);
    stoppedSeeds(
        "remove", [&](store::PairStore& ps) { ps.RemovePair(5, 2); }, 1);
    stoppedSeeds(
        "compaction", [&](store::PairStore& ps) { ps.CompactPairFile(); }, 2);
    oldSwitchSeeds(threeLists, 9);

    emptyDir();
    if (chdir("/") != 0 || rmdir(work) != 0) ok = false;
    return ok ? 0 : 1;
}
