// The preferences dialog: its control rules, and one pass through every
// page from the main window's menu down to the settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

#include "download/mnras.h"
#include "guifixture.h"
#include "logmgr/logoptions.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "scriptednm.h"
#include "shell/prefsdlg.h"
#include "shell/programsettings.h"

using namespace faldmark;

namespace {

// Looks a child widget up by its object name. A missing child is recorded as a non-fatal failure
// that carries the name, and the lookup result is returned either way.
template <class W>
W* Child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Sends a real mouse press at 6 px from the left edge and halfway down. A press like this can take
// the keyboard focus, so a line edit that loses it finishes its editing. QAbstractButton::click()
// does not move the focus, and the last tests rely on that difference.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

}  // namespace

using PrefsTest = GuiTest;

TEST_F(PrefsTest, UntickingUseConnectionDisablesTheListAtOnce) {
    ScriptedNm nm(QStringLiteral(DIALUP_PYTHON), QStringLiteral(DIALUP_SERVICE));
    ASSERT_TRUE(nm.Ready()) << nm.Problem().toStdString();
    // Three profiles, but the list below expects only two of them: the wired profile is left out,
    // and the gsm and wireguard profiles remain.
    nm.SetProfiles({{"Farm GSM", "gsm", ""}, {"Wired", "802-3-ethernet", ""}, {"Office VPN", "wireguard", ""}});
    TMNRas ras(nm.Bus());

    TPrefsDlg dlg;
    TPreferenceValues v;
    // The dialog shows only the names handed to it through RasEntries. It does not query TMNRas
    // itself.
    v.RasEntries = ras.EntryNames();
    v.RasService = QStringLiteral("Office VPN");
    v.UseRAS = true;
    dlg.Load(v);
    dlg.show();
    // The Download page must be the current tab, because Click needs the checkbox on screen to
    // receive the mouse press.
    dlg.ShowPage(TPrefsDlg::Download);
    auto* use = Child<QCheckBox>(&dlg, "cbUseRAS");
    auto* list = Child<QComboBox>(&dlg, "ConnectionCombo");
    // The current entry comes from RasService, so it is the third profile and not the first one
    // listed.
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Office VPN"));
    EXPECT_TRUE(use->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    // Unticking disables the list straight away, without OK. Ticking it again restores the list.
    Click(use);
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(list->isEnabled());
    Click(use);
    EXPECT_TRUE(list->isEnabled());

    // An empty phone book: "Use Connection" cannot be ticked.
    v.RasEntries.clear();
    // Loading again with an empty list disables the checkbox and the list, even though UseRAS is
    // still true in v.
    dlg.Load(v);
    EXPECT_FALSE(use->isEnabled());
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(PrefsTest, TheControlsKeepToTheirRules) {
    TPrefsDlg dlg;
    // Default values. The checks that follow also pin the loaded defaults, for example the
    // timeout's starting value.
    dlg.Load(TPreferenceValues());
    dlg.show();
    auto* timeout = Child<QSpinBox>(&dlg, "udFTPTimeout");
    auto* retries = Child<QSpinBox>(&dlg, "udGetRetries");
    // The timeout runs from 0 to 300 in steps of 5, and the retries from 0 to 20.
    EXPECT_EQ(timeout->minimum(), 0);
    EXPECT_EQ(timeout->maximum(), 300);
    EXPECT_EQ(timeout->singleStep(), 5);
    EXPECT_EQ(retries->minimum(), 0);
    EXPECT_EQ(retries->maximum(), 20);
    // The spin boxes' text fields are read-only, so the arrows are the only way to change a value.
    // That keeps the range and step rules above in force.
    for (QSpinBox* box : {timeout, retries}) EXPECT_TRUE(box->findChild<QLineEdit*>()->isReadOnly());
    timeout->stepUp();
    // The default timeout is 20: one step of 5 gives 25.
    EXPECT_EQ(timeout->value(), 25) << "the arrows still step";

    auto* port = Child<QLineEdit>(&dlg, "edProxyPort");
    port->clear();
    // Typed key by key, so the field's input rules apply. The letter is refused and only six
    // characters are kept: 1,2,3,4,5,6 from "12a34567".
    QTest::keyClicks(port, QStringLiteral("12a34567"));
    EXPECT_EQ(port->text(), QStringLiteral("123456"));

    auto* auth = Child<QCheckBox>(&dlg, "cbxProxyAuth");
    auto* user = Child<QLineEdit>(&dlg, "edProxyUser");
    auto* pwd = Child<QLineEdit>(&dlg, "edProxyPwd");
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    // Proxy authentication starts unticked, so the user and password fields start disabled.
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(pwd->isEnabled());
    // The auth checkbox sits on the Download page. It has to be shown before a mouse press can
    // reach it.
    dlg.ShowPage(TPrefsDlg::Download);
    Click(auth);
    EXPECT_TRUE(user->isEnabled());
    EXPECT_TRUE(pwd->isEnabled());

    dlg.ShowPage(TPrefsDlg::Charts);
    auto* logTime = Child<QCheckBox>(&dlg, "cbUseLogTime");
    auto* offset = Child<QLineEdit>(&dlg, "edGMTOffset");
    EXPECT_TRUE(offset->isEnabled());
    // LogTimeChanged stays false until the logger-time choice or the offset actually changes.
    EXPECT_FALSE(dlg.LogTimeChanged());
    Click(logTime);
    EXPECT_FALSE(offset->isEnabled()) << "logger time has no offset";
    EXPECT_TRUE(dlg.LogTimeChanged());

    // Help: the dialog's context from the button, the page's from F1.
    QSignalSpy help(&dlg, &TPrefsDlg::HelpRequested);
    // The Help button emits one signal. F1 on each of the three pages emits one more, so the count
    // expected is 4.
    Click(Child<QPushButton>(&dlg, "HelpBtn"));
    for (auto page : {TPrefsDlg::General, TPrefsDlg::Charts, TPrefsDlg::Misc}) {
        dlg.ShowPage(page);
        QTest::keyClick(&dlg, Qt::Key_F1);
    }
    // The Misc page's F1 reports the same value as the Help button, 11. General and Charts report
    // their own values.
    ASSERT_EQ(help.size(), 4);
    EXPECT_EQ(help[0][0].toInt(), 11);
    EXPECT_EQ(help[1][0].toInt(), 17);
    EXPECT_EQ(help[2][0].toInt(), 18);
    EXPECT_EQ(help[3][0].toInt(), 11);
}

TEST_F(PrefsTest, AGmtOffsetThatIsNotAWholeNumberKeepsTheFocus) {
    TPrefsDlg dlg;
    dlg.Load(TPreferenceValues());
    dlg.show();
    // The window has to be active before focus changes produce real focus-out events on the line
    // edits.
    dlg.activateWindow();
    dlg.ShowPage(TPrefsDlg::Charts);
    auto* offset = Child<QLineEdit>(&dlg, "edGMTOffset");
    auto* margin = Child<QLineEdit>(&dlg, "edLeftMargin");
    // An offset that is not a whole number, then a negative whole one. Only the second may leave
    // the field.
    for (auto [text, valid] : {std::pair{"1.5", false}, std::pair{"-2", true}}) {
        offset->setFocus();
        // Lets the event loop deliver the focus change before the text is set.
        Run(20);
        offset->setText(QLatin1String(text));
        margin->setFocus();
        // Gives the focus-out and the check it triggers time to run.
        Run(50);
        EXPECT_EQ(offset->hasFocus(), !valid) << text;
        if (!valid) {
            // A refused offset is left selected, so typing replaces it at once.
            EXPECT_EQ(offset->selectedText(), QLatin1String(text));
        }
        // A valid new offset counts as a log-time change. The refused "1.5" does not, and the flag
        // stays false.
        EXPECT_EQ(dlg.LogTimeChanged(), valid) << text;
    }
}

// Once the dialog is open, the menu action does not return until the dialog has closed. The
// handler below therefore does all of the dialog's work inside trigger().
TEST_F(PrefsTest, EachPageChangedFromTheMenuLandsInTheSettingsFile) {
    // Starts the main window from the fixture and waits until its deferred start has finished.
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    ASSERT_TRUE(w->Actions().Preferences1->isEnabled());
    // A folder that does not exist yet. After OK it must exist and hold a copy of the shared
    // templates.
    const QString newDir = QString::fromStdString(dir.path()) + QStringLiteral("farmdata");
    QStringList messages;
    int pagesSeen = 0;
    // Runs when the dialog opens modally. The dialog has four tabs in this order: General (0),
    // Charts (1), Download (2), Misc (3).
    WhenModal([&](QWidget* m) {
        auto* dlg = qobject_cast<TPrefsDlg*>(m);
        ASSERT_NE(dlg, nullptr);
        auto* pages = dlg->findChild<QTabWidget*>();
        // The dialog opens on the first tab, General.
        EXPECT_EQ(pages->currentIndex(), 0);
        // General
        Child<QLineEdit>(dlg, "edMLD")->setText(newDir);
        // Charts
        pages->setCurrentIndex(1);
        // Each of these Click calls flips a control from its loaded value. That is how the
        // settings below end up with the opposite of their defaults, for example CrossHairOn false
        // and PrintLandscape false.
        Click(Child<QCheckBox>(dlg, "cbUseLogTime"));
        Click(Child<QCheckBox>(dlg, "cbCrossHair"));
        Click(Child<QRadioButton>(dlg, "rbPortrait"));
        Child<QLineEdit>(dlg, "edTopMargin")->setText(QStringLiteral("0.75"));
        // Download
        pages->setCurrentIndex(2);
        // setValue bypasses the read-only text but keeps to the range rules checked above: 60
        // within 0..300 and 2 within 0..20.
        Child<QSpinBox>(dlg, "udFTPTimeout")->setValue(60);
        Child<QSpinBox>(dlg, "udGetRetries")->setValue(2);
        Child<QLineEdit>(dlg, "edProxyServer")->setText(QStringLiteral("proxy.farm"));
        Child<QLineEdit>(dlg, "edProxyPort")->setText(QStringLiteral("3128"));
        // Authentication has to be ticked first. The user and password fields stay disabled until
        // it is.
        Click(Child<QCheckBox>(dlg, "cbxProxyAuth"));
        Child<QLineEdit>(dlg, "edProxyUser")->setText(QStringLiteral("anna"));
        Child<QLineEdit>(dlg, "edProxyPwd")->setText(QStringLiteral("pa55"));
        Child<QLineEdit>(dlg, "edMainHost")->setText(QStringLiteral("files.example.org"));
        // Misc
        pages->setCurrentIndex(3);
        Click(Child<QCheckBox>(dlg, "cbISO"));
        const auto styles = Child<QWidget>(dlg, "rgMenuStyle")->findChildren<QRadioButton*>();
        // There are exactly three menu-style buttons. The second one is saved as MenuStyle 1.
        ASSERT_EQ(styles.size(), 3);
        Click(styles[1]);
        Child<QLineEdit>(dlg, "edWendal")->setText(QStringLiteral("/opt/wendal/wendal"));
        Child<QLineEdit>(dlg, "edCsvEditor")->setText(QStringLiteral("/usr/bin/true"));
        // Proves the handler got through all four pages. A failed ASSERT in the handler would
        // return early and leave this at 0.
        pagesSeen = 4;
        // The log-time message follows OK.
        WhenModal([&](QWidget* box) {
            messages << qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        // A real click, so the margin field being edited loses its focus first and its text is
        // taken.
        Click(Child<QPushButton>(dlg, "OKBtn"));
    });
    w->Actions().Preferences1->trigger();
    EXPECT_EQ(pagesSeen, 4);
    EXPECT_EQ(messages, QStringList{QStringLiteral("You have changed the log time settings.  To see the change, "
                                                   "you will need to reopen the site")});

    const TIniReg s = Settings();
    // The saved folder gains a trailing slash.
    EXPECT_EQ(s.ReadString(QStringLiteral("MainLogDir"), QString()), newDir + u'/');
    EXPECT_TRUE(s.ReadBool(QStringLiteral("UseLogTime"), false));
    EXPECT_FALSE(s.ReadBool(QStringLiteral("CrossHairOn"), true));
    EXPECT_FALSE(s.ReadBool(QStringLiteral("PrintLandscape"), true));
    EXPECT_EQ(s.ReadString(QStringLiteral("TopMargin"), QString()), QStringLiteral("0.75"));
    // The left margin was never touched, yet it is written with its default "0".
    EXPECT_EQ(s.ReadString(QStringLiteral("LeftMargin"), QString()), QStringLiteral("0"));
    EXPECT_EQ(s.ReadInteger(QStringLiteral("HTTPTimeOut"), 0), 60);
    EXPECT_EQ(s.ReadInteger(QStringLiteral("HTTPGetRetries"), 0), 2);
    EXPECT_EQ(s.ReadString(QStringLiteral("ProxyServer"), QString()), QStringLiteral("proxy.farm"));
    EXPECT_EQ(s.ReadInteger(QStringLiteral("ProxyPort"), 0), 3128);
    EXPECT_TRUE(s.ReadBool(QStringLiteral("ProxyAuth"), false));
    EXPECT_EQ(s.ReadString(QStringLiteral("ProxyUser"), QString()), QStringLiteral("anna"));
    EXPECT_EQ(s.ReadString(QStringLiteral("ProxyPwd"), QString()), QStringLiteral("pa55"));
    EXPECT_EQ(s.ReadString(QStringLiteral("MainHost"), QString()), QStringLiteral("files.example.org"));
    // No control on these pages writes IndexServers, so the key is still absent.
    EXPECT_FALSE(s.ValueExists(QStringLiteral("IndexServers")));
    EXPECT_TRUE(s.ReadBool(QStringLiteral("ISOFormatting"), false));
    // The second of the three radio buttons, counted from 0.
    EXPECT_EQ(s.ReadInteger(QStringLiteral("MenuStyle"), 0), 1);
    EXPECT_EQ(s.ReadString(QStringLiteral("WendalExe"), QString()), QStringLiteral("/opt/wendal/wendal"));
    EXPECT_EQ(s.ReadString(QStringLiteral("CsvEditor"), QString()), QStringLiteral("/usr/bin/true"));
    // No dial-up phone book here: "Use Connection" stayed off.
    EXPECT_FALSE(s.ReadBool(QStringLiteral("UseRAS"), true));

    // At once: the new folder with the shared templates copied, the
    // formats, the CSV editor's command.
    EXPECT_EQ(w->MainLogDir(), newDir + u'/');
    // OK applies the new folder at once: the shared templates are copied into it without a
    // restart.
    EXPECT_TRUE(FileExists(newDir + QStringLiteral("/qkt.dat")));
    EXPECT_TRUE(ISOFormatting());
    // The CSV editor entry in the menu depends on an editor path being set.
    EXPECT_TRUE(w->Actions().ToolsCSVEd->isEnabled());
    EXPECT_FALSE(w->InUse().PrintLandscape);
    // Puts the process-wide formatting and locale back as they were, so that later tests start
    // clean.
    SetISOFormatting(false);
    RestoreLocale(true);

    // The password never shows in the error log.
    QFile log(logDir + QStringLiteral("QKErrLog.txt"));
    // The check applies only if the error log exists; no log means no password in it.
    if (log.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(log.readAll().contains("pa55"));
    }
}

TEST_F(PrefsTest, CancelWritesNothing) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    // The whole settings file is compared byte for byte, so any write on Cancel, even of an
    // unchanged value, would be caught.
    QFile file(registry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    WhenModal([&](QWidget* m) {
        // A change on General and a change on Charts. Neither may reach the file or the window.
        Child<QLineEdit>(m, "edMLD")->setText(QString::fromStdString(dir.path()) + QStringLiteral("elsewhere"));
        Click(Child<QCheckBox>(m, "cbCrossHair"));
        Click(Child<QPushButton>(m, "CancelBtn"));
    });
    w->Actions().Preferences1->trigger();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The window keeps its old data folder.
    EXPECT_EQ(w->MainLogDir(), logDir);
}

TEST_F(PrefsTest, OkWithABadGmtOffsetStaysOnTheFieldWithTheReasonAndLosesNothing) {
    // A known starting offset, so that it is clear the saved -1 came from the dialog.
    Settings().WriteInteger(QStringLiteral("GMTOffset"), 2);
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    QString reason;
    bool stayed = false, onField = false, kept = false;
    int messages = 0;
    WhenModal([&](QWidget* m) {
        auto* pages = m->findChild<QTabWidget*>();
        auto* offset = Child<QLineEdit>(m, "edGMTOffset");
        // The changes are made on other pages first, to check they survive the refused OK.
        pages->setCurrentIndex(2);
        Child<QLineEdit>(m, "edProxyServer")->setText(QStringLiteral("proxy.farm"));
        pages->setCurrentIndex(3);
        Click(Child<QCheckBox>(m, "cbISO"));
        // Set while the Charts page is hidden, so the value is only checked when OK is pressed.
        offset->setText(QStringLiteral("2h"));
        WhenModal([&](QWidget* box) {
            ++messages;
            reason = qobject_cast<QMessageBox*>(box)->text();
            // Accepting the message lets the dialog carry on and put the focus back.
            qobject_cast<QMessageBox*>(box)->accept();
        });
        Click(Child<QPushButton>(m, "OKBtn"));
        // Gives the dialog time to switch to the Charts page and focus the field after the message
        // closes.
        Run(50);
        // The dialog is still open after the refused OK.
        stayed = m->isVisible();
        // The field the dialog gives the keys to once it is active again.
        onField = pages->currentIndex() == TPrefsDlg::Charts && m->focusWidget() == offset &&
                  offset->selectedText() == QStringLiteral("2h");
        kept = Child<QLineEdit>(m, "edProxyServer")->text() == QStringLiteral("proxy.farm") &&
               Child<QCheckBox>(m, "cbISO")->isChecked();
        // A whole number, so the second OK goes through.
        offset->setText(QStringLiteral("-1"));
        // Pressed without moving the focus: no log-time message to answer.
        Child<QPushButton>(m, "OKBtn")->click();
    });
    w->Actions().Preferences1->trigger();
    // Only the refused OK produced a message.
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(reason, QStringLiteral("Offset (from GMT): '2h' is not a valid integer value"));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(onField);
    EXPECT_TRUE(kept);
    TIniReg s = Settings();
    EXPECT_EQ(s.ReadInteger(QStringLiteral("GMTOffset"), 0), -1);
    EXPECT_EQ(s.ReadString(QStringLiteral("ProxyServer"), QString()), QStringLiteral("proxy.farm"));
    EXPECT_TRUE(s.ReadBool(QStringLiteral("ISOFormatting"), false));
    // The window uses the new offset straight away.
    EXPECT_EQ(w->InUse().GMTOffset, -1);
    SetISOFormatting(false);
    RestoreLocale(true);

    // Under logger time the offset field is off: what it holds is ignored.
    WhenModal([&](QWidget* m) {
        // Index 1 is the Charts page, which holds the offset field and the logger-time checkbox.
        m->findChild<QTabWidget*>()->setCurrentIndex(1);
        Child<QLineEdit>(m, "edGMTOffset")->setText(QStringLiteral("x"));
        // Ticking logger time disables the offset field, so its "x" is never checked or saved.
        Click(Child<QCheckBox>(m, "cbUseLogTime"));
        WhenModal([](QWidget* box) { qobject_cast<QMessageBox*>(box)->accept(); });  // the log-time message
        Click(Child<QPushButton>(m, "OKBtn"));
    });
    // Opens the dialog a second time.
    w->Actions().Preferences1->trigger();
    EXPECT_TRUE(Settings().ReadBool(QStringLiteral("UseLogTime"), false));
    // The offset from the first pass is unchanged.
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("GMTOffset"), 0), -1);
    // Clears the process-wide logger-time flag that this pass switched on, for later tests.
    LogOptions().UseLogTime = false;
}
