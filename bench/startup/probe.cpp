// Launches one program on the current X display and measures its start as a player sees it:
// window mapped, first painted content, CPU and memory after start, CPU while idle.
// Prints one CSV row: map_ms,paint_ms,cpu3_s,rss_mb,idle_cpu_s,exit
//
// usage: probe [--shots PREFIX] [--idle SECONDS] -- COMMAND [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kCpuAt = 3.0;        // s after launch
constexpr double kRssAfterMap = 3.0;  // s after the map; the idle span starts here too
constexpr double kMapTimeout = 10.0;
constexpr double kGrabEvery = 0.002;

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "probe: %s\n", what);
    std::exit(1);
}

// utime + stime of every thread, live or ended, in seconds (clock-tick resolution).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return NAN;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state … cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

double RssMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return NAN;
}

int lastXError = 0;
int OnXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

// The pid a client put on its window, 0 when it set none.
pid_t WindowPid(Display* dpy, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

// Grabs a window's pixels through one shared-memory image, sized to the part of the window
// that lies on the screen (GetImage of anything off screen is an error).
class Grabber {
  public:
    Grabber(Display* dpy, Window w) : dpy_(dpy), w_(w) {}
    ~Grabber() { Release(); }

    // False when the window cannot be read right now (moving, resizing, gone).
    bool Grab() {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w_, &a) || a.map_state != IsViewable) return false;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy_, w_, a.root, 0, 0, &x, &y, &child);
        const int left = std::max(0, -x), top = std::max(0, -y);
        const int width = std::min(a.width, WidthOfScreen(a.screen) - x) - left;
        const int height = std::min(a.height, HeightOfScreen(a.screen) - y) - top;
        if (width <= 0 || height <= 0) return false;
        if (!image_ || image_->width != width || image_->height != height) {
            Release();
            image_ =
                XShmCreateImage(dpy_, a.visual, a.depth, ZPixmap, nullptr, &shm_, width, height);
            if (!image_) return false;
            if (image_->bits_per_pixel != 32) Fail("only 32-bit pixels are read (use depth 24)");
            shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * height, IPC_CREAT | 0600);
            shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
            shm_.readOnly = False;
            XShmAttach(dpy_, &shm_);
            shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
        }
        lastXError = 0;
        const bool ok = XShmGetImage(dpy_, w_, image_, left, top, AllPlanes);
        XSync(dpy_, False);
        return ok && lastXError == 0;
    }

    // Painted: some pixel differs from the first one in its colour channels.
    bool Painted() const {
        const uint32_t colour = image_->red_mask | image_->green_mask | image_->blue_mask;
        const auto* first = reinterpret_cast<const uint32_t*>(image_->data);
        for (int y = 0; y < image_->height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image_->data + y * image_->bytes_per_line);
            for (int x = 0; x < image_->width; ++x) {
                if ((row[x] ^ *first) & colour) return true;
            }
        }
        return false;
    }

    // Writes the last grab as a binary PPM, for a look at what was measured.
    void Save(const std::string& path) const {
        if (!image_) return;
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << image_->width << ' ' << image_->height << "\n255\n";
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            const int shift = __builtin_ctzl(mask);
            return char(((pixel & mask) >> shift) * 255 / (mask >> shift));
        };
        for (int y = 0; y < image_->height; ++y) {
            for (int x = 0; x < image_->width; ++x) {
                const unsigned long p = XGetPixel(image_, x, y);
                out << channel(p, image_->red_mask) << channel(p, image_->green_mask)
                    << channel(p, image_->blue_mask);
            }
        }
    }

  private:
    void Release() {
        if (!image_) return;
        XShmDetach(dpy_, &shm_);
        XSync(dpy_, False);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
        image_ = nullptr;
    }

    Display* dpy_;
    Window w_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

// SIGTERM to the program's process group, SIGKILL after 3 s; "exit N", "signal N" or "killed".
std::string Stop(pid_t pid) {
    kill(-pid, SIGTERM);
    int status = 0;
    std::string how;
    for (double until = Now() + 3; how.empty();) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WTERMSIG(status));
        } else if (Now() > until) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            how = "killed";
        } else {
            usleep(10000);
        }
    }
    kill(-pid, SIGKILL);  // anything it started and left behind
    return how;
}

// An interrupted probe takes its program with it (that runs in a process group of its own,
// out of reach of the terminal's signals), then dies of the signal so a calling shell stops too.
pid_t child = 0;
void OnInterrupt(int signal) {
    if (child > 0) kill(-child, SIGKILL);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void SleepUntil(double t) {
    const double left = t - Now();
    if (left > 0) usleep(useconds_t(left * 1e6));
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    double idle = 10.0;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--shots") && first + 1 < argc) {
            shots = argv[++first];
        } else if (!std::strcmp(argv[first], "--idle") && first + 1 < argc) {
            idle = std::atof(argv[++first]);
        } else {
            Fail("usage: probe [--shots PREFIX] [--idle SECONDS] -- COMMAND [ARGS...]");
        }
    }
    if (first + 1 >= argc) Fail("no command given");

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) Fail("cannot open the display");
    if (!XShmQueryExtension(dpy)) Fail("the display has no MIT-SHM");
    XSetErrorHandler(OnXError);
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);  // before the launch: no map is missed
    XSync(dpy, False);

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnInterrupt);
    const double launch = Now();
    const pid_t pid = child = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[first + 1], argv + first + 1);
        std::perror("probe: exec");
        _exit(127);
    }
    setpgid(pid, pid);

    // Launch → map: the first map of a top-level window that is not a popup and not another
    // process's.
    Window window = 0;
    double mapped = 0;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    while (!window) {
        if (Now() - launch > kMapTimeout || waitpid(pid, nullptr, WNOHANG) == pid) {
            Stop(pid);
            Fail("the program mapped no window");
        }
        if (!XPending(dpy)) {
            poll(&fd, 1, 10);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != MapNotify || e.xmap.override_redirect) continue;
        const pid_t owner = WindowPid(dpy, e.xmap.window);
        if (owner && owner != pid) continue;
        window = e.xmap.window;
        mapped = Now();
    }

    // Map → first content, grabbing every 2 ms until then or until the RSS sample.
    Grabber grabber(dpy, window);
    double painted = NAN;
    double cpu3 = NAN;
    while (std::isnan(painted) && Now() < mapped + kRssAfterMap) {
        const double t = Now();
        if (grabber.Grab() && grabber.Painted()) painted = t;
        if (std::isnan(cpu3) && Now() >= launch + kCpuAt) cpu3 = CpuSeconds(pid);
        SleepUntil(t + kGrabEvery);
    }
    if (!shots.empty() && !std::isnan(painted)) grabber.Save(shots + "-first.ppm");

    SleepUntil(launch + kCpuAt);
    if (std::isnan(cpu3)) cpu3 = CpuSeconds(pid);
    SleepUntil(mapped + kRssAfterMap);
    const double rss = RssMegabytes(pid);
    const double idleFrom = CpuSeconds(pid);
    SleepUntil(mapped + kRssAfterMap + idle);
    const double idleCpu = CpuSeconds(pid) - idleFrom;
    if (!shots.empty() && grabber.Grab()) grabber.Save(shots + "-idle.ppm");

    const std::string how = Stop(pid);
    std::printf("%.1f,%.1f,%.2f,%.1f,%.2f,%s\n", (mapped - launch) * 1e3, (painted - launch) * 1e3,
                cpu3, rss, idleCpu, how.c_str());
    return 0;
}
