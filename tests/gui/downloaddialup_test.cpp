// The download window with a dial-up connection: the scripted connection
// service on a private bus (tests/download/nmservice.py) and the loopback
// test server with one farm.  What the window and the download log show
// while the connection is dialled, Cancel during the dial (nothing is
// requested, the window closes at once), Use Connection without a dial-up
// service, and the question for a connection the system brought up.
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "download/downloadform.h"
#include "download/downloadrun.h"
#include "download/mnras.h"
#include "guifixture.h"
#include "platform/helpers.h"
#include "scriptednm.h"
#include "serverfixture.h"
#include "sites/regsite.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

const QString kPassword = QStringLiteral("wabeskint");

// What the window showed: every text its status panel and lblHTTP were
// given, what the status panel held at each look every 10 ms, and the
// dial-up line at the last look.
struct Seen {
    QStringList status, http, panel;
    QString dialUp;
    // The dial-up line was ever shorter than its wrapped text needs.
    bool dialUpCut = false;
};

}  // namespace

class DownloadDialUpTest : public GuiTest {
protected:
    ScriptedNm nm{QStringLiteral(DIALUP_PYTHON), QStringLiteral(DIALUP_SERVICE)};
    dltest::ServerTree tree{QString::fromStdString(dir.path()) + QStringLiteral("srv")};
    std::unique_ptr<dltest::Server> server;
    TDownloadSettings settings;
    QString farm = logDir + QStringLiteral("Farm1/");

    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(nm.Ready()) << nm.Problem().toStdString();
        nm.SetProfiles({{"Wired", "802-3-ethernet", ""}, {"Farm GSM", "gsm", ""}});
        QDir().mkpath(farm);
        TIniReg site(QStringLiteral("Sites\\Farm1"));
        site.WriteString(QStringLiteral("Path"), logDir);
        site.WriteBool(QStringLiteral("Download"), true);
        tree.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"DemoUser", kPassword.toLatin1(), "STATUS,2," + dltest::kSiteKey}});
        for (const char* log : {"farm1-2004-07-27-0000.qkd", "farm1-2004-07-28-0000.qkd"})
            tree.Add(QStringLiteral("qk/farm1/data"), QLatin1String(log), QByteArray("log ") + log, dltest::kSiteKey);
        server = std::make_unique<dltest::Server>(tree.Root());
        ASSERT_GT(server->Port(), 0);
        tree.Index({QStringLiteral("*** Vostrel-Tovan server-index ***"), server->Host() + QStringLiteral(",/qk,1"),
                    QString(), QStringLiteral("0,Farm1")});
        settings.hosts.indexServers = {server->Host()};
        settings.hosts.mainHost = server->Host();
        settings.hosts.reportUrl = QStringLiteral("http://%1/qk_report.php").arg(server->Host());
        settings.http.retries = 0;
        settings.http.timeoutSeconds = 10;
        settings.userName = QStringLiteral("DemoUser");
        settings.password = kPassword;
        settings.filePassword = "tobnaqelfrum";
        settings.mainLogDir = logDir;
        settings.dropFolder = DropFolder();
        settings.diag = 1;  // lblHTTP shown
    }

    // One run in the download window, dialling through ras; during it
    // duringRun is called every 10 ms with the window.  The window is saved
    // as screenshot when its status panel or dial-up line first shows
    // shotWhen.
    Seen RunInWindow(TMNRas& ras, const std::function<void(TDownloadForm&)>& duringRun = {},
                     const QString& screenshot = QString(),
                     const QString& shotWhen = QStringLiteral("Start authenticating")) {
        TRegSite site(QStringLiteral("Farm1"), DropFolder());
        TFtpByHttp client;
        TDownloadRun run(client);
        run.SetSettings(settings);
        run.SetSites({&site}, TDownloadSelection{TDownloadSelection::kSelected, {}});
        run.SetDialer(&ras);
        TDownloadForm form(run, true);
        form.ShowDialUp(ras);
        Seen seen;
        QObject::connect(&run, &TDownloadRun::statusText, &form, [&seen](const QString& t) { seen.status << t; });
        QObject::connect(&run, &TDownloadRun::httpText, &form, [&seen](const QString& t) { seen.http << t; });
        bool shot = screenshot.isEmpty();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &form, [&] {
            if (seen.panel.isEmpty() || seen.panel.last() != form.StatusText()) seen.panel << form.StatusText();
            seen.dialUp = form.DialUpText();
            if (const auto* line = form.findChild<QLabel*>(QStringLiteral("lblDialUp")); line && line->isVisible())
                seen.dialUpCut |= line->wordWrap() ? line->height() < line->heightForWidth(line->width())
                                                   : line->width() < line->minimumSizeHint().width();
            if (!shot && (form.StatusText() == shotWhen || form.DialUpText().endsWith(shotWhen))) {
                QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
                form.grab().save(QStringLiteral(SCREENSHOT_DIR) + screenshot);
                shot = true;
            }
            if (duringRun) duringRun(form);
        });
        look.start(10);
        QString error;
        form.Execute(&error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return seen;
    }

    QString LogText() const { return ReadText(logDir + QStringLiteral("qkdownload.txt")); }
    int LogFiles() const { return int(QDir(farm).entryList({QStringLiteral("*.qkd")}, QDir::Files).size()); }
    // Connections the test server has taken, this question's own included.
    int ServerConnections() {
        TFtpByHttp probe;
        probe.SetHost(server->Host());
        return probe.Fetch(QStringLiteral("/_/connections")).toInt();
    }
};

TEST_F(DownloadDialUpTest, TheDialsStatesShowInTheStatusPanelAndTheLogAndTheClientsStateInLblHttp) {
    TMNRas ras(nm.Bus());
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Farm GSM");
    const Seen seen = RunInWindow(ras, {}, QStringLiteral("download-dialling.png"));

    // The dial's states, in the order the connection went through them,
    // in the panel and in the log (time, tab, text).
    const QStringList states = {"Opening port", "Connecting device", "Start authenticating",
                                "Authentication: projecting", "Projected", "Connected"};
    QStringList shown;
    for (const QString& s : seen.panel)
        if (states.contains(s)) shown << s;
    EXPECT_GE(shown.size(), 3) << seen.panel.join(u'|').toStdString();
    for (qsizetype i = 1; i < shown.size(); ++i)
        EXPECT_LT(states.indexOf(shown[i - 1]), states.indexOf(shown[i])) << shown.join(u'|').toStdString();
    const QString log = LogText();
    for (const QString& s : shown) EXPECT_TRUE(log.contains(u'\t' + s + u'\n')) << s.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tConnected\n"))) << log.toStdString();
    // The dial's outcome stays in view after later steps took the panel.
    EXPECT_EQ(seen.dialUp, QStringLiteral("Dial-up: Connected"));

    // lblHTTP: the client's connection opened to the host, and closed at
    // the end of the run.
    EXPECT_TRUE(seen.http.contains(QStringLiteral("Connected to ") + server->Host())) << seen.http.join(u'|').toStdString();
    ASSERT_FALSE(seen.http.isEmpty());
    EXPECT_EQ(seen.http.last(), QStringLiteral("Disconnected"));

    // The run did its work over the connection, which was hung up after it.
    EXPECT_EQ(LogFiles(), 2);
    EXPECT_EQ(nm.Calls(), (QStringList{"activate Farm GSM", "deactivate Farm GSM"}));
}

TEST_F(DownloadDialUpTest, CancelDuringTheDialSendsNoRequestAndTheWindowClosesWithinASecond) {
    // A ring that never completes, and a dial the service refuses (the
    // first wait would run its 60 s): each is cancelled a moment into it.
    struct Case {
        const char* behaviour;
        QStringList calls;
    };
    const Case cases[] = {
        {"hangs", {"activate Farm GSM", "deactivate Farm GSM"}},
        {"refused", {"activate Farm GSM"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ScriptedNm fresh(QStringLiteral(DIALUP_PYTHON), QStringLiteral(DIALUP_SERVICE));
        ASSERT_TRUE(fresh.Ready()) << fresh.Problem().toStdString();
        fresh.SetProfiles({{"Farm GSM", "gsm", ""}});
        fresh.SetBehaviour(QStringLiteral("Farm GSM"), QLatin1String(c.behaviour));
        TMNRas ras(fresh.Bus());
        ras.DialSwitch = true;
        ras.EntryName = QStringLiteral("Farm GSM");
        const int connectionsBefore = ServerConnections();
        QElapsedTimer dialling, sinceCancel;
        QString shownAfterCancel;
        RunInWindow(ras, [&](TDownloadForm& form) {
            if (sinceCancel.isValid()) return;
            if (!dialling.isValid()) {
                if (fresh.Calls().contains(QStringLiteral("activate Farm GSM"))) dialling.start();
                return;
            }
            if (dialling.elapsed() < 800) return;
            sinceCancel.start();
            form.CancelButton()->click();
            shownAfterCancel = form.StatusText();
            if (++round == 1) form.grab().save(QStringLiteral(SCREENSHOT_DIR "download-dial-cancel.png"));
        });
        ASSERT_TRUE(sinceCancel.isValid());
        const qint64 ms = sinceCancel.elapsed();
        std::printf("%s dial: Cancel to closed window %lld ms\n", c.behaviour, static_cast<long long>(ms));
        EXPECT_LT(ms, 1000);
        // Not one request reached the server; what was dialled is hung up.
        EXPECT_EQ(ServerConnections(), connectionsBefore + 1);
        EXPECT_EQ(fresh.Calls(), c.calls);
        EXPECT_EQ(LogFiles(), 0);
        const QString log = LogText();
        EXPECT_TRUE(log.contains(QStringLiteral("\tCancelling Download...\n"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Selecting Server"))) << log.toStdString();
        EXPECT_EQ(shownAfterCancel, QStringLiteral("Cancelling Download..."));
    }
}

TEST_F(DownloadDialUpTest, WithUseConnectionTickedAndNoDialUpServiceTheLogAndTheWindowSayNothingWasDialled) {
    ScriptedNm bare(QStringLiteral(DIALUP_PYTHON), QStringLiteral(DIALUP_SERVICE), false);
    ASSERT_TRUE(bare.Ready()) << bare.Problem().toStdString();
    TMNRas ras(bare.Bus());
    ras.DialSwitch = true;
    ras.EntryName = QStringLiteral("Farm GSM");
    const QString notice = QStringLiteral("No dial-up service (NetworkManager) answers: nothing dialled");
    const Seen seen = RunInWindow(ras, {}, QStringLiteral("download-no-dialup.png"), notice);
    EXPECT_TRUE(seen.status.contains(notice)) << seen.status.join(u'|').toStdString();
    EXPECT_TRUE(LogText().contains(u'\t' + notice + u'\n')) << LogText().toStdString();
    EXPECT_EQ(seen.dialUp, QStringLiteral("Dial-up: ") + notice);
    EXPECT_FALSE(seen.dialUpCut) << "the wrapped reason is cut off";
    // The run goes on without a dial.
    EXPECT_EQ(LogFiles(), 2);
}

TEST_F(DownloadDialUpTest, AConnectionTheSystemBroughtUpIsOfferedForClosingUnderItsCaption) {
    auto w = Start();  // the window answers the questions
    TMNRas ras(nm.Bus());
    ras.DialIfNeeded();
    nm.BringUp(QStringLiteral("Farm GSM"));
    QString title, text;
    WhenModal([&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    ras.HangUpIfNeeded();
    EXPECT_EQ(text, QStringLiteral("Close connection: Farm GSM?"));
    EXPECT_EQ(title, QStringLiteral("Disconnecting"));
    EXPECT_TRUE(nm.Calls().isEmpty());
}
