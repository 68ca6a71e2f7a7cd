// A user of their own for each window test: a home folder, settings file
// and main logging directory in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/commandline.h"
#include "platform/inireg.h"
#include "shell/main.h"
#include "tempdir.h"

class GuiTest : public ::testing::Test {
protected:
    TempDir dir;
    QString home = QString::fromStdString(dir.path()) + QStringLiteral("home");
    QString logDir = QString::fromStdString(dir.path()) + QStringLiteral("logging/");
    QString registry = QString::fromStdString(dir.file("registry.reg"));

    void SetUp() override {
        QDir().mkpath(home);
        QDir().mkpath(logDir);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
        qputenv("FALDMARK_REGISTRY", registry.toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir.path().c_str());
        Settings().WriteString(QStringLiteral("MainLogDir"), logDir);
        faldmark::SetCommandLine(faldmark::TCommandLine({QStringLiteral("faldmark")}));
        // An installed program: the shared templates, and two farms
        // registered whose data have not come yet, so that none opens by
        // itself.
        QFile templates(logDir + QStringLiteral("qkt.dat"));
        if (templates.open(QIODevice::WriteOnly)) templates.write("[Report Columns]\n");
        for (const QString& site : {QStringLiteral("Barn"), QStringLiteral("Shed")}) {
            QDir().mkpath(logDir + site);
            faldmark::TIniReg(QStringLiteral("Sites\\") + site).WriteString(QStringLiteral("Path"), logDir);
        }
    }

    // Runs the farm generator.
    static void Farmgen(const QStringList& arguments) {
        QProcess gen;
        gen.start(QStringLiteral(FARMGEN_BIN), arguments);
        EXPECT_TRUE(gen.waitForFinished(60000));
        EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    }

    // The generated demo farm in the main logging directory (made anew),
    // with the shared templates file a site needs to open, as the only
    // site: the program registers it as Demo1 when no site is registered.
    // Its data end on 2025-04-01, whatever the day the test runs.
    QString MakeDemoFarm() {
        faldmark::TIniReg(QString()).DeleteKey(QStringLiteral("Sites"));
        const QString farm = logDir + QStringLiteral("Demo1");
        Farmgen({QStringLiteral("demo"), farm, QStringLiteral("--replace"), QStringLiteral("--end"),
                 QStringLiteral("2025-04-01")});
        QFile::remove(logDir + QStringLiteral("qkt.dat"));
        EXPECT_TRUE(QFile::copy(farm + QStringLiteral("/qkt.dat"), logDir + QStringLiteral("qkt.dat")));
        return farm + u'/';
    }

    static faldmark::TIniReg Settings() { return faldmark::TIniReg(QStringLiteral("Settings")); }
    QString DropFolder() const { return home + QStringLiteral("/vostrel data/"); }

    // The window as the program starts it: created, set up and shown.
    std::unique_ptr<faldmark::TForm1> Start(const QStringList& arguments = {}) {
        faldmark::SetCommandLine(faldmark::TCommandLine(QStringList{QStringLiteral("faldmark")} + arguments));
        auto w = std::make_unique<faldmark::TForm1>();
        EXPECT_TRUE(w->FormCreate());
        w->show();
        Run(30);  // the first idle updates
        return w;
    }

    // Runs the event loop as the program does, so that it blocks and the
    // idle updates run (QTest::qWait never lets it block).
    static void Run(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static bool RunUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) Run(10);
        return done();
    }

    // Until the deferred start has run.
    static bool WaitStarted(faldmark::TForm1& w) { return RunUntil([&] { return w.Started(); }, 5000); }

    // A window's title as the window system shows it, the program's name
    // added unless the title ends with it, names the program once; and the
    // window is wide enough for that title in a bold font beside the title
    // bar's three buttons.  A screenshot is kept to be looked at.
    static void ExpectTitleFits(QWidget* window) {
        const QString program = QGuiApplication::applicationDisplayName();
        const QString title = window->windowTitle();
        const QString shown = title.endsWith(program) ? title : title + QStringLiteral(" \u2014 ") + program;
        EXPECT_EQ(shown.count(program), 1) << shown.toStdString();
        QFont bold = window->font();
        bold.setBold(true);
        constexpr int kTitleButtons = 3 * 28;
        EXPECT_GE(window->width(), QFontMetrics(bold).horizontalAdvance(shown) + kTitleButtons) << shown.toStdString();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QString name = window->objectName().isEmpty() ? title : window->objectName();
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        window->grab().save(QStringLiteral(SCREENSHOT_DIR) + name + QStringLiteral(".png"));
    }

    // Calls act on the next modal window (message box, question, input box)
    // once it is shown.
    static void WhenModal(std::function<void(QWidget*)> act) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            act(modal);
        });
        timer->start();
    }
};
