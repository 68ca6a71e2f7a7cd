// Speed of the settings store where it is used most, with many registered
// sites (each a folder with its site.ini and site file) in a settings file
// of their own:
//   sites: `faldmark-cli sites` as a script runs it, the whole process,
//          target under 40 ms with 400 sites;
//   cli:   `faldmark-cli --version`, the same process start (loading and
//          linking the program and its libraries) without any settings,
//          the part of `sites` no number of sites changes;
//   start: the desktop window created and shown (offscreen);
//   close: the window closed and destroyed (its settings stored), target
//          under 0.3 s.
//
//   bench_settings [SITES] [RUNS] [FOLDER]   (400 sites, 7 runs after a
//                                             warm-up; FOLDER is kept)
#include <stdlib.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/commandline.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "shell/application.h"
#include "shell/main.h"

using namespace faldmark;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-6s min %8.1f ms   median %8.1f ms   max %8.1f ms   (%zu runs)\n", what, ms.front(),
                ms[ms.size() / 2], ms.back(), ms.size());
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "bench_settings: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A user of its own: home, settings file and main logging directory in root.
void UseUser(const QString& root) {
    const QString home = root + QStringLiteral("home");
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.toUtf8());
    qputenv("FALDMARK_REGISTRY", (root + QStringLiteral("registry.reg")).toUtf8());
}

// Its settings with that many sites registered, each with its folder.
void MakeSites(const QString& root, int sites) {
    const QString logDir = root + QStringLiteral("logging/");
    QDir().mkpath(logDir);
    WriteFile(logDir + QStringLiteral("qkt.dat"), "[Report Columns]\n");

    RegistryBatch batch;
    TIniReg(QStringLiteral("Settings")).WriteString(QStringLiteral("MainLogDir"), logDir);
    for (int i = 0; i < sites; ++i) {
        const QString name = QStringLiteral("Farm%1").arg(i, 3, 10, QChar(u'0'));
        QDir().mkpath(logDir + name);
        const QString siteIni = logDir + name + QStringLiteral("/site.ini");
        WriteFile(siteIni, "[Site]\nVersion=2\nProcID=QK100\n");
        WriteFile(logDir + name + QStringLiteral("/QK100.ste"), "");  // its site file is there
        // A farm's site file is old; one changed this very second is read
        // whole at each look, in case another was written in the same tick.
        struct timespec yesterday[2];
        ::clock_gettime(CLOCK_REALTIME, &yesterday[0]);
        yesterday[0].tv_sec -= 86400;
        yesterday[1] = yesterday[0];
        ::utimensat(AT_FDCWD, QFile::encodeName(siteIni).constData(), yesterday, 0);
        TIniReg site(QStringLiteral("Sites\\") + name);
        site.WriteString(QStringLiteral("Path"), logDir);
        site.WriteString(QStringLiteral("SiteID"), QStringLiteral("%1").arg(i, 4, 36, QChar(u'0')));
        site.WriteInteger(QStringLiteral("ServerIndex"), 0);
        site.WriteBool(QStringLiteral("DateFormatChecked"), true);
    }
    batch.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    const int sites = argc > 1 ? std::atoi(argv[1]) : 400;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    char folder[] = "/tmp/faldmark-bench-settings-XXXXXX";
    const bool keep = argc > 3;
    if (!keep && !mkdtemp(folder)) return 1;
    const QString root = (keep ? QString::fromLocal8Bit(argv[3]) : QString::fromLocal8Bit(folder)) + u'/';
    UseUser(root);
    if (!QFile::exists(root + QStringLiteral("registry.reg"))) MakeSites(root, sites);
    TApplication app(argc, argv);
    std::printf("settings store: %lld registered sites\n",
                static_cast<long long>(TIniReg(QStringLiteral("Sites")).GetKeyNames().size()));

    // Run alternately, so that both see the machine alike.
    const std::string sitesCommand = std::string("'" FALDMARK_CLI "' sites > /dev/null");
    const std::string versionCommand = std::string("'" FALDMARK_CLI "' --version > /dev/null");
    std::vector<double> list, version;
    for (int r = 0; r <= runs; ++r) {
        for (auto [command, times] : {std::pair{&sitesCommand, &list}, std::pair{&versionCommand, &version}}) {
            const auto t0 = Clock::now();
            if (std::system(command->c_str()) != 0) {
                std::fprintf(stderr, "bench_settings: %s failed\n", command->c_str());
                return 1;
            }
            if (r > 0) times->push_back(Ms(t0));  // the first run warms the caches
        }
    }
    Print("sites", list);
    Print("cli", version);

    std::vector<double> start, close;
    for (int r = 0; r <= runs; ++r) {
        SetCommandLine(TCommandLine({QStringLiteral("faldmark")}));
        auto t0 = Clock::now();
        auto window = std::make_unique<TForm1>();
        if (!window->FormCreate()) return 1;
        window->show();
        QCoreApplication::processEvents();
        const double started = Ms(t0);
        t0 = Clock::now();
        window->close();
        window.reset();
        const double closed = Ms(t0);
        if (r > 0) {
            start.push_back(started);
            close.push_back(closed);
        }
    }
    Print("start", start);
    Print("close", close);

    if (!keep) QDir(root).removeRecursively();
    return 0;
}
