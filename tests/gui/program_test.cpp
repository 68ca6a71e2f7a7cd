// The program's start and end: what FormCreate sets up, the deferred start
// with the command line, the new-version offer, and the orderly end, both
// in this process and with the real program in two processes.
#include <signal.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include "guifixture.h"
#include "packagebytes.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/screen.h"
#include "platform/storedstatus.h"
#include "qtprint.h"
#include "shell/downloadswitches.h"
#include "platform/encr.h"
#include "shell/mainstatus.h"
#include "shell/secure.h"
#include "shell/singleinstance.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// Creates the parent folders first, so the file can go anywhere under the test folder.
void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Trimming drops the final line break, so the last element is the last line that has text.
QString LastLine(const QString& text) { return text.trimmed().split(u'\n').last(); }

}  // namespace

TEST_F(GuiTest, StartSetsUpTheDropFolderTakesFilesOverAndOpensTheTemplates) {
    // A template placed in the drop folder. After the start it must have moved to the data folder.
    WriteText(DropFolder() + QStringLiteral("qkt.dat"), "[Report Columns]\nTemp=1,C\n");
    // A start-up package: it moves into the program's data folder, its
    // credentials and sites are taken in and it is consumed.
    TCrypt(InitFilePassword()).EncryptFile(InitHead("farmer", "s3cret") + InitSite("hillside", "4hil", 1),
                                           DropFolder() + QStringLiteral("qkinit.dat"));
    // A program file whose version is older. It is removed without any question being asked.
    WriteText(DropFolder() + QStringLiteral("qkv0100.exe"), "an old version");
    auto w = Start();
    EXPECT_EQ(w->DropFolder(), DropFolder());
    EXPECT_EQ(w->MainLogDir(), logDir);
    // The file has moved, not been copied: it is gone from the drop folder.
    EXPECT_EQ(ReadText(logDir + QStringLiteral("qkt.dat")), QStringLiteral("[Report Columns]\nTemp=1,C\n"));
    EXPECT_FALSE(FileExists(DropFolder() + QStringLiteral("qkt.dat")));
    EXPECT_FALSE(FileExists(DropFolder() + QStringLiteral("qkinit.dat")));
    // The start-up package is consumed. It is not kept in the program's data folder either.
    EXPECT_FALSE(FileExists(home + QStringLiteral("/.local/share/faldmark/qkinit.dat")));
    // The user name comes from the package's credentials.
    EXPECT_EQ(w->Secure()->UserN, QStringLiteral("farmer"));
    // The two existing sites plus the one from the package. The package's site is second by
    // position, and the selector lists all three sorted by name.
    ASSERT_EQ(w->Sites().size(), 3u);
    EXPECT_EQ(w->Sites()[1]->SiteID, QStringLiteral("4hil"));
    QStringList selector;
    for (int i = 0; i < w->Actions().SitesCombo->count(); ++i) selector << w->Actions().SitesCombo->itemText(i);
    EXPECT_EQ(selector, (QStringList{"Barn", "Hillside", "Shed"}));
    // The new site gets its own folder under the data folder.
    EXPECT_TRUE(DirectoryExists(logDir + QStringLiteral("hillside")));
    // An older version is deleted at the first idle moment without a question.
    EXPECT_TRUE(RunUntil([&] { return !FileExists(DropFolder() + QStringLiteral("qkv0100.exe")); }, 3000));
    // The program's folder is recorded with a trailing slash.
    EXPECT_EQ(Settings().ReadString(QStringLiteral("ProgDir"), {}), QCoreApplication::applicationDirPath() + u'/');
    // A new installation: report and overview shown, seven days up to today.
    TStoredStatus* status = w->StoredStatus();
    EXPECT_TRUE(status->ShowReport);
    EXPECT_TRUE(status->ShowOverview);
    EXPECT_EQ(status->ViewDays, 7);
    // Seven days ending today is the default period for a new installation.
    EXPECT_EQ(status->ViewEnd, Date());
}

TEST_F(GuiTest, ABrokenStartUpPackageIsShownAndStaysForTheNextStart) {
    // Not encrypted, so it cannot be read as a start-up package.
    WriteText(DropFolder() + QStringLiteral("qkinit.dat"), "not protected");
    QString shown;
    WhenModal([&](QWidget* m) {
        shown = qobject_cast<QMessageBox*>(m)->text();
        qobject_cast<QMessageBox*>(m)->accept();
    });
    auto w = Start();
    const QString kept = home + QStringLiteral("/.local/share/faldmark/qkinit.dat");
    // The message names the path the package was moved to. The package is kept there unchanged for
    // the next start.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error occurred during processing initialization file") + kept))
        << shown.toStdString();
    EXPECT_EQ(ReadText(kept), QStringLiteral("not protected"));
    // The demo user stays, because no credentials were taken in.
    EXPECT_EQ(w->Secure()->UserN, QStringLiteral("DemoUser"));
    // The site list still loads.
    EXPECT_EQ(w->Sites().size(), 2u);
}

TEST_F(GuiTest, ADropFolderThatCannotBeMadeIsAWarningAndTheProgramGoesOn) {
    // A plain file written at this path stands in the way of creating the drop folder.
    WriteText(home + QStringLiteral("/vostrel data"), "a file in the way");
    QString warning;
    WhenModal([&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        warning = box->text();
        // It is shown as a warning, not an error, and the start goes on.
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->accept();
    });
    auto w = Start();
    EXPECT_EQ(warning, QStringLiteral("Cannot create Vostrel Data directory on Desktop"));
    EXPECT_TRUE(WaitStarted(*w));
    EXPECT_EQ(w->MainLogDir(), logDir);
}

TEST_F(GuiTest, AnErrorNoHandlerCaughtIsShownAndTheProgramGoesOn) {
    // A version file whose name holds no number fails at the first idle moment.
    WriteText(DropFolder() + QStringLiteral("qkvnext.exe"), "?");
    QString shown;
    WhenModal([&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    auto w = Start();
    // The error shows up at the first idle moment, not while the window is being built.
    ASSERT_TRUE(RunUntil([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("qkvnext.exe: 'next' is not a valid integer value (a new program's name "
                                              "is \"qkv\", its four-digit version and \".exe\")")))
        << shown.toStdString();
    EXPECT_TRUE(WaitStarted(*w));
    // The window is still up after the error message.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(GuiTest, TheMainLoggingDirectoryIsAskedForUntilAUsableOneIsGiven) {
    // With no data folder stored, FormCreate has to ask for one.
    TIniReg(QStringLiteral("Settings")).DeleteValue(QStringLiteral("MainLogDir"));
    WriteText(QString::fromStdString(dir.path()) + QStringLiteral("plain-file"), "x");
    // A path beneath a plain file, so the folder cannot be created.
    const QString refused = QString::fromStdString(dir.path()) + QStringLiteral("plain-file/data");
    const QString chosen = QString::fromStdString(dir.path()) + QStringLiteral("farms/data");
    QStringList prompts, warnings;
    int round = 0;
    // Re-arms itself before every accept. The warning and the next question are separate modal
    // dialogs, and each needs its own handler in place before it opens.
    std::function<void(QWidget*)> answer = [&](QWidget* m) {
        if (auto* warning = qobject_cast<QMessageBox*>(m)) {
            warnings << warning->text();
            WhenModal(answer);
            warning->accept();
            return;
        }
        auto* box = qobject_cast<QInputDialog*>(m);
        ASSERT_NE(box, nullptr);
        // Title, label and the prefilled text, joined with '|'.
        prompts << box->windowTitle() + u'|' + box->labelText() + u'|' + box->textValue();
        if (++round == 1) {
            WhenModal(answer);
            box->setTextValue(refused);  // a file stands in the way: refused with the reason
        } else {
            box->setTextValue(chosen);
        }
        box->accept();
    };
    WhenModal(answer);
    SetCommandLine(TCommandLine({QStringLiteral("faldmark")}));
    TForm1 w;
    // FormCreate is called directly here rather than through Start.
    ASSERT_TRUE(w.FormCreate());
    const QString prompt = QStringLiteral("Main Logging Directory|Enter the full path of the Main Logging Directory|");
    // First the default under home, then the refused path offered again.
    EXPECT_EQ(prompts, (QStringList{prompt + home + QStringLiteral("/Faldmark/Data/"), prompt + refused}));
    // The refused path is checked with a trailing slash added, and the system's reason is
    // appended.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Cannot create folder ") + refused + QStringLiteral("/: Not a directory")});
    // The chosen folder is stored with a trailing slash added.
    EXPECT_EQ(w.MainLogDir(), chosen + u'/');
    EXPECT_TRUE(DirectoryExists(chosen));
    EXPECT_EQ(Settings().ReadString(QStringLiteral("MainLogDir"), {}), chosen + u'/');
}

TEST_F(GuiTest, CancelOnTheMainLoggingDirectoryQuestionEndsTheProgramWritingNothing) {
    TIniReg(QStringLiteral("Settings")).DeleteValue(QStringLiteral("MainLogDir"));
    const QString before = ReadText(registry);
    int asked = 0;
    WhenModal([&](QWidget* m) {
        auto* box = qobject_cast<QInputDialog*>(m);
        ASSERT_NE(box, nullptr);
        ++asked;
        // Cancel on the first question.
        box->reject();
    });
    SetCommandLine(TCommandLine({QStringLiteral("faldmark")}));
    {
        TForm1 w;
        EXPECT_FALSE(w.FormCreate());
        EXPECT_EQ(asked, 1);
        // Nothing further is open: the program gives up after a single Cancel.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not asked again
    }
    // No value is written (reading a key may still leave it, empty, in
    // the file), no folder made.
    QStringList values;
    // Only lines that begin with a quote are compared, which means value lines. Key lines are
    // ignored.
    for (const QString& line : ReadText(registry).split(u'\n'))
        if (line.startsWith(u'"')) values << line;
    QStringList valuesBefore;
    for (const QString& line : before.split(u'\n'))
        if (line.startsWith(u'"')) valuesBefore << line;
    EXPECT_EQ(values, valuesBefore);
    // The default folder under home was not created.
    EXPECT_FALSE(QDir(home + QStringLiteral("/Faldmark")).exists());
}

TEST_F(GuiTest, TheDeferredStartRunsTheGoToCommandKeepsThePrintRequestAndRunsTheDownloadAtTheFirstIdleMoment) {
    // The download servers: a loopback port that refuses, so that the run
    // ends at once without the network.
    Settings().WriteString(QStringLiteral("IndexServers"), QStringLiteral("127.0.0.1:1"));
    Settings().WriteString(QStringLiteral("MainHost"), QStringLiteral("127.0.0.1:1"));
    // -P asks for printing, -DAX asks for a download, and -G gives a go-to command for days
    // 45200..45210.
    auto w = Start({QStringLiteral("-P"), QStringLiteral("-DAX"), QStringLiteral("-GNowhere,House1,Temps,45200,45210")});
    QSignalSpy closed(w.get(), &TForm1::Closed);
    // Right after Start the deferred part has not run yet.
    EXPECT_FALSE(w->Started());
    ASSERT_TRUE(WaitStarted(*w));
    // Both end days count: 45210 - 45200 + 1 = 11.
    EXPECT_EQ(w->StoredStatus()->ViewDays, 11);
    // ViewEnd is the day after the last day given: 45210 + 1.
    EXPECT_EQ(w->StoredStatus()->ViewEnd, 45211);  // the last day shown whole
    EXPECT_TRUE(w->PrintRequested());
    // The date boxes show today.
    EXPECT_EQ(w->StatusFields().StatusStartDT->date(), QDate::currentDate());
    // A (every site) and X (close afterwards): the download runs, its
    // request is dropped and the window closes.
    EXPECT_TRUE(RunUntil([&] { return closed.count() > 0; }, 60000));
    // The download request is cleared once it has run.
    EXPECT_FALSE(w->DownloadRequest().Wanted());
    const QString log = ReadText(logDir + QStringLiteral("qkdownload.txt"));
    // One attempt for each site, because A asks for every site.
    EXPECT_TRUE(log.contains(QStringLiteral("Connecting to Barn..."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Connecting to Shed..."))) << log.toStdString();
}

TEST_F(GuiTest, PrintingIsAskedForOnlyTogetherWithAGoToCommand) {
    // A site name and -P, but no -G.
    auto w = Start({QStringLiteral("Demo1"), QStringLiteral("-P")});
    ASSERT_TRUE(WaitStarted(*w));
    EXPECT_FALSE(w->PrintRequested());
    EXPECT_FALSE(w->DownloadRequest().Wanted());
    // No -G, so the default seven days stay.
    EXPECT_EQ(w->StoredStatus()->ViewDays, 7);
}

TEST_F(GuiTest, AHandedOverLineComesToTheFront) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    w->showMinimized();
    // A line handed over from another instance. The house name is quoted and the -G fields are in
    // parentheses.
    w->ReceiveHandOver(QStringLiteral("/usr/bin/faldmark -G(Demo1,\"House 1\",Temps,45290,45296)"));
    // A handed-over line brings the window back from minimized.
    EXPECT_FALSE(w->isMinimized());
    // 45296 - 45290 + 1 = 7 days, ending at 45297.
    EXPECT_EQ(w->StoredStatus()->ViewDays, 7);
    EXPECT_EQ(w->StoredStatus()->ViewEnd, 45297);  // the last day shown whole
}

TEST_F(GuiTest, AMainLoggingDirectoryRemovedBeforeTheDeferredStartClosesTheWindow) {
    auto w = Start();
    QSignalSpy closed(w.get(), &TForm1::Closed);
    // The folder is removed before the deferred start runs. The start finds it missing and closes
    // the window.
    QDir(logDir).removeRecursively();
    EXPECT_TRUE(closed.wait(3000));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(GuiTest, ANewerVersionIsOfferedAndAYesClosesTheProgramWithoutRunningIt) {
    const QString newer = DropFolder() + QStringLiteral("qkv9999.exe");
    // No keeps the program running and Yes closes it. In both cases the file is left in place and
    // never run.
    for (auto [button, closes] : {std::pair{QMessageBox::No, false}, {QMessageBox::Yes, true}}) {
        // The file is written again on each pass, as a script that would leave a trace if it were
        // ever run.
        WriteText(newer, "#!/bin/sh\ntouch ran\n");
        QString question;
        // The button is captured by value, because the loop's structured binding cannot be
        // captured as it is.
        WhenModal([&, button = button](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            question = box->text();
            box->button(button)->click();
        });
        auto w = Start();
        // The offer is made at the first idle moment.
        ASSERT_TRUE(RunUntil([&] { return !question.isEmpty(); }, 3000));
        EXPECT_TRUE(question.startsWith(QStringLiteral("Faldmark has detected a new version of the Faldmark program")));
        // Gives a Yes answer time to close the window.
        Run(100);
        EXPECT_EQ(w->isVisible(), !closes);
        EXPECT_TRUE(FileExists(newer));  // handed to the desktop, never run
    }
}

TEST_F(GuiTest, ExitEndsInOrderSavingTheStatusTheWindowAndTheErrorLog) {
    {
        auto w = Start();
        ASSERT_TRUE(WaitStarted(*w));
        QSignalSpy closed(w.get(), &TForm1::Closed);
        // A chart list that must come back, comma-joined, from the settings file.
        w->StoredStatus()->ChartList = QStringList{QStringLiteral("Temperatures"), QStringLiteral("Water")};
        w->Actions().FileExit1->trigger();
        // The Closed signal fires exactly once.
        EXPECT_EQ(closed.count(), 1);
    }
    EXPECT_EQ(Settings().ReadString(QStringLiteral("ChartList"), {}), QStringLiteral("Temperatures,Water"));
    EXPECT_TRUE(Settings().ReadBool(QStringLiteral("ShowOverview"), false));
    // The window's geometry is saved under its own key.
    EXPECT_TRUE(TIniReg(QStringLiteral("State\\TForm1")).ValueExists(QStringLiteral("Height")));
    // The error log ends with the closing line.
    EXPECT_TRUE(LastLine(ReadText(logDir + QStringLiteral("QKErrLog.txt"))).startsWith(QStringLiteral("*** Closing: ")));
    // The core's screen is no longer the window.
    EXPECT_EQ(dynamic_cast<TForm1*>(&Screen()), nullptr);
}

// The real program in its own processes.
class ProgramTest : public GuiTest {
protected:
    // Points the program's home, configuration, data and runtime folders, and its settings file,
    // at the test folder. The offscreen platform lets it run without a display.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir.path()));
        env.insert(QStringLiteral("FALDMARK_REGISTRY"), registry);
        return env;
    }

    std::unique_ptr<QProcess> Launch(const QStringList& arguments) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(Environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // stderr is forwarded, so the program's messages appear in the test output.
        p->start(QStringLiteral(FALDMARK_BIN), arguments);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    // The first instance, once it listens for hand-overs.
    std::unique_ptr<QProcess> LaunchFirst() {
        auto p = Launch({});
        // The first instance is ready once the file named by InstanceName exists.
        EXPECT_TRUE(RunUntil([] { return QFileInfo::exists(TSingleInstance::InstanceName()); }, 10000));
        return p;
    }

    // Runs a second instance to its end; its exit status.
    int HandOver(const QStringList& arguments) {
        auto p = Launch(arguments);
        EXPECT_TRUE(p->waitForFinished(30000));
        // A crash gives -1, so it can never be mistaken for an exit code.
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

    static void EndWithSigterm(QProcess& p) {
        // QProcess::terminate sends SIGTERM on Unix. The program must handle it and exit normally
        // with code 0.
        p.terminate();  // SIGTERM
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
};

TEST_F(ProgramTest, ASecondInstanceHandsItsCommandLineToTheFirstAndEnds) {
    auto first = LaunchFirst();
    // The second instance exits with 0 once it has handed over its line.
    EXPECT_EQ(HandOver({QStringLiteral("-GNowhere,House1,Temps,45200,45210")}), 0);
    // The first instance keeps running after the hand-over.
    EXPECT_EQ(first->state(), QProcess::Running);
    EndWithSigterm(*first);
    // The first instance ran the command: its chart period was saved at the end.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("ViewDays"), 0), 11);
    // 45210 - 45200 + 1 = 11 days, and the saved end is 45211.
    EXPECT_EQ(Settings().ReadFloat(QStringLiteral("ViewEnd"), 0), 45211);  // the last day shown whole
}

TEST_F(ProgramTest, AHandedOverGoToCommandMovesTheFirstInstanceToTheHouse) {
    // The first instance starts on a real demo farm.
    MakeDemoFarm();
    auto first = LaunchFirst();
    // Started on the farm's overview.
    EXPECT_EQ(HandOver({QStringLiteral("-G(Demo1,\"House 2\",Charts1,45740,45745)")}), 0);
    EndWithSigterm(*first);
    EXPECT_EQ(Settings().ReadString(QStringLiteral("SiteName"), {}), QStringLiteral("Demo1"));
    // Going to a house leaves the farm's overview.
    EXPECT_FALSE(Settings().ReadBool(QStringLiteral("ShowOverview"), true));
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("ViewDays"), 0), 6);
    // Shown, not sized by the user: no column widths are kept.
    EXPECT_TRUE(TIniFile(logDir + QStringLiteral("Demo1/qkuser.ini"))
                     .ReadString(QStringLiteral("House 2"), QStringLiteral("GridCols"), {})
                     .isEmpty());
}

TEST_F(ProgramTest, TheReadmesFirstCommandLandsOnTheDemoFarmsOverview) {
    // The demo script on a build folder of its own, without a display.
    const QString build = QString::fromStdString(dir.path()) + QStringLiteral("build");
    QDir().mkpath(build);
    // The script is given its own build folder, with a bin link to the folder that holds the real
    // program.
    ASSERT_TRUE(QFile::link(QFileInfo(QStringLiteral(FALDMARK_BIN)).absolutePath(), build + QStringLiteral("/bin")));
    QProcess script;
    QProcessEnvironment env = Environment();
    // No display variables, so the script runs as it would on a machine without a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(SOURCE_DIR "/scripts/demo.sh"), {build});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(script.readAllStandardOutput());
    const QString demoRegistry = build + QStringLiteral("/demo/registry.reg");
    // The script prints the settings-file line to use.
    EXPECT_TRUE(out.contains(QStringLiteral("FALDMARK_REGISTRY=") + demoRegistry)) << out.toStdString();
    // At most four lines of output.
    EXPECT_LE(out.count(u'\n'), 4) << out.toStdString();
    // The demo settings file must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(demoRegistry).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Faldmark started as the script says opens the farm at once.
    registry = demoRegistry;
    // The new path goes into this process's environment as well as into the child's.
    qputenv("FALDMARK_REGISTRY", registry.toUtf8());
    auto first = LaunchFirst();
    // A hand-over is taken once the start has run.
    EXPECT_EQ(HandOver({QStringLiteral("-2")}), 0);
    EndWithSigterm(*first);
    EXPECT_EQ(Settings().ReadString(QStringLiteral("MainLogDir"), {}), build + QStringLiteral("/demo/"));
    EXPECT_EQ(Settings().ReadString(QStringLiteral("SiteName"), {}), QStringLiteral("Demo1"));
    EXPECT_TRUE(Settings().ReadBool(QStringLiteral("ShowOverview"), false));
    // The demo farm is registered in the settings.
    EXPECT_EQ(TIniReg(QStringLiteral("Sites\\Demo1")).ReadString(QStringLiteral("SiteID"), {}), QStringLiteral("1dmo"));
    EXPECT_TRUE(FileExists(build + QStringLiteral("/demo/QKErrLog.txt")));
}

TEST_F(ProgramTest, SigtermEndsInOrderEvenWithAQuestionOpen) {
    // The new-version question is open when the signal comes.
    WriteText(DropFolder() + QStringLiteral("qkv9999.exe"), "new");
    auto first = LaunchFirst();
    EXPECT_EQ(HandOver({QStringLiteral("-GNowhere,House1,Temps,45201,45210")}), 0);
    // Gives the first instance time to process the hand-over before SIGTERM is sent.
    QThread::msleep(200);
    EndWithSigterm(*first);
    // The handed-over period was saved despite the open question: 45210 - 45201 + 1 = 10.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("ViewDays"), 0), 10);
    EXPECT_TRUE(TIniReg(QStringLiteral("State\\TForm1")).ValueExists(QStringLiteral("Width")));
    // The toolbar layout is saved along with the window's geometry.
    EXPECT_TRUE(TIniReg(QStringLiteral("Bars")).ValueExists(QStringLiteral("Layout")));
    EXPECT_TRUE(LastLine(ReadText(logDir + QStringLiteral("QKErrLog.txt"))).startsWith(QStringLiteral("*** Closing: ")));
    // The new version is left in place and was not run.
    EXPECT_TRUE(FileExists(DropFolder() + QStringLiteral("qkv9999.exe")));
}

TEST_F(ProgramTest, SigtermWhileTheMainLoggingDirectoryIsAskedForEndsTheProgram) {
    // With no data folder stored, the program asks for one at start.
    TIniReg(QStringLiteral("Settings")).DeleteValue(QStringLiteral("MainLogDir"));
    auto first = Launch({});
    // The drop folder is made just before the question.
    ASSERT_TRUE(RunUntil([&] { return DirectoryExists(DropFolder()); }, 10000));
    // Gives the question time to open before SIGTERM is sent.
    QThread::msleep(300);
    EndWithSigterm(*first);
    // No data folder was written, because the question was never answered.
    EXPECT_FALSE(Settings().ValueExists(QStringLiteral("MainLogDir")));
}
