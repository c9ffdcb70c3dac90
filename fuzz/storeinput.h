// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How one fuzz input describes the files of a store directory, so that short inputs can
// still reach whole files: every file has a kind, a size, and leading bytes; the rest of
// the file up to its size is zeros (a VDNX.dat of 40 000 bytes needs only the blocks in
// use). Layout, all numbers little-endian, a missing field reading as 0:
//   2 bytes   kinds, 2 bits per name of StoreFileNames: 0 absent, 1 regular file,
//             2 directory, 3 named pipe
//   1 byte    flags (Seal, Belong below)
//   then for each regular file, in the order of StoreFileNames:
//     3 bytes size in bytes (the low 20 bits: at most 1 MiB), 2 bytes count L of
//     leading bytes, L bytes
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzinput {

// The data files, then the journal, switch and temporary files the store leaves behind
// when it is stopped; the store reads, completes or deletes every one of them at open.
inline const char* const StoreFileNames[] = {"VDLX.dat",  "VDNX.dat",  "VDBU.dat",  "czJNL.dat",
                                             "czTNX.dat", "czTBU.dat", "czTNX.tmp", "czTLX.tmp"};
constexpr int FileCount = sizeof(StoreFileNames) / sizeof(StoreFileNames[0]);
static_assert(FileCount <= 8, "two bits per file in two bytes");

constexpr uint32_t MaxFileSize = (1u << 20) - 1;

enum class Kind { Absent = 0, Regular = 1, Directory = 2, Pipe = 3 };

// The journal is guarded by its size and a checksum, which random bytes never match; with
// Seal the fuzz target writes them into czJNL.dat, so that what lies behind them is fuzzed
// too. With Belong it also writes the checksums that tie the journal to the files beside
// it (those files before the change, and the pairs it added or the new pair file).
constexpr uint8_t Seal = 1;
constexpr uint8_t Belong = 2;

struct File {
    Kind kind = Kind::Absent;
    uint32_t size = 0;    // at most MaxFileSize
    std::string leading;  // at most 65535 bytes, and at most size of them count
};

struct Store {
    uint8_t flags = 0;
    File files[FileCount];
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t number(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    std::string bytes(size_t n) {
        const size_t take = n < size_ - pos_ ? n : size_ - pos_;
        std::string s(reinterpret_cast<const char*>(data_ + pos_), take);
        pos_ += take;
        return s;
    }

private:
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline Store decode(const uint8_t* data, size_t size) {
    Reader in(data, size);
    Store s;
    const uint32_t kinds = in.number(2);
    for (int i = 0; i < FileCount; ++i) s.files[i].kind = Kind((kinds >> (2 * i)) & 3);
    s.flags = uint8_t(in.number(1));
    for (File& f : s.files) {
        if (f.kind != Kind::Regular) continue;
        f.size = in.number(3) & MaxFileSize;
        f.leading = in.bytes(in.number(2));
    }
    return s;
}

inline std::string encode(const Store& s) {
    std::string out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    uint32_t kinds = 0;
    for (int i = 0; i < FileCount; ++i) kinds |= uint32_t(s.files[i].kind) << (2 * i);
    put(kinds, 2);
    put(s.flags, 1);
    for (const File& f : s.files) {
        if (f.kind != Kind::Regular) continue;
        put(f.size, 3);
        put(uint32_t(f.leading.size()), 2);
        out += f.leading;
    }
    return out;
}

}  // namespace fuzzinput
