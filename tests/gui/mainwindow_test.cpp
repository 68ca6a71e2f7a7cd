// The main window: its menus and bars, the status bar, the core's screen,
// and its place and bars kept between runs.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>

#include "guifixture.h"
#include "platform/datetime.h"
#include "platform/formats.h"
#include "platform/screen.h"
#include "qtprint.h"
#include "shell/mainstatus.h"

using namespace faldmark;

namespace {

// One menu entry as the checks see it; visible defaults to true, so an expectation written with
// two values expects a shown entry and only hidden ones need the third value.
struct Item {
    QString caption;
    bool enabled;
    bool visible = true;
};

// Collects every entry of a menu in order, dropping separators, so the expected lists name only
// real commands and their positions do not shift when a separator moves.
QList<Item> Items(const QMenu* menu) {
    QList<Item> out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out.append({a->text(), a->isEnabled(), a->isVisible()});
    return out;
}

// Compares a menu entry by entry; SCOPED_TRACE tags every failure with the expected caption, so a
// wrong flag names its command.
void ExpectItems(const QMenu* menu, const QList<Item>& expected) {
    QList<Item> got = Items(menu);
    // ASSERT_EQ leaves ExpectItems, not the test, when the counts differ, so the loop never
    // indexes past either list; the menu title identifies which call failed.
    ASSERT_EQ(got.size(), expected.size()) << menu->title().toStdString();
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].caption.toStdString());
        EXPECT_EQ(got[i].caption, expected[i].caption);
        EXPECT_EQ(got[i].enabled, expected[i].enabled);
        EXPECT_EQ(got[i].visible, expected[i].visible);
    }
}

}  // namespace

// The setting is written before Start because the window reads it while building; with an editor
// that cannot exist, CS&V Editor is disabled on any machine.
TEST_F(GuiTest, MenusAndBarsCarryTheirCaptionsAndOnlyWorkingCommandsAreEnabled) {
    // A CSV editor that is nowhere, whatever this machine has installed.
    Settings().WriteString(QStringLiteral("CsvEditor"), QStringLiteral("no-such-csv-editor"));
    auto w = Start();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Faldmark"));
    const TMainActions& a = w->Actions();

    QStringList titles;
    QList<bool> shown;
    for (QAction* m : w->menuBar()->actions()) {
        titles << m->text();
        shown << m->isVisible();
    }
    // Captions keep their ampersands because text() returns the mnemonic marker as written.
    EXPECT_EQ(titles, (QStringList{"&File", "&Site", "&Airspace", "&Tools", "&Help"}));
    // Without an open site and a current airspace their menus are hidden.
    EXPECT_EQ(shown, (QList<bool>{true, false, false, true, true}));

    ExpectItems(a.FileMenu, {{"Add/Re&move Site...", true},
                             {"&Download data...", true},
                             {"View Download &Log...", true},
                             {"&Export Data ...", false},
                             {"&Printer Setup ...", true},
                             {"Preferen&ces ...", true},
                             {"E&xit", true}});
    // Entries given a third false are expected hidden as well as disabled; the Site menu itself is
    // also hidden at this point.
    ExpectItems(a.SiteMenu, {{"&Restore Defaults", false},
                             {"Edit Site.&ini...", false, false},
                             {"Run &Wendal...", false, false},
                             {"Copy Report", false}});
    EXPECT_EQ(a.SiteCopyData1->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    ExpectItems(a.AirspaceMenu, {{"&Save Data ...", false},
                                 {"Print &Report ...", false},
                                 {"&Define Batch...", false},
                                 {"&Update Batch", false},
                                 {"De&lete Batch", false},
                                 {"Sho&w Batches", false},
                                 {"&Properties", false}});
    EXPECT_TRUE(a.HistoricalBatch1->isCheckable());
    // No CSV editor.
    ExpectItems(a.ToolsMenu, {{"CS&V Editor...", false}, {"Reset &Toolbars", true}});
    ExpectItems(a.HelpMenu, {{"&Contents", true}, {"&Index", true}, {"I&2S", false, false}, {"&About...", true}});
    ExpectItems(a.GridPopup, {{"Set Batch Start ...", false},
                              {"Model Data...", false},
                              {"Show Model Data...", false},
                              {"Save As Model...", false},
                              {"Delete", false},
                              {"Update", false}});

    // The site bar: the selector, 123 pixels wide, and three commands.
    EXPECT_EQ(a.SiteBar->objectName(), QStringLiteral("Site"));
    // The selector's width is fixed, so it does not depend on the style or the offscreen screen.
    EXPECT_EQ(a.SitesCombo->width(), 123);
    QStringList siteBar;
    // Separators and actions without text are skipped, so the selector's entry drops out and only
    // the three commands remain.
    for (QAction* act : a.SiteBar->actions())
        if (!act->isSeparator() && !act->text().isEmpty()) siteBar << act->text();
    EXPECT_EQ(siteBar, (QStringList{"&Download data...", "Run &Wendal...", "E&xit"}));
    // The chart bar only while a chart is shown.
    EXPECT_EQ(a.ChartOps->objectName(), QStringLiteral("ChartOps"));
    EXPECT_FALSE(a.ChartOps->isVisible());
    EXPECT_TRUE(a.SiteBar->isVisible());
    // Without a site the page control is hidden and the large label shows.
    EXPECT_FALSE(w->PageControl1()->isVisible());
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("BigLabel"))->isVisible());

    // mkpath runs first so save has a folder to write into; SCREENSHOT_DIR is joined with the file
    // name as adjacent string literals, so it must end in a separator.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(SCREENSHOT_DIR "main-without-site.png"));
}

// The first 100 ms must produce at least one idle update; the next 500 ms may add at most nine,
// which a loop that kept waking itself would exceed.
TEST_F(GuiTest, IdleUpdatesRunWhenTheQueueEmptiesAndAWindowAtRestStaysAtRest) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    Run(100);
    const int before = w->IdleUpdateCount();
    EXPECT_GT(before, 0);
    // An idle update that changed something would wake the loop again and
    // run without end.
    Run(500);
    EXPECT_LT(w->IdleUpdateCount() - before, 10);
}

// The -2 argument turns on I2S, which the default start keeps hidden.
TEST_F(GuiTest, DashTwoOffersI2S) {
    auto w = Start({QStringLiteral("-2")});
    EXPECT_TRUE(w->Actions().I2S1->isVisible());
}

TEST_F(GuiTest, TheWindowIsTheCoresScreenForBusyStateAndProgress) {
    auto w = Start();
    TStatusFields& status = w->StatusFields();
    TScreen& screen = Screen();
    // The window must be the very object the core talks to; comparing addresses after the cast
    // shows they are the same object, not a copy.
    ASSERT_EQ(&screen, static_cast<TScreen*>(w.get()));

    screen.BeginBusy(QStringLiteral("Loading Data..."));
    EXPECT_TRUE(w->Busy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(status.Message(), QStringLiteral("Loading Data..."));
    // Each pair is given and shown percent: 150 is clamped to 100 and -3 to 0, and the number kept
    // and the bar's value must agree.
    for (auto [percent, shown] : {std::pair{42, 42}, {150, 100}, {-3, 0}, {100, 100}}) {
        screen.SetProgress(percent);
        EXPECT_EQ(status.Progress(), shown) << percent;
        EXPECT_EQ(status.StatusProgress->value(), shown);
    }
    // Busy is on or off, not counted.
    screen.BeginBusy(QStringLiteral("Loading Historical Batches"));
    screen.EndBusy();
    EXPECT_FALSE(w->Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(status.Message(), QString());
    EXPECT_EQ(status.Progress(), 0);

    screen.SetStatus(QStringLiteral("Demo1"));
    EXPECT_EQ(status.StatusMsg->text(), QStringLiteral("Demo1"));
}

TEST_F(GuiTest, SetStatusLeavesFieldsGivenAsDashAndSetsTheDateBoxesQuietly) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    TStatusFields& status = w->StatusFields();
    // The spies count the change signals; both counts must stay 0 after the calls below, so dates
    // set by the program must not look like user edits.
    QSignalSpy startChanged(&status, &TStatusFields::StartDateChanged);
    QSignalSpy endChanged(&status, &TStatusFields::EndDateChanged);

    // A "-" in a text slot leaves that field as it was: the second call keeps the first call's
    // message and left value while adding the dates.
    w->SetStatus(QStringLiteral("Scrolling..."), QStringLiteral("12.5 C"), -1, -1, -1, QStringLiteral("-"),
                 QStringLiteral("55 %"));
    w->SetStatus(QStringLiteral("-"), QStringLiteral("-"), 45300, 45293, 45300.5);
    EXPECT_EQ(status.StatusMsg->text(), QStringLiteral("Scrolling..."));
    EXPECT_EQ(status.StatusLVal->text(), QStringLiteral("12.5 C"));
    EXPECT_EQ(status.StatusRVal->text(), QStringLiteral("55 %"));
    // The program runs in the ISO formats.
    EXPECT_EQ(status.StatusDate->text(), QStringLiteral("2024-01-09 12:00"));
    EXPECT_EQ(status.StatusStartDT->date(), QDate(2024, 1, 2));
    EXPECT_EQ(status.StatusEndDT->date(), QDate(2024, 1, 9));
    EXPECT_EQ(startChanged.count(), 0);
    EXPECT_EQ(endChanged.count(), 0);
    // Empty texts clear, a date text replaces the date.
    w->SetStatus(QString(), QString(), -1, -1, -1, QStringLiteral("day 3"), QString());
    EXPECT_EQ(status.StatusMsg->text(), QString());
    EXPECT_EQ(status.StatusLVal->text(), QString());
    EXPECT_EQ(status.StatusRVal->text(), QString());
    EXPECT_EQ(status.StatusDate->text(), QStringLiteral("day 3"));
    // The date boxes are read-only until a chart is shown.
    EXPECT_TRUE(status.StatusStartDT->isReadOnly());
}

// WhenModal must be set before the call that opens the box, because ShowMessage and Ask block
// until it closes; the handler runs once the box is modal.
TEST_F(GuiTest, MessagesAndQuestionsAreMessageBoxesWithTheirButtons) {
    auto w = Start();
    QString text;
    WhenModal([&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->accept();
    });
    Screen().ShowMessage(QStringLiteral("Batch dates must be within batch parameters"), TScreen::MessageKind::Warning);
    EXPECT_EQ(text, QStringLiteral("Batch dates must be within batch parameters"));

    // Each case gives the button set asked for, the standard buttons the box must offer, the one
    // clicked, and the answer Ask must return for it.
    struct Case {
        TScreen::Buttons buttons;
        QMessageBox::StandardButtons offered;
        QMessageBox::StandardButton pressed;
        TScreen::Answer answer;
    } cases[] = {
        {TScreen::Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, TScreen::Answer::No},
        {TScreen::Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
         TScreen::Answer::Yes},
        {TScreen::Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel, TScreen::Answer::Cancel},
        {TScreen::Buttons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, TScreen::Answer::Ok},
    };
    // A new handler is set for every case, since each Ask opens its own box.
    for (const Case& c : cases) {
        WhenModal([&](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->standardButtons(), c.offered);
            box->button(c.pressed)->click();
        });
        EXPECT_EQ(Screen().Ask(QStringLiteral("Delete batch commencing 2024-01-01?"), c.buttons), c.answer);
    }
}

// The fixture starts with no download log, so the command shows this message instead of a viewer.
TEST_F(GuiTest, WithoutADownloadLogViewingItSaysSo) {
    auto w = Start();
    QString text;
    WhenModal([&](QWidget* m) {
        text = qobject_cast<QMessageBox*>(m)->text();
        qobject_cast<QMessageBox*>(m)->accept();
    });
    w->Actions().ViewDownloadLog1->trigger();
    EXPECT_EQ(text, QStringLiteral("There is currently no download log available for viewing"));
}

// The inner block destroys the window, which saves its geometry and bar layout; Run(20) first lets
// the pending geometry and bar changes take effect.
TEST_F(GuiTest, PlaceAndBarsAreKeptBetweenRuns) {
    {
        auto w = Start();
        w->setGeometry(40, 30, 600, 400);
        w->addToolBar(Qt::LeftToolBarArea, w->Actions().SiteBar);
        Run(20);
    }  // ended: saved
    // Defaults chosen so that a missing value fails: Width reads 0, and WindowState reads -1
    // instead of the normal state 0.
    TIniReg state(QStringLiteral("State\\TForm1"));
    EXPECT_EQ(state.ReadInteger(QStringLiteral("Width"), 0), 600);
    EXPECT_EQ(state.ReadInteger(QStringLiteral("WindowState"), -1), 0);
    EXPECT_TRUE(TIniReg(QStringLiteral("Bars")).ValueExists(QStringLiteral("Layout")));

    auto w = Start();
    EXPECT_EQ(w->geometry(), QRect(40, 30, 600, 400));
    EXPECT_EQ(w->toolBarArea(w->Actions().SiteBar), Qt::LeftToolBarArea);
    // Reset Toolbars: back to the designed layout.
    w->Actions().ResetToolbars1->trigger();
    EXPECT_EQ(w->toolBarArea(w->Actions().SiteBar), Qt::TopToolBarArea);
}

// The first window stores a layout with the bar at the bottom; a stored Version older than the
// program's must make the next start drop that layout.
TEST_F(GuiTest, ANewProgramVersionStartsWithTheDesignedBars) {
    {
        auto w = Start();
        w->addToolBar(Qt::BottomToolBarArea, w->Actions().SiteBar);
    }
    // Written after the first window is gone, so its own save on close cannot overwrite the older
    // version.
    Settings().WriteString(QStringLiteral("Version"), QStringLiteral("0.9.0.0"));
    auto w = Start();
    EXPECT_EQ(w->toolBarArea(w->Actions().SiteBar), Qt::TopToolBarArea);
    // The start also records the program's own version, so the following run would keep its bars
    // again.
    EXPECT_EQ(Settings().ReadString(QStringLiteral("Version"), {}), QStringLiteral("1.0.0.0"));
}

// The stored place lies far outside any screen; the start must pull the window into the primary
// screen's available area while keeping the stored 700 by 500 size.
TEST_F(GuiTest, AWindowStoredOffTheScreenComesBackOntoIt) {
    TIniReg state(QStringLiteral("State\\TForm1"));
    state.WriteInteger(QStringLiteral("Left"), 50000);
    state.WriteInteger(QStringLiteral("Top"), -9000);
    state.WriteInteger(QStringLiteral("Width"), 700);
    state.WriteInteger(QStringLiteral("Height"), 500);
    auto w = Start();
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On failure the stream prints where the window ended up.
    EXPECT_TRUE(screen.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
    EXPECT_EQ(w->geometry().size(), QSize(700, 500));
}
