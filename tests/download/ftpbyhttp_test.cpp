// The HTTP client against a real HTTP server process on a loopback port:
// files and index pages of a temporary tree, and scripted answers (error
// codes, slow answers, dropped connections).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <sys/resource.h>

#include "download/ftpbyhttp.h"
#include "serverfixture.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

using dltest::App;

// The loopback test server, rooted at a temporary folder.
struct TestServer : dltest::Server {
    explicit TestServer(const std::string& root, QStringList extra = {})
        : dltest::Server(QString::fromStdString(root), std::move(extra)) {}
};

// Each test gets a fresh served tree, an empty local folder for downloads, a server process rooted
// at the tree, and a client aimed at it with two retries and a 3 s read time-out; attempts_
// collects every getAttempt signal so tests can count and check the tries of one request.
class FtpByHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The index page carries a sort link and a Parent Directory link besides the two files, so
        // ListsTheFolderIndex can show that only the file entries are kept, with sizes "1.5K" and
        // "12".
        tree_.Write("qk/wt~t/index.html",
                    "<pre><a href=\"?C=N;O=D\">Name</a>\n<a href=\"/qk/\">Parent Directory</a>\n"
                    "<a href=\"one.txt\">one.txt</a>  27-Jul-2004 09:30  1.5K\n"
                    "<a href=\"two%20words.txt\">two words.txt</a>  28-Jul-2004 10:00  12\n</pre>");
        tree_.Write("qk/wt~t/one.txt", "first file");
        tree_.Write("qk/wt~t/two words.txt", "second file");
        // The listing page and the folder index in qk/listed link different files, so the name
        // List returns shows which page was read; the img source is the one script address
        // RequestScripts is expected to ask.
        tree_.Write("qk/listed/~7at6wt~.5~y2", "<a href=\"/\">up</a><a href=\"from-page.txt\">p</a>"
                                              "<img src=\"/_/status/200?cgi\">");
        tree_.Write("qk/listed/index.html", "<a href=\"/\">up</a><a href=\"from-index.txt\">i</a>");
        // This folder has an index but no listing page, so List must fall back to the index.
        tree_.Write("qk/nolisting/index.html", "<a href=\"/\">up</a><a href=\"only-index.txt\">i</a>");
        // A port of zero means the server process did not start; the fatal assertion stops the
        // test before any request is made.
        ASSERT_GT(server_.Port(), 0);
        client_.SetHost(server_.Host());
        // Two retries allow up to three attempts per request, the count
        // RetriesOnlyNoAnswer408And504 expects for the retried cases.
        client_.SetRetries(2);
        client_.SetReadTimeout(3000);
        // Code is 0 when no answer came (drop or time-out), as the drop and slow cases check.
        QObject::connect(&client_, &TFtpByHttp::getAttempt,
                         [this](const QString& url, int attempt, int code) { attempts_.push_back({url, attempt, code}); });
    }

    // Asks the server how often it was hit on path, through the /_/hits folder with path's leading
    // slash dropped. A separate client is used so client_'s counters and attempts_ stay untouched;
    // toInt gives 0 if the body is not a number.
    int Hits(const QString& path) {
        TFtpByHttp probe;
        probe.SetHost(server_.Host());
        probe.ChangeDir(QStringLiteral("/_/hits"));
        TempDir scratch;
        probe.Fetch(path.mid(1));
        return probe.Body().toInt();
    }

    struct AttemptSeen {
        QString url;
        int attempt;
        int code;
    };
    TempDir tree_;
    TempDir local_;
    // Declared after tree_, so the tree's folder exists when the server process is started on it.
    TestServer server_{tree_.path()};
    TFtpByHttp client_;
    std::vector<AttemptSeen> attempts_;
};

}  // namespace

// An absolute ChangeDir replaces the folder, a relative one is appended, a trailing slash is
// always added, and an empty one goes back to "/"; Url is host plus folder, with no scheme.
TEST(FtpByHttpPaths, ChangeDirAndHosts) {
    App();
    TFtpByHttp client;
    client.SetHost(QStringLiteral("example.net"));
    client.ChangeDir(QStringLiteral("/a"));
    EXPECT_EQ(client.Folder(), u"/a/");
    client.ChangeDir(QStringLiteral("data"));
    EXPECT_EQ(client.Folder(), u"/a/data/");
    client.ChangeDir(QStringLiteral("/b"));
    EXPECT_EQ(client.Folder(), u"/b/");
    EXPECT_EQ(client.Url(), u"example.net/b/");
    client.ChangeDir(QString());
    EXPECT_EQ(client.Folder(), u"/");
}

// The blank is sent as %20; the 11 bytes counted are the length of "second file", and one request
// with no retry is recorded.
TEST_F(FtpByHttpTest, GetsAFileWithBlanksInItsName) {
    client_.ChangeDir(QStringLiteral("/qk/wt~t"));
    const QString target = QString::fromStdString(local_.file("two.txt"));
    client_.Get(QStringLiteral("two words.txt"), target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second file");
    ASSERT_EQ(attempts_.size(), 1u);
    EXPECT_EQ(attempts_[0].url, QStringLiteral("http://%1/qk/wt~t/two%20words.txt").arg(server_.Host()));
    EXPECT_EQ(attempts_[0].code, 200);
    EXPECT_EQ(client_.Counters().requests, 1u);
    EXPECT_EQ(client_.Counters().bytes, 11u);
    EXPECT_EQ(client_.Counters().retries, 0u);
}

// "1.5K" is read as 1500, and the second name stays percent-encoded as the href gave it; the sort
// and parent links are not counted, leaving 2 items.
TEST_F(FtpByHttpTest, ListsTheFolderIndex) {
    client_.ChangeDir(QStringLiteral("/qk/wt~t/"));
    client_.List();
    ASSERT_EQ(client_.Items().Count(), 2);
    EXPECT_EQ(client_.Items()[0].name, u"one.txt");
    EXPECT_EQ(client_.Items()[0].size, 1500);
    EXPECT_EQ(client_.Items()[1].name, u"two%20words.txt");
}

TEST_F(FtpByHttpTest, ListingPageFirstThenTheFolderIndex) {
    client_.SetListingPage(QStringLiteral("~7at6wt~.5~y2"));
    client_.ChangeDir(QStringLiteral("/qk/listed"));
    client_.List();
    ASSERT_EQ(client_.Items().Count(), 1);
    EXPECT_EQ(client_.Items()[0].name, u"from-page.txt");
    // No listing page in this folder: its index is read instead.
    client_.ChangeDir(QStringLiteral("/qk/nolisting"));
    client_.List();
    ASSERT_EQ(client_.Items().Count(), 1);
    EXPECT_EQ(client_.Items()[0].name, u"only-index.txt");
    // The failed listing page is not retried like a time-out.
    EXPECT_EQ(Hits(QStringLiteral("/qk/nolisting/~7at6wt~.5~y2")), 1);
}

// The server records one hit on the script's path, and the client's current folder URL is the same
// after RequestScripts as before it.
TEST_F(FtpByHttpTest, RequestScriptsAsksEveryScriptAndKeepsTheUrl) {
    client_.SetListingPage(QStringLiteral("~7at6wt~.5~y2"));
    client_.ChangeDir(QStringLiteral("/qk/listed"));
    client_.List();
    ASSERT_EQ(client_.Items().ScriptAddresses().size(), 1);
    const QString url = client_.Url();
    client_.RequestScripts();
    EXPECT_EQ(client_.Url(), url);
    EXPECT_EQ(Hits(QStringLiteral("/_/status/200")), 1);
}

// With two retries a retried case makes 3 attempts and any other makes 1; only the 408 answers
// count as time-outs, while the drops and the 504 are retried without counting one.
TEST_F(FtpByHttpTest, RetriesOnlyNoAnswer408And504) {
    struct Case { const char* path; int code; int attempts; quint32 timeouts; };
    const Case cases[] = {
        {"/_/status/504", 504, 3, 0},
        {"/_/status/408", 408, 3, 3},
        {"/_/drop", 0, 3, 0},
        {"/_/dropmid", 0, 3, 0},
        {"/_/status/404", 404, 1, 0},
        {"/_/status/500", 500, 1, 0},
        {"/_/status/503", 503, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // client_ is shared by all cases, so its counters and the recorded attempts are cleared
        // before each.
        client_.ResetCounters();
        attempts_.clear();
        const QString path = QString::fromLatin1(c.path);
        try {
            client_.Get(path, QString::fromStdString(local_.file("never")));
            ADD_FAILURE() << "no error";
        } catch (const FtpCancelledError&) {
            ADD_FAILURE() << "cancelled";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().startsWith(u"Http: Server Error: ")) << e.Message().toStdString();
            // The reason names what was asked, and the code when one came.
            EXPECT_TRUE(e.Message().contains(server_.Host() + path)) << e.Message().toStdString();
            if (c.code != 0) {
                EXPECT_TRUE(e.Message().contains(QString::number(c.code)));
            }
        }
        ASSERT_EQ(int(attempts_.size()), c.attempts);
        for (int i = 0; i < c.attempts; ++i) {
            EXPECT_EQ(attempts_[size_t(i)].attempt, i);
            EXPECT_EQ(attempts_[size_t(i)].code, c.code);
        }
        // The retries counter holds the number of attempts when a request was retried at all, so 3
        // attempts give 3 and a single attempt gives 0.
        EXPECT_EQ(client_.Counters().retries, quint32(c.attempts > 1 ? c.attempts : 0));
        EXPECT_EQ(client_.Counters().timeouts, c.timeouts);
        EXPECT_EQ(client_.Counters().failures, 1u);
        EXPECT_EQ(client_.Counters().requests, 1u);
        EXPECT_EQ(client_.Counters().bytes, 0u);
        // A dropped kept-alive connection may be asked once more by the
        // network layer itself, unseen by the client.
        if (c.code == 0) {
            // Hits is compared at least, not exactly, for drops because of the extra network-layer
            // try mentioned above.
            EXPECT_GE(Hits(path), c.attempts);
        } else {
            EXPECT_EQ(Hits(path), c.attempts);
        }
        // A failed Get leaves no target file behind.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(local_.file("never"))));
    }
}

// The server drops the connection partway through the answer; the existing file must keep its old
// content, and listing hidden files too shows no partial or temporary file was left beside it.
TEST_F(FtpByHttpTest, FailedFetchLeavesTheOldFileWhole) {
    const QString target = QString::fromStdString(local_.Write("site.ini", "old content"));
    EXPECT_THROW(client_.Get(QStringLiteral("/_/dropmid"), target), Error);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old content");
    EXPECT_EQ(QDir(QString::fromStdString(local_.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("site.ini")});
}

// A 300 ms read time-out against a 2000 ms answer fails both attempts (one try plus one retry),
// the second with code 0, giving a retries count of 2.
TEST_F(FtpByHttpTest, SlowAnswerTimesOutAndIsRetried) {
    client_.SetReadTimeout(300);
    client_.SetRetries(1);
    EXPECT_THROW(client_.Get(QStringLiteral("/_/slow/2000"), QString::fromStdString(local_.file("x"))), Error);
    ASSERT_EQ(attempts_.size(), 2u);
    EXPECT_EQ(attempts_[1].code, 0);
    EXPECT_EQ(client_.Counters().retries, 2u);
    // A slow answer within the time-out arrives.
    client_.SetReadTimeout(3000);
    // A 200 ms delay is well within the 3000 ms time-out, and the answer is kept in Body.
    client_.Fetch(QStringLiteral("/_/slow/200"));
    EXPECT_EQ(client_.Body(), "late answer");
}

// The timer sets the cancel flag while Get waits, so it fires only if the wait runs the event
// loop. Get must give up well before the 10 s answer or 20 s time-out, after a single attempt
// despite five retries. The flag stays set: the next Get is refused with no attempt until
// SetCancel(false).
TEST_F(FtpByHttpTest, CancelAbortsTheWaitAndRefusesFurtherRequests) {
    client_.SetRetries(5);
    client_.SetReadTimeout(20000);
    QTimer::singleShot(300, &client_, [this] { client_.SetCancel(true); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(client_.Get(QStringLiteral("/_/slow/10000"), QString::fromStdString(local_.file("x"))),
                 FtpCancelledError);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(attempts_.size(), 1u);
    EXPECT_EQ(attempts_[0].code, 0);
    try {
        client_.Get(QStringLiteral("/qk/wt~t/one.txt"), QString::fromStdString(local_.file("y")));
        ADD_FAILURE() << "not cancelled";
    } catch (const FtpCancelledError& e) {
        EXPECT_EQ(e.Message(), u"Http: Operation cancelled");
    }
    EXPECT_EQ(attempts_.size(), 1u);
    client_.SetCancel(false);
    client_.Fetch(QStringLiteral("/qk/wt~t/one.txt"));
    EXPECT_EQ(client_.Body(), "first file");
}

// For a 300000-byte file, workBegin announces the whole size, the last work value reaches it, and
// one start and one end event bracket the transfer.
TEST_F(FtpByHttpTest, ProgressEventsReachTheWholeSize) {
    tree_.Write("big.bin", std::string(300000, 'b'));
    qint64 expected = -1, last = -1;
    int starts = 0, ends = 0;
    QObject::connect(&client_, &TFtpByHttp::workBegin, [&](qint64 n) { expected = n; });
    QObject::connect(&client_, &TFtpByHttp::work, [&](qint64 n) { last = n; });
    QObject::connect(&client_, &TFtpByHttp::transferStart, [&] { ++starts; });
    QObject::connect(&client_, &TFtpByHttp::transferEnd, [&] { ++ends; });
    client_.Get(QStringLiteral("/big.bin"), QString::fromStdString(local_.file("big.bin")));
    EXPECT_EQ(expected, 300000);
    EXPECT_EQ(last, 300000);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
}

// The test server acts as a proxy demanding basic authentication with the user and password after
// --proxy-auth; the host name is only passed on through the proxy. With zero retries the wrong
// password fails on one attempt, and the right one, blank included, gets the file.
TEST(FtpByHttpProxy, BasicAuthenticationThroughTheProxy) {
    TempDir tree;
    tree.Write("f.txt", "through the proxy");
    TestServer proxy(tree.path(), {QStringLiteral("--proxy-auth"), QStringLiteral("farmer:s3cret pass")});
    ASSERT_GT(proxy.Port(), 0);
    TFtpByHttp client;
    client.SetRetries(0);
    client.SetHost(QStringLiteral("files.example.net"));
    HttpClientSettings settings;
    settings.retries = 0;
    settings.proxyServer = QStringLiteral("127.0.0.1");
    settings.proxyPort = proxy.Port();
    settings.proxyAuth = true;
    settings.proxyUser = QStringLiteral("farmer");
    settings.proxyPassword = QStringLiteral("wrong");
    client.ApplySettings(settings);
    TempDir local;
    EXPECT_THROW(client.Get(QStringLiteral("/f.txt"), QString::fromStdString(local.file("f"))), Error);
    settings.proxyPassword = QStringLiteral("s3cret pass");
    client.ApplySettings(settings);
    client.Fetch(QStringLiteral("/f.txt"));
    EXPECT_EQ(client.Body(), "through the proxy");
}

TEST(FtpByHttpTls, HttpsHostIsFetchedOverTls) {
    App();
    TempDir keys;
    const QString cert = QString::fromStdString(keys.file("cert.pem"));
    const QString key = QString::fromStdString(keys.file("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) GTEST_SKIP() << "openssl cannot make a certificate";
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(cert);
    QSslConfiguration::setDefaultConfiguration(tls);

    TempDir tree;
    tree.Write("secure.txt", "over tls");
    TestServer server(tree.path(), {QStringLiteral("--tls"), cert, key});
    ASSERT_GT(server.Port(), 0);
    TFtpByHttp client;
    client.SetRetries(0);
    TempDir local;
    // Plain HTTP to a TLS server gets no answer.
    client.SetHost(server.Host());
    EXPECT_THROW(client.Get(QStringLiteral("/secure.txt"), QString::fromStdString(local.file("s"))), Error);
    client.SetHost(QStringLiteral("https://") + server.Host());
    client.Fetch(QStringLiteral("/secure.txt"));
    EXPECT_EQ(client.Body(), "over tls");
}

// Only the first two cases point at the same scheme, host and port; localhost counts as another
// host even though it reaches the same server. Hits on the target therefore stays at 2 after the
// refused cases.
TEST_F(FtpByHttpTest, RedirectsOnlyToTheSameSchemeHostAndPort) {
    tree_.Write("moved/target.txt", "arrived");
    const QString path = QStringLiteral("/moved/target.txt");
    struct Case {
        const char* what;
        QString to;
        bool followed;
    };
    const Case cases[] = {
        {"same server", QStringLiteral("http://") + server_.Host() + path, true},
        {"same server, relative", path, true},
        {"another host name", QStringLiteral("http://localhost:%1").arg(server_.Port()) + path, false},
        {"another port", QStringLiteral("http://127.0.0.1:%1").arg(server_.Port() + 1) + path, false},
        {"another scheme", QStringLiteral("https://") + server_.Host() + path, false},
    };
    int followed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        attempts_.clear();
        // The target is percent-encoded so its colons and slashes stay inside the single "to"
        // value.
        const QString asked = QStringLiteral("/_/redirect?to=") + QString::fromLatin1(QUrl::toPercentEncoding(c.to));
        if (c.followed) {
            EXPECT_EQ(client_.Fetch(asked), "arrived");
            ++followed;
        } else {
            try {
                client_.Fetch(asked);
                ADD_FAILURE() << "followed";
            } catch (const HttpError& e) {
                EXPECT_TRUE(e.Reason().contains(QStringLiteral("another server"))) << e.Reason().toStdString();
                EXPECT_TRUE(e.Reason().contains(c.to.section(u'/', 0, 2))) << e.Reason().toStdString();
            }
            // Refusing is no failure of the line: not asked again.
            EXPECT_EQ(attempts_.size(), 1u);
        }
        EXPECT_EQ(Hits(path), followed);
    }
}

// Peak resident size of this process in bytes: ru_maxrss is read as kilobytes and multiplied by
// 1024; being a peak, the later difference bounds the most memory the test ever added.
TEST_F(FtpByHttpTest, AnAnswerIsRefusedAsSoonAsItPassesItsLimit) {
    // 1.5 GB of answer, announced or not: refused after the limit, with the
    // memory of this process and the bytes the server got out both bounded.
    auto maxRss = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss) * 1024;
    };
    const qint64 before = maxRss();
    // The same 1.5 GB answer twice: once with no length announced, once announcing it, so both the
    // early and the streaming limit checks are exercised.
    for (const char* path : {"/_/huge/1500000000", "/_/huge/1500000000?length"}) {
        SCOPED_TRACE(path);
        attempts_.clear();
        try {
            // The second argument caps the answer at 1000000 bytes.
            client_.Fetch(QLatin1String(path), 1000000);
            ADD_FAILURE() << "accepted";
        } catch (const HttpError& e) {
            EXPECT_TRUE(e.Reason().contains(QStringLiteral("larger than 1000000 bytes"))) << e.Reason().toStdString();
        }
        EXPECT_EQ(attempts_.size(), 1u);
        EXPECT_TRUE(client_.Body().isEmpty());
        TFtpByHttp probe;
        probe.SetHost(server_.Host());
        qint64 sent = 0;
        // Asks the server for the bytes it sent for the refused answer, up to 50 times 100 ms
        // apart, until it reports a nonzero count.
        for (int i = 0; i < 50 && sent == 0; ++i) {
            sent = probe.Fetch(QStringLiteral("/_/sent/huge")).toLongLong();
            if (sent == 0) QThread::msleep(100);
        }
        // Far below the 1.5 GB offered, showing the connection was closed soon after the limit was
        // passed.
        EXPECT_LT(sent, 64LL * 1024 * 1024);
    }
    // A file streamed to disk is bounded the same way and leaves nothing.
    const QString target = QString::fromStdString(local_.file("big.bin"));
    // A 3000000-byte file against a 1000000-byte limit; the local folder must be empty afterwards,
    // hidden files included.
    EXPECT_THROW(client_.Get(QStringLiteral("/_/huge/3000000"), target, 1000000), HttpError);
    EXPECT_TRUE(QDir(QString::fromStdString(local_.path())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_LT(maxRss() - before, 64LL * 1024 * 1024);
}

// The trickle answer keeps sending within the 1000 ms read time-out, so the time-out here comes
// from the answer's rate. With one retry two attempts fail, each logged through attemptFailed as
// it happens, all within 10 s.
TEST_F(FtpByHttpTest, ATrickleIsATimeOutLoggedAsItHappens) {
    client_.SetReadTimeout(1000);
    client_.SetRetries(1);
    QStringList failures;
    QObject::connect(&client_, &TFtpByHttp::attemptFailed, [&failures](const QString& reason) { failures << reason; });
    QElapsedTimer clock;
    clock.start();
    try {
        client_.Fetch(QStringLiteral("/_/trickle/100000"));
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.Reason().startsWith(QStringLiteral("time-out"))) << e.Reason().toStdString();
        EXPECT_TRUE(e.Reason().contains(server_.Host() + QStringLiteral("/_/trickle/100000"))) << e.Reason().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(attempts_.size(), 2u);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("time-out")));
    // A slow answer that keeps up the minimum rate arrives.
    client_.SetMinimumRate(4);
    EXPECT_EQ(client_.Fetch(QStringLiteral("/_/trickle/10")), "tttttttttt");
}
