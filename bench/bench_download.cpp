// Fetches and decrypts 500 log files from a loopback HTTP server process (the
// download tests' server), the way a download run brings a site's new days
// down: one listing, then one request per file, decrypted into the site
// folder.  Prints files per second, MB per second, how much of the time
// the requests took (the rest is decryption, writing and bookkeeping), and
// how many connections the server accepted (one kept-alive connection is
// the goal).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <memory>

#include "benchstats.h"
#include "download/ftpbyhttp.h"
#include "download/servername.h"
#include "download/sitedownload.h"
#include "platform/encr.h"
#include "platform/inireg.h"

using namespace faldmark;

namespace {

// 500 files of 24 KB, encrypted with this key.
constexpr int kFiles = 500;
constexpr int kFileBytes = 24 * 1024;  // about a compressed day of one controller
const QByteArray kKey = "sitekey1";

class QuietReporter : public TDownloadReporter {
public:
    void LogMessage(const QString&, const QString&, int) override {}
    void LogLine(const QString&) override {}
    bool RunCancelled() const override { return false; }
};

// Builds the server tree /qk/<farm1>/<data>/ under server-side names. Each day's file is
// encrypted, and index.html lists it with a link, a dd/MM/yyyy 00:00 date and the stored size.
// Returns the data folder.
QString Tree(const QString& root) {
    const QString data = root + QStringLiteral("/qk/") + LocalToServerName(QStringLiteral("farm1")) + u'/' +
                         LocalToServerName(QStringLiteral("data")) + u'/';
    QDir().mkpath(data);
    QByteArray page = "<pre><a href=\"?C=N;O=D\">Name</a>\n<a href=\"/qk/\">Parent Directory</a>\n";
    TCrypt crypt(kKey);
    // Seed 7 makes every run write the same plain bytes.
    QRandomGenerator random(7);
    for (int i = 0; i < kFiles; ++i) {
        const QDate day = QDate(2020, 1, 1).addDays(i);
        const QString name = QStringLiteral("farm1-%1-0000.qkd").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
        QByteArray plain(kFileBytes, Qt::Uninitialized);
        for (auto& c : plain) c = char(random.bounded(256));
        const QByteArray stored = crypt.EncryptToProtected(plain);
        QFile f(data + LocalToServerName(name));
        f.open(QIODevice::WriteOnly);
        f.write(stored);
        page += "<a href=\"" + LocalToServerName(name).toUtf8() + "\">x</a>  " +
                day.toString(QStringLiteral("dd/MM/yyyy")).toUtf8() + " 00:00  " + QByteArray::number(stored.size()) + "\n";
    }
    QFile index(data + QStringLiteral("index.html"));
    index.open(QIODevice::WriteOnly);
    index.write(page + "</pre>");
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDir tmp(QDir::tempPath());
    const QString root = tmp.filePath(QStringLiteral("faldmark-bench-download-%1").arg(QCoreApplication::applicationPid()));
    // The registry file lies under root, so the bench's site settings go when root is removed at
    // the end.
    qputenv("FALDMARK_REGISTRY", (root + QStringLiteral("/registry.reg")).toUtf8());
    Tree(root + QStringLiteral("/srv"));

    QProcess server;
    server.setProgram(QStringLiteral("python3"));
    server.setArguments({QStringLiteral(FALDMARK_DOWNLOAD_TESTSERVER), root + QStringLiteral("/srv"), QStringLiteral("--lifetime"),
                         QStringLiteral("600")});
    server.start();
    server.waitForStarted();
    // The loop waits up to 10 s per read for the server's first line, which is its port.
    while (!server.canReadLine() && server.waitForReadyRead(10000)) {
    }
    const QString host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(server.readLine().trimmed());

    std::vector<double> seconds, requestSeconds;
    quint32 bytes = 0;
    constexpr int kRounds = 3;
    // Each round downloads into a fresh folder, with the site's Path pointed there and
    // LastQKDDownload set to 0. The check below requires all 500 files every round.
    for (int round = 0; round < kRounds; ++round) {
        const QString base = root + QStringLiteral("/data%1/").arg(round);
        QDir().mkpath(base + QStringLiteral("Farm1"));
        TIniReg(QStringLiteral("Sites\\Farm1")).WriteString(QStringLiteral("Path"), base);
        TIniReg(QStringLiteral("Sites\\Farm1")).WriteDateTime(QStringLiteral("LastQKDDownload"), 0);
        TRegSite site(QStringLiteral("Farm1"), QString());
        site.FileKey = QString::fromLatin1(kKey);
        TFtpByHttp client;
        client.SetHost(host);
        QElapsedTimer request;
        qint64 inRequests = 0;
        // Time spent in requests runs from transferStart to transferEnd. An end without a start
        // adds nothing, and invalidate keeps a time from being counted twice.
        QObject::connect(&client, &TFtpByHttp::transferStart, [&request] { request.start(); });
        QObject::connect(&client, &TFtpByHttp::transferEnd, [&request, &inRequests] {
            if (request.isValid()) inRequests += request.nsecsElapsed();
            request.invalidate();
        });
        QuietReporter reporter;
        TSiteDownloadContext context;
        context.client = &client;
        context.reporter = &reporter;
        context.serverFolder = QStringLiteral("/qk/");
        TSiteDownload steps(site, context);
        QElapsedTimer clock;
        clock.start();
        // The steps follow a download run: change into the data folder, list it, then fetch each
        // new log.
        client.ChangeDir(steps.DataFolderURL());
        client.List();
        steps.FetchNewLogs();
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        requestSeconds.push_back(inRequests / 1e9);
        // bytes is overwritten each round, so MB/s uses the last round's count over the median
        // time.
        bytes = client.Counters().bytes;
        // A round that fetches fewer than 500 files ends the bench with exit code 1.
        if (site.LogFilesFetched != kFiles) {
            std::printf("download bench: %u of %d files fetched\n", site.LogFilesFetched, kFiles);
            return 1;
        }
    }
    TFtpByHttp probe;
    probe.SetHost(host);
    const QString count = root + QStringLiteral("/connections.txt");
    // The server writes its count of accepted connections to the file. The probe's own connection
    // is taken off, leaving the total for all three rounds.
    probe.Get(QStringLiteral("/_/connections"), count);
    QFile countFile(count);
    countFile.open(QIODevice::ReadOnly);
    const int connections = countFile.readAll().trimmed().toInt() - 1;  // less the probe's own
    // After closing the server's input, the bench waits up to 5 s for it to end.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    QDir(root).removeRecursively();

    const double median = Median(seconds);
    std::printf("fetch and decrypt %d log files of %d KB (median of %d runs): %.2f s, %.0f files/s, %.1f MB/s, "
                "%d connection(s) over %d runs\n",
                kFiles, kFileBytes / 1024, kRounds, median, kFiles / median, bytes / median / 1e6, connections, kRounds);
    const double inRequests = Median(requestSeconds);
    // The rest of the time is decryption, writing and bookkeeping. A median of 2.00 s with 0.50 s
    // in requests prints 25% and 1.50 s.
    std::printf("  of which requests (asked until the body is in): %.2f s (%.0f%%); decryption, writing and "
                "bookkeeping: %.2f s\n",
                inRequests, 100.0 * inRequests / median, median - inRequests);
    return 0;
}
