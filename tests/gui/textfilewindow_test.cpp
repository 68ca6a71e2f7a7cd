// View Download Log... and Edit Site.ini... hand the file to the desktop's
// launcher (xdg-open); when there is none, or it fails, the file shows in a
// plain read-only window of the program.  Stand-ins for xdg-open on the
// PATH play the desktops.
#include <QPlainTextEdit>
#include <QPushButton>

#include "guifixture.h"
#include "shell/mainactions.h"
#include "shell/textfilewindow.h"
#include "sites/site.h"

using namespace faldmark;

class TextFileWindowTest : public GuiTest {
protected:
    QString bin = QString::fromStdString(dir.path()) + QStringLiteral("bin/");
    // This is read when the fixture is constructed, before SetUp replaces PATH, so TearDown can
    // put the runner's own value back.
    QByteArray path = qgetenv("PATH");
    QString log = logDir + QStringLiteral("qkdownload.txt");

    void SetUp() override {
        GuiTest::SetUp();
        // Every test gets its own bin folder as the whole PATH, so a lookup of xdg-open finds only
        // the script Launcher wrote there, or nothing.
        QDir().mkpath(bin);
        // Only the stand-ins: never the machine's own launcher.
        qputenv("PATH", bin.toUtf8());
    }
    // TearDown runs even after a failed ASSERT, so PATH is restored for later tests in the same
    // process.
    void TearDown() override { qputenv("PATH", path); }

    // xdg-open as this script; none when script is null.
    void Launcher(const char* script) {
        // Both files are removed first, so each call starts with no launcher and no arguments left
        // from an earlier case that could satisfy the next wait.
        QFile::remove(bin + QStringLiteral("xdg-open"));
        QFile::remove(bin + QStringLiteral("xdg-open.args"));
        if (!script) return;
        QFile file(bin + QStringLiteral("xdg-open"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // The owner execute bit lets the PATH lookup run the file, and its #! line picks the
        // shell.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Hidden children are skipped, so a window that still exists but was closed no longer counts
    // as shown.
    static QList<TTextFileWindow*> Shown(TForm1& w) {
        QList<TTextFileWindow*> shown;
        for (TTextFileWindow* t : w.findChildren<TTextFileWindow*>())
            if (t->isVisible()) shown << t;
        return shown;
    }

    static void Write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        // Truncate keeps a shorter rewrite from leaving a tail of the old contents: "third run\n"
        // is 10 bytes over the 11 of "second run\n".
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(TextFileWindowTest, TheDownloadLogShowsInTheProgramsWindowWhenTheDesktopCannotOpenIt) {
    // A log of a Windows-1252 machine's names, as the run writes it.
    Write(log, "12:00:01\tInitiating Download\n12:00:02\tDownloaded : caf\xE9.csv\n");
    // The file's final newline is expected to be dropped, so two lines ending in '\n' show as text
    // with no trailing '\n'.
    const QString shownText = QStringLiteral(u"12:00:01\tInitiating Download\n12:00:02\tDownloaded : caf\u00E9.csv");
    struct Case {
        const char* what;
        const char* launcher;
        bool window;
    };
    // A missing launcher, a nonzero exit and a kill by signal must each fall back to the window.
    // Only the last script exits 0, after writing its first argument to the file named by its own
    // path ($0) plus ".args".
    const Case cases[] = {
        {"no launcher", nullptr, true},
        {"no handler for text files", "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n", true},
        {"a launcher that crashes", "#!/bin/sh\nkill -9 $$\n", true},
        {"a desktop that takes the file", "#!/bin/sh\necho \"$1\" > \"$0.args\"\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launcher(c.launcher);
        // A fresh main window per case keeps earlier cases' windows out of Shown.
        auto w = Start();
        w->Actions().ViewDownloadLog1->trigger();
        if (!c.window) {
            QString args;
            EXPECT_TRUE(RunUntil(
                [&] {
                    QFile f(bin + QStringLiteral("xdg-open.args"));
                    args = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
                    // echo ends its output with '\n', so waiting for it means the whole path has
                    // been written, not just part of it.
                    return args.endsWith(u'\n');
                },
                5000));
            EXPECT_EQ(args, log + u'\n');
            // After the launcher succeeds, 200 ms of event processing gives a late fallback window
            // the chance to appear and fail the check.
            Run(200);
            EXPECT_TRUE(Shown(*w).isEmpty());
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return !Shown(*w).isEmpty(); }, 5000));
        TTextFileWindow* window = Shown(*w).first();
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("qkdownload.txt"));
        EXPECT_EQ(window->Path(), log);
        EXPECT_TRUE(window->Text()->isReadOnly());
        EXPECT_EQ(window->Text()->toPlainText(), shownText);
        if (c.launcher == nullptr) window->grab().save(QStringLiteral(SCREENSHOT_DIR "download-log-window.png"));
        // Run(20) lets the close take effect before visibility is checked.
        window->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
        Run(20);
        EXPECT_TRUE(Shown(*w).isEmpty());
    }
}

TEST_F(TextFileWindowTest, TheSameFileAgainIsReadAgainInItsOneWindow) {
    Launcher(nullptr);
    Write(log, "first run\n");
    auto w = Start();
    w->Actions().ViewDownloadLog1->trigger();
    ASSERT_TRUE(RunUntil([&] { return !Shown(*w).isEmpty(); }, 5000));
    Write(log, "second run\n");
    w->Actions().ViewDownloadLog1->trigger();
    Run(50);
    // The second trigger must reuse the one window and reread the file, not open another.
    ASSERT_EQ(Shown(*w).size(), 1);
    EXPECT_EQ(Shown(*w).first()->Text()->toPlainText(), QStringLiteral("second run"));
    // Reload reads what the file holds now.
    Write(log, "third run\n");
    Shown(*w).first()->findChild<QPushButton*>(QStringLiteral("ReloadBtn"))->click();
    // There is no event-loop run between the click and the check, so Reload must replace the text
    // before click returns.
    EXPECT_EQ(Shown(*w).first()->Text()->toPlainText(), QStringLiteral("third run"));
}

TEST_F(TextFileWindowTest, EditSiteIniShowsTheSitesFileWhenTheDesktopHasNoHandler) {
    MakeDemoFarm();
    // A nonzero exit from the launcher is treated like a desktop with no handler, so the fallback
    // window must appear.
    Launcher("#!/bin/sh\nexit 4\n");
    Settings().WriteInteger(QStringLiteral("Diag"), 2);  // the command is offered
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    ASSERT_NE(w->Site(), nullptr);
    // The menu follows the open site in the next idle update.
    ASSERT_TRUE(RunUntil([&] { return w->Actions().Editsiteini1->isEnabled(); }, 5000));
    w->Actions().Editsiteini1->trigger();
    ASSERT_TRUE(RunUntil([&] { return !Shown(*w).isEmpty(); }, 5000));
    TTextFileWindow* window = Shown(*w).first();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("site.ini"));
    EXPECT_EQ(window->Path(), w->Site()->Folder + QStringLiteral("site.ini"));
    QFile siteIni(window->Path());
    ASSERT_TRUE(siteIni.open(QIODevice::ReadOnly));
    // The site file is normalised the way the window shows it: "[Site]\r\nA=1\r\n" becomes
    // "[Site]\nA=1" once CRLF is replaced and one trailing newline is chopped.
    QString expected = QString::fromUtf8(siteIni.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (expected.endsWith(u'\n')) expected.chop(1);
    const QString text = window->Text()->toPlainText();
    // This separate check prints the first 200 characters of the text on failure, which the full
    // comparison below would not make readable.
    EXPECT_TRUE(text.contains(QStringLiteral("[Site]"))) << text.left(200).toStdString();
    EXPECT_EQ(text, expected);
}
