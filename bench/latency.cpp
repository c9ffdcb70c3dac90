// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of the real program, measured from outside: veldim runs under the X server of
// $DISPLAY (a private Xvfb, started by bench/latency.sh) on a full store, real key and
// button events go in through XTEST, and each action is timed from the event to the first
// repaint notice of the X DAMAGE extension after which the screen shows the state it
// settles in.
//
// How a repaint is told apart from the new state: every top-level window is watched from
// its creation (a thread of its own with its own connection reads the damage reports and
// stamps each with the time it arrived). After every batch of reports the pixels of the
// screen's rectangle (and of a message box, where one is wanted) are read back from the
// server and hashed. When the screen has been quiet for a while, the last hash is the new
// state; the action's time is that of the last report before the first read-back that
// already showed it (and that nothing changed again afterwards). So the whole-window report
// the server sends when a window is mapped, while it still shows the previous screen's
// pixels, never counts as the answer.
//
// Usage: veldim_latency <veldim binary> <scratch directory> [options]
//   --reps N     repetitions of each action (default 20); tests: --tests N (default 3)
//   --walk FILE  writes, for every timed step, the hash of the settled pixels and of the three
//                data files, so that two builds can be compared step by step
//   --shots DIR  keeps a picture (PPM) of the screen after every timed step's first time
//   --trace NAME prints every damage report and read-back of the steps of that name
//   --scale N    the program runs on a desktop scaled to N00 % (clicks at N times the places)
// Prints one line per sample ("sample <action> <ms> <first|later>") and memory lines
// ("memory <moment> VmRSS <kB> VmHWM <kB>"); bench/latency.sh gathers them.
//
// veldim_latency --startup <program> <directory> [--full]: one start-up of the program in
// the directory (with --full, a full store is written there first), timed from the exec to
// the mapping of its first window of the screen size and to the repaint after which the
// window shows what it settles in; prints "startup map <ms> paint <ms> VmRSS <kB> VmHWM <kB>"
// (the memory half a second after it settled). bench/startup.sh gathers them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double nowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}
void sleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ms * 1000)));
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "latency: %s\n", what.c_str());
    std::exit(2);
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0;  // windows come and go; a report for one that is gone is no fault
}

// ---- The full store: 98 lists of 99 pairs; list 1 holds 98, so that Save words and
// Insert words have room. The pairs of list 2 are all the same pair, so that the show and
// test screens look the same whatever random order they draw. ----------------------------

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
std::string pairRecord(const std::string& text, const std::vector<int>& codes) {
    std::string b(128, '\0');
    b[0] = char(text.size());
    b.replace(1, text.size(), text);
    for (int place = 0; place < 25; ++place)
        putLE32(b, 28 + 4 * place, uint32_t(place < int(codes.size()) ? codes[place] : 150));
    return b;
}
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f) die("cannot write " + path);
}
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

constexpr int Lists = 98;
constexpr int MaxPairs = 99;
int pairsOf(int slot) {
    return slot == 1 ? MaxPairs - 1 : MaxPairs;
}

void makeFullStore(const std::string& dir) {
    std::string lists = listRecord("nehe", Lists);
    for (int s = 1; s <= Lists; ++s) lists += listRecord("List number " + std::to_string(s), s);
    lists += listRecord("empty", -1);
    lists += listRecord("List number 1", 1);  // last selected: position 1
    std::string index(40000, '\0');
    std::string pairs;
    int record = 0;
    for (int s = 1; s <= Lists; ++s) {
        putLE32(index, size_t(4 * (s - 1) * 100), uint32_t(pairsOf(s)));
        for (int k = 1; k <= pairsOf(s); ++k) {
            putLE32(index, size_t(4 * ((s - 1) * 100 + k)), uint32_t(record++));
            if (s == 2) {
                pairs += pairRecord("the same house", {41, 20, 32, 6, 13});
            } else {
                const int a = (s + k) % 33, b = (s * 7 + k) % 33;
                pairs += pairRecord("pair " + std::to_string(k) + " of list " + std::to_string(s),
                                    {a, 33 + b, 66 + a, b, 99 + (a + b) % 33, a, b});
            }
        }
    }
    writeFile(dir + "/VDLX.dat", lists);
    writeFile(dir + "/VDNX.dat", index);
    writeFile(dir + "/VDBU.dat", pairs);
}

uint64_t fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// ---- The watcher: every window from its creation, every damage report with its time ---

struct Report {
    double at;
    Window window;
    XRectangle area;
};

class Watcher {
public:
    Watcher() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) die("cannot open the display");
        int error;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error)) die("no DAMAGE extension");
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~Watcher() {
        stop_ = true;
        thread_.join();
        XCloseDisplay(dpy_);
    }

    size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_.size();
    }
    Report at(size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_[i];
    }
    double lastAt() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_.empty() ? 0 : reports_.back().at;
    }
    // Waits until there are more than `seen` reports or `ms` have passed; the count.
    size_t waitBeyond(size_t seen, double ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::microseconds(int64_t(ms * 1000)),
                     [&] { return reports_.size() > seen; });
        return reports_.size();
    }
    // Top-level windows mapped now, newest last.
    std::vector<Window> mapped() {
        std::lock_guard<std::mutex> lock(mutex_);
        return mappedOrder_;
    }
    // When `w` was last mapped (0: never).
    double mappedAt(Window w) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = mapTimes_.find(w);
        return it == mapTimes_.end() ? 0 : it->second;
    }

private:
    void run() {
        const int fd = ConnectionNumber(dpy_);
        while (!stop_) {
            if (!XPending(dpy_)) {
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                timeval tv{0, 20000};
                select(fd + 1, &set, nullptr, nullptr, &tv);
                continue;
            }
            XEvent e;
            XNextEvent(dpy_, &e);
            const double t = nowMs();
            if (e.type == damageEvent_ + XDamageNotify) {
                const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                std::lock_guard<std::mutex> lock(mutex_);
                reports_.push_back({t, d->drawable, d->area});
                cv_.notify_all();
            } else if (e.type == CreateNotify &&
                       e.xcreatewindow.parent == DefaultRootWindow(dpy_)) {
                // Raw rectangles: a report for every change, none to acknowledge.
                XDamageCreate(dpy_, e.xcreatewindow.window, XDamageReportRawRectangles);
                XFlush(dpy_);
            } else if (e.type == MapNotify) {
                std::lock_guard<std::mutex> lock(mutex_);
                mappedOrder_.push_back(e.xmap.window);
                mapTimes_[e.xmap.window] = t;
            } else if (e.type == UnmapNotify || e.type == DestroyNotify) {
                const Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
                std::lock_guard<std::mutex> lock(mutex_);
                for (size_t i = 0; i < mappedOrder_.size(); ++i)
                    if (mappedOrder_[i] == w) mappedOrder_.erase(mappedOrder_.begin() + long(i--));
            }
        }
    }

    Display* dpy_;
    int damageEvent_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Report> reports_;
    std::vector<Window> mappedOrder_;
    std::map<Window, double> mapTimes_;
};

// ---- The driver: input through XTEST, pixels through MIT-SHM -----------------------------

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Driver {
public:
    Driver() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) die("cannot open the display");
        int a, b, c, d;
        if (!XTestQueryExtension(dpy_, &a, &b, &c, &d)) die("no XTEST extension");
        if (!XShmQueryExtension(dpy_)) die("no MIT-SHM extension");
        root_ = DefaultRootWindow(dpy_);
    }
    ~Driver() {
        for (auto& [size, img] : images_) {
            XShmDetach(dpy_, &img->info);
            XDestroyImage(img->image);
            shmdt(img->info.shmaddr);
        }
        XCloseDisplay(dpy_);
    }
    Display* display() const { return dpy_; }

    // The pixels of `r` on the screen (what the user sees), hashed; optionally kept.
    uint64_t hash(const Rect& r, std::string* keep = nullptr) {
        XImage* img = image(r.w, r.h);
        if (!XShmGetImage(dpy_, root_, img, r.x, r.y, AllPlanes)) return 0;
        uint64_t h = 1469598103934665603ull;
        const auto* rows = reinterpret_cast<const unsigned char*>(img->data);
        for (int y = 0; y < r.h; ++y) {
            const auto* px =
                reinterpret_cast<const uint32_t*>(rows + size_t(y) * img->bytes_per_line);
            for (int x = 0; x < r.w; ++x) h = (h ^ (px[x] & 0xFFFFFFu)) * 1099511628211ull;
        }
        if (keep) {
            *keep = "P6\n" + std::to_string(r.w) + " " + std::to_string(r.h) + "\n255\n";
            for (int y = 0; y < r.h; ++y) {
                const auto* px =
                    reinterpret_cast<const uint32_t*>(rows + size_t(y) * img->bytes_per_line);
                for (int x = 0; x < r.w; ++x) {
                    *keep += char((px[x] >> 16) & 0xFF);
                    *keep += char((px[x] >> 8) & 0xFF);
                    *keep += char(px[x] & 0xFF);
                }
            }
        }
        return h;
    }

    Rect geometry(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a)) return {};
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XFlush(dpy_);
    }
    void button(bool down) {
        XTestFakeButtonEvent(dpy_, 1, down, CurrentTime);
        XFlush(dpy_);
    }
    KeyCode code(KeySym s) { return XKeysymToKeycode(dpy_, s); }
    void key(KeySym s, bool down) {
        XTestFakeKeyEvent(dpy_, code(s), down, CurrentTime);
        XFlush(dpy_);
    }
    // Gives `w` the keyboard, as a window manager would on a click; false when it had it.
    bool focus(Window w) {
        Window current;
        int revert;
        XGetInputFocus(dpy_, &current, &revert);
        if (current == w) return false;
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XSync(dpy_, False);
        return true;
    }

private:
    struct ShmImage {
        XImage* image;
        XShmSegmentInfo info;
    };
    // The XImage keeps a pointer to its segment's info: each lives at a fixed address.
    XImage* image(int w, int h) {
        auto it = images_.find({w, h});
        if (it != images_.end()) return it->second->image;
        auto s = std::make_unique<ShmImage>();
        s->image = XShmCreateImage(dpy_, DefaultVisual(dpy_, DefaultScreen(dpy_)),
                                   unsigned(DefaultDepth(dpy_, DefaultScreen(dpy_))), ZPixmap,
                                   nullptr, &s->info, unsigned(w), unsigned(h));
        s->info.shmid =
            shmget(IPC_PRIVATE, size_t(s->image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
        s->info.shmaddr = s->image->data = static_cast<char*>(shmat(s->info.shmid, nullptr, 0));
        s->info.readOnly = False;
        XShmAttach(dpy_, &s->info);
        XSync(dpy_, False);
        shmctl(s->info.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
        XImage* img = s->image;
        images_[{w, h}] = std::move(s);
        return img;
    }

    Display* dpy_;
    Window root_;
    std::map<std::pair<int, int>, std::unique_ptr<ShmImage>> images_;
};

// ---- From the read-backs to the time -----------------------------------------------------

struct Check {
    double lastReport;  // the last report before the read-back answered
    uint64_t screen, box;
};

// The time of the last report before the first read-back that already showed the settled
// value of `field` (the last read-back's), with no other value after it; 0 when no report
// came before it.
template <class F>
double settledAt(const std::vector<Check>& checks, F field) {
    size_t i = checks.size();
    while (i > 0 && field(checks[i - 1]) == field(checks.back())) --i;
    return checks[i].lastReport;
}

// The last report, from `before` on, that came before `answered`; 0 when none did.
double lastReportBefore(Watcher& watcher, size_t before, double answered) {
    for (size_t i = watcher.count(); i > before; --i) {
        const Report r = watcher.at(i - 1);
        if (r.at <= answered) return r.at;
    }
    return 0;
}

// ---- The scenario ------------------------------------------------------------------------

// Device pixels to a layout pixel of the program's screens (--scale, for a desktop scaled
// to 200 %): every screen is ScreenWidth x 573 layout pixels, every click a layout place.
int Scale = 1;
int ScreenWidth() {
    return 792 * Scale;
}

struct Options {
    std::string binary, scratch, walk, shots, trace;
    int reps = 20;
    int tests = 3;
};

class Run {
public:
    Run(const Options& o, Watcher& watcher, Driver& driver)
        : o_(o), watcher_(watcher), driver_(driver) {}

    void start() {
        work_ = o_.scratch + "/store";
        if (std::system(("rm -rf '" + work_ + "' && mkdir -p '" + work_ + "'").c_str()) != 0)
            die("could not make an empty " + work_);
        makeFullStore(work_);
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(work_.c_str()) != 0) _exit(127);
            const int null = open("/dev/null", 1);
            dup2(null, 1);
            dup2(null, 2);
            execl(o_.binary.c_str(), o_.binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The information screen: the first window of the screen size that is mapped.
        const double until = nowMs() + 20000;
        while (nowMs() < until) {
            for (Window w : watcher_.mapped()) {
                const Rect g = driver_.geometry(w);
                if (g.w == ScreenWidth()) {
                    screen_ = {g.x, g.y, ScreenWidth(), 573 * Scale};
                    mainWindow_ = w;
                }
            }
            if (screen_.w) break;
            sleepMs(5);
        }
        if (!screen_.w) die("the program showed no window");
        driver_.moveTo(0, 0);  // out of every window: no tooltip, no hover
        settle(1000);
    }

    void finish() {
        // TERM first, so that a wrapper (a profiler) can write out what it gathered.
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) sleepMs(10);
        if (kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
    }

    void memory(const char* moment) {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line, rss, hwm;
        while (std::getline(f, line)) {
            if (line.rfind("VmRSS:", 0) == 0) rss = line.substr(6);
            if (line.rfind("VmHWM:", 0) == 0) hwm = line.substr(6);
        }
        std::printf("memory %s VmRSS %ld VmHWM %ld\n", moment, std::atol(rss.c_str()),
                    std::atol(hwm.c_str()));
    }

    // ---- what the user does, untimed ----
    void clickAt(int x, int y) {
        press(x, y);
        driver_.button(false);
        afterInput();
    }
    void keys(std::initializer_list<KeySym> ks, bool ctrl = false) {
        keyboardTo(currentTarget());
        if (ctrl) driver_.key(XK_Control_L, true);
        for (KeySym k : ks) {
            driver_.key(k, true);
            driver_.key(k, false);
            sleepMs(4);
        }
        if (ctrl) driver_.key(XK_Control_L, false);
        afterInput();
    }

    // ---- what the user does, timed ----
    enum class Target { Screen, Box, ScreenAndBox };
    void timedClick(const std::string& name, int x, int y, bool onPress = false) {
        if (onPress) {
            driver_.moveTo(screen_.x + x * Scale, screen_.y + y * Scale);
            settle(40);
            measure(name, Target::Screen, [&] { driver_.button(true); });
            driver_.button(false);
        } else {
            press(x, y);
            measure(name, Target::Screen, [&] { driver_.button(false); });
        }
        driver_.moveTo(0, 0);
        settle(60);
    }
    void timedKey(const std::string& name, KeySym k, Target target = Target::Screen,
                  const std::string& boxName = std::string()) {
        keyboardTo(currentTarget());
        measure(
            name, target,
            [&] {
                driver_.key(k, true);
                driver_.key(k, false);
            },
            boxName);
        settle(60);
    }

    // ---- screens ----
    Rect screen() const { return screen_; }

private:
    void press(int x, int y) {
        driver_.moveTo(screen_.x + x * Scale, screen_.y + y * Scale);
        sleepMs(5);
        driver_.button(true);
        settle(40);  // the button's pressed look
    }
    void afterInput() {
        driver_.moveTo(0, 0);
        settle(80);
    }

    // The box that is up, if any: a mapped top-level window that is not a screen.
    Window box() {
        Window found = 0;
        for (Window w : watcher_.mapped()) {
            const Rect g = driver_.geometry(w);
            if (g.w > 1 && g.w != ScreenWidth() && g.h > 1) found = w;
        }
        return found;
    }
    Window currentTarget() {
        if (Window b = box()) return b;
        for (Window w : watcher_.mapped()) {
            const Rect g = driver_.geometry(w);
            if (g.w == ScreenWidth() && g.x == screen_.x && g.y == screen_.y) return w;
        }
        return mainWindow_;
    }
    void keyboardTo(Window w) {
        if (driver_.focus(w)) settle(60);
    }

    // Waits until no report has come for `quiet` ms (at most 3 s).
    void settle(double quiet) {
        const double until = nowMs() + 3000;
        size_t seen = watcher_.count();
        double since = nowMs();
        while (nowMs() < until) {
            const size_t n = watcher_.waitBeyond(seen, quiet / 4);
            if (n != seen) {
                seen = n;
                since = nowMs();
            } else if (nowMs() - since >= quiet) {
                return;
            }
        }
    }

    template <class F>
    void measure(const std::string& name, Target target, F trigger,
                 const std::string& boxName = std::string()) {
        std::vector<Check> checks;
        const size_t before = watcher_.count();
        const double t0 = nowMs();
        trigger();
        size_t seen = before;
        double lastChange = nowMs();
        bool any = false;
        const double deadline = t0 + 5000;
        const double quiet = 250;  // long enough for any paint of one action to come
        auto read = [&] {
            Check c{};
            const Window b = target == Target::Screen ? 0 : box();
            c.screen = target == Target::Box ? 0 : driver_.hash(screen_);
            c.box = b ? driver_.hash(driver_.geometry(b)) : 0;
            c.lastReport = lastReportBefore(watcher_, before, nowMs());
            checks.push_back(c);
        };
        while (nowMs() < deadline) {
            const size_t n = watcher_.waitBeyond(seen, 10);
            if (n != seen) {
                seen = n;
                any = true;
                lastChange = nowMs();
                read();
            } else if (any && nowMs() - lastChange >= quiet) {
                break;
            }
        }
        read();  // the settled state
        const Check& last = checks.back();
        auto firstOf = [&](auto field) { return settledAt(checks, field); };
        const bool first = seenNames_.insert(name).second;
        auto emit = [&](const std::string& what, double at) {
            if (at <= 0) {
                std::printf("nochange %s\n", what.c_str());
                return;
            }
            std::printf("sample %s %.3f %s\n", what.c_str(), at - t0, first ? "first" : "later");
        };
        if (target != Target::Box) emit(name, firstOf([](const Check& c) { return c.screen; }));
        if (target != Target::Screen)
            emit(boxName.empty() ? name : boxName, firstOf([](const Check& c) { return c.box; }));
        walk(name, last);
        if (name == o_.trace) {
            // Every report of the step and every read-back, for a closer look.
            for (size_t i = before; i < watcher_.count(); ++i) {
                const Report r = watcher_.at(i);
                std::printf("trace report %.3f window %lx %dx%d+%d+%d\n", r.at - t0, r.window,
                            r.area.width, r.area.height, r.area.x, r.area.y);
            }
            for (const Check& c : checks)
                std::printf("trace check after %.3f screen %016llx box %016llx\n",
                            c.lastReport - t0, static_cast<unsigned long long>(c.screen),
                            static_cast<unsigned long long>(c.box));
        }
        std::fflush(stdout);
    }

    void walk(const std::string& name, const Check& settled) {
        if (!o_.walk.empty()) {
            if (!walkFile_) walkFile_ = std::fopen(o_.walk.c_str(), "w");
            std::string all;
            for (const char* f : {"VDLX.dat", "VDNX.dat", "VDBU.dat"}) {
                const std::string b = readFile(work_ + "/" + f);
                char buf[64];
                std::snprintf(buf, sizeof buf, " %s=%016llx", f,
                              static_cast<unsigned long long>(fnv(b.data(), b.size())));
                all += buf;
            }
            std::fprintf(walkFile_, "%s screen=%016llx box=%016llx%s\n", name.c_str(),
                         static_cast<unsigned long long>(settled.screen),
                         static_cast<unsigned long long>(settled.box), all.c_str());
            std::fflush(walkFile_);
        }
        if (!o_.shots.empty() && shotNames_.insert(name).second) {
            std::string ppm;
            driver_.hash(screen_, &ppm);
            std::string file = name;
            for (char& c : file)
                if (!isalnum(static_cast<unsigned char>(c))) c = '-';
            writeFile(o_.shots + "/" + file + ".ppm", ppm);
        }
    }

    const Options& o_;
    Watcher& watcher_;
    Driver& driver_;
    std::string work_;
    pid_t pid_ = 0;
    Rect screen_;
    Window mainWindow_ = 0;
    std::set<std::string> seenNames_, shotNames_;
    FILE* walkFile_ = nullptr;
};

// Places on the screens (window coordinates), as the screens fix them.
namespace at {
constexpr int InfoContinue[] = {252, 517};
constexpr int MenuSave[] = {144, 106}, MenuShow[] = {144, 218}, MenuTest[] = {143, 338},
              MenuInfo[] = {240, 497}, MenuRow1[] = {420, 124}, MenuRow2[] = {420, 144};
constexpr int EditSave[] = {532, 408}, EditRemove[] = {532, 464}, EditInsert[] = {532, 520},
              EditMenu[] = {688, 408};
constexpr int ShowContinue[] = {148, 518}, ShowMenu[] = {396, 518};
constexpr int TestContinue[] = {616, 411}, TestMenu[] = {616, 465};
}  // namespace at

void scenario(Run& run, const Options& o) {
    run.memory("start");
    run.timedClick("info Continue to menu", at::InfoContinue[0], at::InfoContinue[1]);

    for (int i = 0; i < o.reps; ++i) {
        run.timedClick("menu list selection", at::MenuRow2[0], at::MenuRow2[1], true);
        run.timedClick("menu list selection", at::MenuRow1[0], at::MenuRow1[1], true);
    }

    // The list editor on list 1 (98 pairs): every visit opens it, types, inserts at row 1,
    // removes that pair, appends a 99th, removes it, answers No to a removal, goes back.
    for (int i = 0; i < o.reps; ++i) {
        run.timedClick("menu to list editor", at::MenuSave[0], at::MenuSave[1]);
        run.timedKey("type a letter", XK_q);
        run.timedKey("backspace", XK_BackSpace);
        run.keys({XK_w, XK_e, XK_Tab});
        run.keys({XK_a}, true);
        run.keys({XK_x});
        run.clickAt(at::EditInsert[0], at::EditInsert[1]);
        run.timedKey("Insert at row 1 (Yes)", XK_Return);
        run.clickAt(at::EditRemove[0], at::EditRemove[1]);
        run.timedKey("Remove words Yes (row 1)", XK_Return);
        run.keys({XK_r, XK_t, XK_Tab});
        run.keys({XK_a}, true);
        run.keys({XK_y});
        run.timedKey("Save words (98th to 99th pair)", XK_Return);
        run.clickAt(at::EditRemove[0], at::EditRemove[1]);
        run.timedKey("Remove words Yes (row 99)", XK_Return);
        run.clickAt(at::EditRemove[0], at::EditRemove[1]);
        run.timedKey("Remove words No", XK_Escape);
        run.timedClick("list editor Menu to menu", at::EditMenu[0], at::EditMenu[1]);
    }

    // The show screen on list 2.
    run.clickAt(at::MenuRow2[0], at::MenuRow2[1]);
    run.timedClick("menu to show screen", at::MenuShow[0], at::MenuShow[1]);
    for (int i = 0; i < o.reps; ++i) {
        run.timedClick("show Continue (reveal)", at::ShowContinue[0], at::ShowContinue[1]);
        run.timedClick("show Continue (next)", at::ShowContinue[0], at::ShowContinue[1]);
    }
    run.clickAt(at::ShowMenu[0], at::ShowMenu[1]);

    // Tests on list 2: 99 questions, every answer wrong.
    run.timedClick("menu to test screen", at::MenuTest[0], at::MenuTest[1]);
    for (int t = 0; t < o.tests; ++t) {
        if (t > 0) {
            run.clickAt(at::TestContinue[0], at::TestContinue[1]);  // "New test"
            run.keys({XK_Return});
        }
        for (int k = 1; k <= MaxPairs; ++k) {
            run.keys({XK_q});
            if (k < MaxPairs)
                run.timedKey("test answer", XK_Return);
            else
                run.timedKey("last answer to settled screen", XK_Return, Run::Target::ScreenAndBox,
                             "last answer to score box");
        }
        run.keys({XK_Return});  // OK on the score box
    }
    run.memory("peak of the tour");
    run.clickAt(at::TestMenu[0], at::TestMenu[1]);
    run.keys({XK_Return});  // Yes, back to the menu
    run.timedClick("menu Info to information screen", at::MenuInfo[0], at::MenuInfo[1]);
    sleepMs(1000);
    run.memory("back on the information screen");
}

// One start-up in `dir`; see the top of the file.
void startup(const std::string& binary, const std::string& dir, bool full, Watcher& watcher,
             Driver& driver) {
    if (full) makeFullStore(dir);
    const size_t before = watcher.count();
    const double t0 = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", 1);
        dup2(null, 1);
        dup2(null, 2);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The window and its place are looked up at every read-back: the program may move it
    // after mapping it.
    Window window = 0;
    std::vector<Check> checks;
    auto read = [&] {
        if (!window)
            for (Window w : watcher.mapped())
                if (driver.geometry(w).w == ScreenWidth()) window = w;
        Check c{};
        c.screen = window ? driver.hash(driver.geometry(window)) : 0;
        c.lastReport = lastReportBefore(watcher, before, nowMs());
        checks.push_back(c);
    };
    size_t seen = before;
    double lastChange = nowMs();
    const double deadline = t0 + 20000;
    while (nowMs() < deadline) {
        const size_t n = watcher.waitBeyond(seen, 10);
        if (n != seen) {
            seen = n;
            lastChange = nowMs();
            read();
        } else if (window && nowMs() - lastChange >= 400) {
            break;
        } else if (!window) {
            read();  // mapped, but nothing drawn yet
        }
    }
    if (!window) die("the program showed no window");
    read();
    const double paint = settledAt(checks, [](const Check& c) { return c.screen; });
    const double map = watcher.mappedAt(window);
    sleepMs(500);
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long rss = 0, hwm = 0;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) hwm = std::atol(line.c_str() + 6);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (paint <= 0) die("no repaint of the window came");
    std::printf("startup map %.3f paint %.3f VmRSS %ld VmHWM %ld\n", map - t0, paint - t0, rss,
                hwm);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--startup") {
        XInitThreads();
        XSetErrorHandler(ignoreXError);
        Watcher watcher;
        Driver driver;
        startup(argv[2], argv[3], argc >= 5 && std::string(argv[4]) == "--full", watcher, driver);
        return 0;
    }
    Options o;
    if (argc < 3) die("usage: veldim_latency <veldim binary> <scratch directory> [options]");
    o.binary = argv[1];
    o.scratch = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--reps")
            o.reps = std::atoi(argv[i + 1]);
        else if (a == "--tests")
            o.tests = std::atoi(argv[i + 1]);
        else if (a == "--walk")
            o.walk = argv[i + 1];
        else if (a == "--shots")
            o.shots = argv[i + 1];
        else if (a == "--trace")
            o.trace = argv[i + 1];
        else if (a == "--scale")
            Scale = std::max(1, std::atoi(argv[i + 1]));
        else
            die("unknown option " + a);
    }
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    Watcher watcher;
    Driver driver;
    Run run(o, watcher, driver);
    run.start();
    scenario(run, o);
    run.finish();
    return 0;
}
