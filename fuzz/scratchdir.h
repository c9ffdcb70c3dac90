// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory a fuzz target works in: one for the process, in memory where there is a
// tmpfs (the store syncs every file it writes), and inside it one for each input.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzscratch {

inline std::string baseDir;  // this process's directory; each input gets a directory inside it
inline int backFd = -1;      // where the fuzzer was started: its own paths may be relative

inline void removeTree(const std::string& path) {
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

// Where the process directories go: /dev/shm, else TMPDIR, else /tmp.
inline std::string scratchRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
}

// Makes baseDir, "<root>/<prefix><pid>-XXXXXX", removed at exit, and keeps backFd.
inline void makeBaseDir(const std::string& root, const std::string& prefix) {
    std::string templ = root + "/" + prefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(templ.data())) std::abort();
    baseDir = templ;
    backFd = open(".", O_RDONLY | O_DIRECTORY);
    if (backFd < 0) std::abort();
    std::atexit([] { removeTree(baseDir); });
}

// Before an abort: back where libFuzzer was started, so that it writes the input where it
// was told, without this process's directory.
inline void leaveBaseDir() {
    if (backFd >= 0 && fchdir(backFd) == 0) removeTree(baseDir);
}

}  // namespace fuzzscratch
