// The download in the window: "Download data..." with its site selection,
// the download window on a real loopback web server serving the demo
// farm's server tree, Cancel while a request hangs, and the command line's
// -D switches.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "download/downloadform.h"
#include "download/downloadrun.h"
#include "download/selectdownloadsitesdlg.h"
#include "guifixture.h"
#include "logmgr/logmgr.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "sites/site.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// Calls act on the first visible top-level window of that title.
void WhenWindow(const QString& title, std::function<void(QWidget*)> act) {
    // A 10 ms timer polls the visible top-level windows; it is stopped and handed to deleteLater
    // before act runs, so act runs once even if it opens a modal loop, and polling goes on until a
    // matching window appears.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, title, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != title) continue;
            timer->stop();
            timer->deleteLater();
            act(w);
            return;
        }
    });
    timer->start();
}

// Appends each item's checked state to *ticks in list order without clearing it first, so callers
// pass an empty list; ticks must not be null.
QStringList Entries(QListWidget* list, QList<bool>* ticks) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names << list->item(i)->text();
        *ticks << (list->item(i)->checkState() == Qt::Checked);
    }
    return names;
}

}  // namespace

class DownloadWindowTest : public GuiTest {
protected:
    QString farm = logDir + QStringLiteral("Demo1/");
    QString tree = QString::fromStdString(dir.path()) + QStringLiteral("server/");
    QProcess server;
    QString host;

    // Kills the web server if a test started one, waiting up to 5 s for it to exit.
    void TearDown() override {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    // The demo farm of 20 days up to 2025-04-01 as the only site, ticked
    // for download, and the download servers' tree for it with two days
    // more, served by Python's web server on a loopback port that the
    // settings name as index server and main host.
    void ServeDemo() {
        // Deleting every Sites key leaves Demo1, written below, as the only site.
        TIniReg(QString()).DeleteKey(QStringLiteral("Sites"));
        Farmgen({QStringLiteral("demo"), farm, QStringLiteral("--days"), QStringLiteral("20"), QStringLiteral("--end"),
                 QStringLiteral("2025-04-01"), QStringLiteral("--download-names")});
        // QFile::copy does not overwrite an existing file, so any old qkt.dat is removed first.
        QFile::remove(logDir + QStringLiteral("qkt.dat"));
        ASSERT_TRUE(QFile::copy(farm + QStringLiteral("qkt.dat"), logDir + QStringLiteral("qkt.dat")));
        TIniReg site(QStringLiteral("Sites\\Demo1"));
        site.WriteString(QStringLiteral("Path"), logDir);
        site.WriteString(QStringLiteral("SiteID"), QStringLiteral("1dmo"));
        site.WriteBool(QStringLiteral("Download"), true);

        QDir().mkpath(tree);
        // -u keeps Python's output unbuffered so the startup banner reaches us at once; port 0
        // lets the system pick a free loopback port, which the banner then names.
        server.setProgram(QStringLiteral("python3"));
        server.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--protocol"),
                             QStringLiteral("HTTP/1.1"), QStringLiteral("--directory"), tree, QStringLiteral("0")});
        server.start();
        ASSERT_TRUE(server.waitForStarted(10000));
        QString banner;
        // Output is gathered until it mentions the port, giving up after 10 s without new output.
        while (!banner.contains(QStringLiteral("port")) && server.waitForReadyRead(10000))
            banner += QString::fromUtf8(server.readAllStandardOutput());
        const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("port (\\d+)")).match(banner);
        ASSERT_TRUE(port.hasMatch()) << banner.toStdString();
        host = QStringLiteral("127.0.0.1:") + port.captured(1);
        // The server tree is generated only now because its --host option needs the port just
        // learned.
        Farmgen({QStringLiteral("server"), tree, QStringLiteral("--farm"), farm, QStringLiteral("--days"),
                 QStringLiteral("2"), QStringLiteral("--host"), host});
        PointSettingsAt(host);
    }

    // Index servers, main host and report URL all point at the same host:port, so every request of
    // a run goes there.
    void PointSettingsAt(const QString& where) {
        Settings().WriteString(QStringLiteral("IndexServers"), where);
        Settings().WriteString(QStringLiteral("MainHost"), where);
        Settings().WriteString(QStringLiteral("ReportURL"), QStringLiteral("http://") + where + QStringLiteral("/qk_report.php"));
    }

    // Log files sorted by name; a run that brings two new days grows the list from 20 to 22.
    QStringList LogFiles() const { return QDir(farm).entryList({QStringLiteral("*.qkd")}, QDir::Files, QDir::Name); }
};

// With Barn's download tick stored and Shed's not, the dialog lists both in that order; Select
// None and OK must store both unticks and start no run, so no qkdownload.txt is written.
TEST_F(GuiTest, DownloadSelectionTicksTheChosenSitesAndOkWithNoneTickedStoresThemAndRunsNothing) {
    TIniReg(QStringLiteral("Sites\\Barn")).WriteBool(QStringLiteral("Download"), true);
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    ASSERT_TRUE(w->Actions().FileDownload1->isEnabled());

    QStringList names;
    QList<bool> ticks;
    bool forceOffAndEnabled = false;
    WhenModal([&](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), QStringLiteral("Select Sites for Download"));
        auto* list = m->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        auto* force = m->findChild<QCheckBox*>(QStringLiteral("cbForceData"));
        ASSERT_TRUE(list && force);
        names = Entries(list, &ticks);
        forceOffAndEnabled = force->isEnabled() && !force->isChecked();
        m->findChild<QPushButton*>(QStringLiteral("SelectNoneBtn"))->click();
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    w->Actions().FileDownload1->trigger();
    EXPECT_EQ(names, (QStringList{"Barn", "Shed"}));
    EXPECT_EQ(ticks, (QList<bool>{true, false}));
    EXPECT_TRUE(forceOffAndEnabled);
    // Every site's untick is stored, and no download ran.
    EXPECT_FALSE(TIniReg(QStringLiteral("Sites\\Barn")).ReadBool(QStringLiteral("Download"), true));
    EXPECT_FALSE(TIniReg(QStringLiteral("Sites\\Shed")).ReadBool(QStringLiteral("Download"), true));
    EXPECT_EQ(w->DownloadRun(), nullptr);
    EXPECT_FALSE(FileExists(logDir + QStringLiteral("qkdownload.txt")));
}

// The dialog is driven directly here: ticking Shed with force data set and accepting resets the
// ticked site's SiteVersion to -1 and stores its tick.
TEST_F(GuiTest, DownloadSelectionForcesSiteFilesOfTheTickedSitesOnlyAndCancelChangesNothing) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    const TSiteList& sites = w->Sites();
    ASSERT_EQ(sites.size(), 2u);
    // Both versions start at 3 so that the forced site can be told apart from the untouched one.
    sites[0]->SiteVersion = 3;
    sites[1]->SiteVersion = 3;
    {
        TSelectDownloadSitesDlg dialog;
        dialog.Fill(sites, TDownloadSelection());
        dialog.findChild<QListWidget*>(QStringLiteral("CheckListBox1"))->item(1)->setCheckState(Qt::Checked);
        dialog.findChild<QCheckBox*>(QStringLiteral("cbForceData"))->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(sites[0]->SiteVersion, 3);  // not ticked: its version stays
    EXPECT_EQ(sites[1]->SiteVersion, -1);
    EXPECT_TRUE(TIniReg(QStringLiteral("Sites\\Shed")).ReadBool(QStringLiteral("Download"), false));
    {
        // Refilled, the dialog reads back the stored ticks, Barn off and Shed on; Select All
        // followed by Cancel must store nothing, so Barn stays unticked.
        TSelectDownloadSitesDlg dialog;
        dialog.Fill(sites, TDownloadSelection());
        QList<bool> ticks;
        Entries(dialog.findChild<QListWidget*>(QStringLiteral("CheckListBox1")), &ticks);
        EXPECT_EQ(ticks, (QList<bool>{false, true}));
        // Refilled, the force box is off again.
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("cbForceData"))->isChecked());
        dialog.findChild<QPushButton*>(QStringLiteral("SelectAllBtn"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(TIniReg(QStringLiteral("Sites\\Barn")).ReadBool(QStringLiteral("Download"), false));
}

// The selection handler checks Demo1's lone tick and queues the download window's handler before
// clicking OK, since that window opens only after OK; the window's handler then watches the run's
// signals and samples the form every 50 ms.
TEST_F(DownloadWindowTest, DownloadDataBringsTheNewDaysShowsProgressAndOpensTheSiteAgain) {
    ServeDemo();
    const QStringList before = LogFiles();
    ASSERT_EQ(before.size(), 20);
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    ASSERT_NE(w->Site(), nullptr);
    const TDateTime endBefore = w->Site()->LogMgr->EndTime();

    bool ticked = false, siteClosedDuringRun = false, progressSeen = false;
    QStringList steps;
    QSet<int> spotPositions;
    QString elapsed;
    WhenModal([&](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), QStringLiteral("Select Sites for Download"));
        QList<bool> ticks;
        Entries(m->findChild<QListWidget*>(QStringLiteral("CheckListBox1")), &ticks);
        ticked = ticks == QList<bool>{true};
        WhenWindow(QStringLiteral("Data Download"), [&](QWidget* window) {
            auto* form = qobject_cast<TDownloadForm*>(window);
            ASSERT_NE(form, nullptr);
            // While the download window shows, the site is closed and the sites combo has no
            // selection.
            siteClosedDuringRun = w->Site() == nullptr && w->Actions().SitesCombo->currentIndex() == -1;
            QObject::connect(w->DownloadRun(), &TDownloadRun::stepText, form, [&steps](const QString& t) { steps << t; });
            // Set once a transfer starts while the form shows its progress bar.
            QObject::connect(w->DownloadRun(), &TDownloadRun::transferActive, form, [&progressSeen, form](bool on) {
                progressSeen = progressSeen || (on && form->ProgressShown());
            });
            auto* sample = new QTimer(form);
            QObject::connect(sample, &QTimer::timeout, form, [&, form] {
                spotPositions << form->Spots()->Position();
                if (!form->ElapsedText().isEmpty()) elapsed = form->ElapsedText();
            });
            sample->start(50);
        });
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    // The checks below rely on the trigger returning only after the download window has closed.
    w->Actions().FileDownload1->trigger();

    EXPECT_TRUE(ticked);
    EXPECT_TRUE(siteClosedDuringRun);
    EXPECT_FALSE(w->Downloading());
    // Two new days arrived, and the site is open again with them.
    const QStringList after = LogFiles();
    EXPECT_EQ(after.size(), 22) << after.join(u' ').toStdString();
    for (const QString& name : before) EXPECT_TRUE(after.contains(name));
    ASSERT_NE(w->Site(), nullptr);
    // TDateTime counts in days, so two new days move the end by 2.0; 0.02 allows about half an
    // hour.
    EXPECT_NEAR(w->Site()->LogMgr->EndTime() - endBefore, 2.0, 0.02);
    EXPECT_EQ(TIniFile(farm + QStringLiteral("site.ini")).ReadInteger(QStringLiteral("Site"), QStringLiteral("Version"), -1), 2);
    // The window showed the steps, a transfer's progress bar, the moving
    // spot and the elapsed time.
    EXPECT_TRUE(steps.contains(QStringLiteral("Demo1 : Retrieving new data..."))) << steps.join(u'|').toStdString();
    EXPECT_TRUE(progressSeen);
    // At least two different sampled positions show that the spot moved.
    EXPECT_GE(spotPositions.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(elapsed).hasMatch()) << elapsed.toStdString();
    const QString log = ReadText(logDir + QStringLiteral("qkdownload.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral("Initiating Download"))) << log.toStdString();
    EXPECT_GE(log.count(QStringLiteral("Downloaded : ")), 2) << log.toStdString();
}

// The settings are pointed away from the web server to a listener that accepts connections and
// never replies; with a 60 s timeout and no retries, only Cancel can end the run quickly.
TEST_F(DownloadWindowTest, CancelEndsTheRunWhileARequestHangsAndTheSiteOpensAgain) {
    ServeDemo();
    // A host that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Accepted sockets are held open, so a connection stays pending; the list is non-empty once a
    // request reaches the host.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    PointSettingsAt(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    Settings().WriteInteger(QStringLiteral("HTTPTimeOut"), 60);
    Settings().WriteInteger(QStringLiteral("HTTPGetRetries"), 0);
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    ASSERT_NE(w->Site(), nullptr);

    QElapsedTimer sinceCancel;
    bool closedByRun = false;
    WhenModal([&](QWidget* m) { m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
    WhenWindow(QStringLiteral("Data Download"), [&](QWidget* window) {
        auto* form = qobject_cast<TDownloadForm*>(window);
        ASSERT_NE(form, nullptr);
        // Once a request waits on the silent host.
        auto* poll = new QTimer(form);
        // At the first held connection, polling stops so Cancel is clicked once, and the stopwatch
        // starts just before the click.
        QObject::connect(poll, &QTimer::timeout, form, [&, form, poll] {
            if (held.isEmpty()) return;
            poll->stop();
            sinceCancel.start();
            form->CancelButton()->click();
        });
        poll->start(20);
        // closedByRun records whether the run had already stopped when the window finished.
        QObject::connect(form, &QDialog::finished, [&closedByRun, form] { closedByRun = !form->Running(); });
    });
    w->Actions().FileDownload1->trigger();
    // The stopwatch is valid only if Cancel was actually clicked.
    ASSERT_TRUE(sinceCancel.isValid());
    const qint64 ms = sinceCancel.elapsed();
    std::printf("Cancel to closed window while a request hung: %lld ms\n", static_cast<long long>(ms));
    // Far below the 60 s the request would have waited.
    EXPECT_LT(ms, 10000);
    EXPECT_TRUE(closedByRun);
    EXPECT_TRUE(ReadText(logDir + QStringLiteral("qkdownload.txt")).contains(QStringLiteral("Cancelling Download...")));
    // Still 20 log files: nothing arrived, and the site is open again.
    EXPECT_EQ(LogFiles().size(), 20);
    EXPECT_NE(w->Site(), nullptr);
}

TEST_F(DownloadWindowTest, CommandLineDAXDownloadsEverySiteAtTheFirstIdleMomentAndCloses) {
    ServeDemo();
    // Demo1's download tick is cleared, yet -DAX must still download it.
    TIniReg(QStringLiteral("Sites\\Demo1")).WriteBool(QStringLiteral("Download"), false);  // A takes it anyway
    auto w = Start({QStringLiteral("-DAX")});
    // The spy exists before the event loop runs, so a Closed emitted while waiting is counted;
    // RunUntil gives the run up to 60 s.
    QSignalSpy closed(w.get(), &TForm1::Closed);
    EXPECT_TRUE(RunUntil([&] { return closed.count() > 0; }, 60000));
    EXPECT_EQ(LogFiles().size(), 22);
    EXPECT_FALSE(w->DownloadRequest().Wanted());
}
