// The desktop program's start on the demo farm, as a farmer sees it: from
// the process start to the overview painted with its figures, offscreen
// with the real farm open; then the switch to another site (a second copy
// of the demo farm) from choosing it in the site box to its overview
// painted.  Each run is a fresh process, so that the figures include
// loading the program and Qt.  The window opens the site a fixed while
// (half a second) after it shows, so the start is printed in its parts:
// the process start to the empty window shown, the fixed wait from then to
// the deferred start, and the deferred start to the overview painted
// (opening the site and computing its overview); the work of the start is
// the first and the last part together.
//
//   bench_start [RUNS] [FOLDER]      (5 runs after a warm-up; the farms are
//                                     generated into FOLDER once and kept)
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commandline.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "shell/application.h"
#include "shell/main.h"
#include "shell/overviewgrid.h"

using namespace faldmark;

extern char** environ;

namespace {

constexpr int kTimeoutMs = 60000;

// CLOCK_MONOTONIC is the same clock in every process of the machine.
double NowMs() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Notes when the overview grid paints while it shows airspace rows.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(TOverviewGridView* grid) : grid_(grid) { grid->viewport()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && grid_->rowCount() > 0) painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    TOverviewGridView* grid_;
};

// Notes when the window's deferred-start timer fires, before the window
// handles it.
class TimerWatch : public QObject {
public:
    explicit TimerWatch(QTimer* timer) { timer->installEventFilter(this); }
    double fired = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && fired == 0) fired = NowMs();
        return QObject::eventFilter(watched, event);
    }
};

// Runs events until the overview has painted with figures; false on time-out.
bool WaitForOverview(PaintWatch& watch) {
    QElapsedTimer timer;
    timer.start();
    while (!watch.painted) {
        if (timer.elapsed() > kTimeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The program as `faldmark Demo1` starts it.  Prints the monotonic times of
// the window shown (still empty), of the deferred start, of the first
// overview painted, of the choice of Demo2 and of its overview painted.
int Child(int argc, char** argv) {
    TApplication app(argc, argv);
    SetCommandLine(TCommandLine({QStringLiteral("faldmark"), QStringLiteral("Demo1")}));
    TForm1 window;
    if (!window.FormCreate()) return 1;
    auto* grid = window.findChild<TOverviewGridView*>(QStringLiteral("GrOverview"));
    auto* sites = window.findChild<QComboBox*>(QStringLiteral("SitesCombo"));
    auto* deferred = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    if (!grid || !sites || !deferred) {
        std::fprintf(stderr, "bench_start: the window has no overview grid, site box or deferred-start timer\n");
        return 1;
    }
    PaintWatch watch(grid);
    TimerWatch timerWatch(deferred);
    window.show();
    QCoreApplication::processEvents();
    const double shown = NowMs();
    if (!WaitForOverview(watch)) {
        std::fprintf(stderr, "bench_start: the overview of Demo1 was not painted\n");
        return 1;
    }
    const double started = NowMs();

    const int other = sites->findText(QStringLiteral("Demo2"));
    if (other < 0) {
        std::fprintf(stderr, "bench_start: Demo2 is not in the site box\n");
        return 1;
    }
    // Idle a moment as a user would before choosing, then choose.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    watch.painted = false;
    const double chosen = NowMs();
    sites->setCurrentIndex(other);
    if (!WaitForOverview(watch)) {
        std::fprintf(stderr, "bench_start: the overview of Demo2 was not painted\n");
        return 1;
    }
    const double switched = NowMs();
    std::printf("%.3f %.3f %.3f %.3f %.3f\n", shown, timerWatch.fired, started, chosen, switched);
    std::fflush(stdout);
    window.close();
    return 0;
}

bool Run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "bench_start: failed: %s\n", command.c_str());
    return false;
}

// The demo farm twice, Demo1 and Demo2, in the main logging directory
// root/logging, registered in root/registry.reg.
bool MakeFarms(const QString& root) {
    const QString logDir = root + QStringLiteral("logging/");
    for (const char* name : {"Demo1", "Demo2"}) {
        const std::string folder = (logDir + QLatin1String(name)).toStdString();
        if (!Run("'" FARMGEN "' demo '" + folder + "' --replace > /dev/null")) return false;
    }
    QFile::remove(logDir + QStringLiteral("qkt.dat"));
    if (!QFile::copy(logDir + QStringLiteral("Demo1/qkt.dat"), logDir + QStringLiteral("qkt.dat"))) return false;
    RegistryBatch batch;
    TIniReg(QStringLiteral("Settings")).WriteString(QStringLiteral("MainLogDir"), logDir);
    for (const char* name : {"Demo1", "Demo2"}) {
        TIniReg site(QStringLiteral("Sites\\") + QLatin1String(name));
        site.WriteString(QStringLiteral("Path"), logDir);
        site.WriteString(QStringLiteral("SiteID"), name[4] == '1' ? QStringLiteral("1dmo") : QStringLiteral("2dmo"));
        site.WriteInteger(QStringLiteral("ServerIndex"), 0);
    }
    batch.Commit();
    return true;
}

// A user of its own: home, settings file and main logging directory in root.
void UseUser(const QString& root) {
    const QString home = root + QStringLiteral("home");
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    const QString runtime = root + QStringLiteral("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("FALDMARK_REGISTRY", (root + QStringLiteral("registry.reg")).toUtf8());
}

void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s min %8.1f ms   median %8.1f ms   max %8.1f ms   (%zu runs)\n", what, ms.front(),
                ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--child") return Child(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    char folder[] = "/tmp/faldmark-bench-start-XXXXXX";
    const bool keep = argc > 2;
    if (!keep && !mkdtemp(folder)) return 1;
    const QString root = (keep ? QString::fromLocal8Bit(argv[2]) : QString::fromLocal8Bit(folder)) + u'/';
    UseUser(root);
    if (!QFile::exists(root + QStringLiteral("registry.reg")) && !MakeFarms(root)) return 1;

    std::vector<double> start, shownMs, waitMs, openMs, workMs, switchMs;
    for (int r = 0; r <= runs; ++r) {
        int out[2];
        if (::pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char child[] = "--child";
        char* args[] = {argv[0], child, nullptr};
        const double spawned = NowMs();
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed != 0) return 1;
        std::string text;
        char buf[256];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        double shown = 0, fired = 0, started = 0, chosen = 0, switched = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf", &shown, &fired, &started, &chosen, &switched) != 5 ||
            fired < shown || started < fired) {
            std::fprintf(stderr, "bench_start: the program's run failed\n");
            return 1;
        }
        if (r == 0) continue;  // the first run warms the caches
        start.push_back(started - spawned);
        shownMs.push_back(shown - spawned);
        waitMs.push_back(fired - shown);
        openMs.push_back(started - fired);
        workMs.push_back((shown - spawned) + (started - fired));
        switchMs.push_back(switched - chosen);
    }
    Print("start (overview painted)", start);
    Print("  process to window shown", shownMs);
    Print("  fixed wait (deferred)", waitMs);
    Print("  site open to overview", openMs);
    Print("start without the wait", workMs);
    Print("switch to Demo2", switchMs);

    if (!keep) QDir(root).removeRecursively();
    return 0;
}
