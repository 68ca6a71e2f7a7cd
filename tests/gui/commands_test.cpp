// The Site and Airspace menu commands on the demo farm in the real window:
// Copy Report on the site tab and in a house's report, Save Data to the
// file the user chooses, and Restore Defaults with its question.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include "guifixture.h"
#include "platform/inifile.h"
#include "shell/dialogquestions.h"
#include "shell/mainactions.h"
#include "shell/reportgrid.h"

using namespace faldmark;

namespace {

// Each test gets a freshly generated demo farm, and farm keeps the folder MakeDemoFarm returned so
// the tests can read and write its site.ini and qkuser.ini directly.
class CommandsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        farm = MakeDemoFarm();
    }
    std::unique_ptr<TForm1> StartOnFarm() {
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        Run(50);
        return w;
    }
    void ShowHouse1(TForm1& w) {
        w.PageControl1()->setCurrentWidget(w.AirspaceTab(0));
        Run(50);
    }
    // The save-file hook set in SaveDataWritesTheReportAsShownToTheFileChosen captures that test's
    // locals by reference, so the platform dialogs are put back before the next test can reach the
    // hook.
    void TearDown() override {
        DialogQuestions() = PlatformDialogs();
        GuiTest::TearDown();
    }
    // Split on '\n' only, so each entry is one copied row whose cells are still joined by tabs.
    static QStringList Clipboard() { return QApplication::clipboard()->text().split(u'\n'); }
    QString farm;
};

}  // namespace

// The site tab copies an overview with Site, Start and End heading lines above the column row,
// while a house's report copies just its grid; neither carries units, unlike Save Data, which
// writes the same 25.3 as "25.3 C".
TEST_F(CommandsTest, CopyReportCopiesTheOverviewWithItsHeadingOrTheReportWithoutUnits) {
    auto w = StartOnFarm();
    const TMainActions& a = w->Actions();
    ASSERT_EQ(w->PageControl1()->currentWidget(), w->TabSite());
    ASSERT_TRUE(a.SiteCopyData1->isEnabled());
    a.SiteCopyData1->trigger();
    QStringList lines = Clipboard();
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Site:\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Start:\t")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("End:\t")));
    EXPECT_EQ(lines[3], QStringLiteral(" \tBirds\tTemp\tRH\tHeat\tWater\tWaterBird\tFeed\tWeight"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("House 1")));
    // Rows 4 to 7 are house rows; with no unit appended, none of them may contain a C.
    for (int r = 4; r < 8; ++r) EXPECT_FALSE(lines[r].contains(u'C')) << lines[r].toStdString();

    // The same command on House 1's tab now copies that house's report instead of the site
    // overview.
    ShowHouse1(*w);
    ASSERT_TRUE(a.SiteCopyData1->isEnabled());
    a.SiteCopyData1->trigger();
    lines = Clipboard();
    EXPECT_EQ(lines[0], QStringLiteral("\tBirds\tTemp\tTempMin\tTempMax\tRH\tFan\tHeat\tWater\tWaterBird\tFeed\tFeedBird\t"
                                       "Weight\tOutside"));
    EXPECT_EQ(lines[1], QStringLiteral("1\t20174\t25.3\t22.7\t29.4\t52\t20.5\t0.0\t7301\t362\t3975\t197\t2610\t17.0"));
}

// Save Data asks for the file name through the SaveFileName hook, so the test answers with a path
// in its temporary folder and records the title and extension it was asked with.
TEST_F(CommandsTest, SaveDataWritesTheReportAsShownToTheFileChosen) {
    auto w = StartOnFarm();
    ShowHouse1(*w);
    const TMainActions& a = w->Actions();
    ASSERT_TRUE(a.SaveData1->isEnabled());
    const QString path = QString::fromStdString(dir.path()) + QStringLiteral("house1.csv");
    QString caption, suffix;
    DialogQuestions().SaveFileName = [&](QWidget*, const QString& title, const QString&, const QString& extension) {
        caption = title;
        suffix = extension;
        return path;
    };
    a.SaveData1->trigger();
    EXPECT_EQ(caption, QStringLiteral("Save Data"));
    EXPECT_EQ(suffix, QStringLiteral("csv"));  // added to a name typed without one
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, so the count is of real rows
    // only.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The heading, five views and House 1's finished flock, shown as a batch row.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral(",Birds,Temp,TempMin,TempMax,RH,Fan,Heat,Water,WaterBird,Feed,FeedBird,Weight,Outside"));
    EXPECT_EQ(lines[1], QStringLiteral("1,20174,25.3 C,22.7 C,29.4 C,52 %,20.5 h,0.0 h,7301 l,362 ml,3975 kg,197 g,2610 g,17.0 C"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("2025-01-03,"))) << lines[6].toStdString();
}

TEST_F(CommandsTest, RestoreDefaultsAsksAndOnYesForgetsTheColumnWidths) {
    auto w = StartOnFarm();
    ShowHouse1(*w);
    // A width of 151 is one the default layout does not use, so its absence later shows the stored
    // widths were forgotten.
    w->ReportGrid()->setColumnWidth(3, 151);
    Run(50);
    const QString userIni = farm + QStringLiteral("qkuser.ini");
    ASSERT_TRUE(QFile::exists(userIni));
    const TMainActions& a = w->Actions();
    ASSERT_TRUE(a.RestoreDefaults1->isEnabled());

    QString question;
    // The handler must be queued before the trigger because the question runs modally inside it;
    // the handler records the box's text and clicks the given button.
    const auto answer = [&](QMessageBox::StandardButton button) {
        WhenModal([&question, button](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            question = box->text();
            box->button(button)->click();
        });
    };
    // Answering No leaves qkuser.ini in place.
    answer(QMessageBox::No);
    a.RestoreDefaults1->trigger();
    EXPECT_EQ(question, QStringLiteral("Restore default user settings for the current site?"));
    EXPECT_TRUE(QFile::exists(userIni));

    // Yes resets the settings and reopens the site; Run(100) gives the reopening time before the
    // stored GridCols list is read.
    answer(QMessageBox::Yes);
    a.RestoreDefaults1->trigger();
    Run(100);
    ASSERT_TRUE(w->Site() != nullptr);  // opened again
    const QStringList stored =
        TIniFile(userIni).ReadString(QStringLiteral("House 1"), QStringLiteral("GridCols"), QString()).split(u',');
    EXPECT_NE(stored.value(3), QStringLiteral("151"));
    ShowHouse1(*w);
    EXPECT_NE(w->ReportGrid()->columnWidth(3), 151);
}

// A Density report column dividing ~HEAD by ~AREA is added to site.ini, so the properties editor
// must offer exactly those two names; the inner scope ends the TIniFile before the window starts.
TEST_F(CommandsTest, PropertiesShowsOneForEachAndOkWritesThemAndANonNumberCannotLeaveTheEdit) {
    {
        TIniFile ini(farm + QStringLiteral("site.ini"));
        const QString cols = ini.ReadString(QStringLiteral("Site"), QStringLiteral("ReportCols"), QString());
        ini.WriteString(QStringLiteral("Site"), QStringLiteral("ReportCols"), cols + QStringLiteral(",Density"));
        ini.WriteString(QStringLiteral("Report Columns"), QStringLiteral("Density"),
                        QStringLiteral("@DIV(~HEAD,~AREA)[1,,Birds per square metre,,,]"));
    }
    auto w = StartOnFarm();
    ShowHouse1(*w);
    const TMainActions& a = w->Actions();
    ASSERT_TRUE(a.Properties1->isEnabled());

    QStringList names;
    QString refusedText, valueShown;
    bool focusKept = false;
    // The editor starts with nothing selected; choosing index 1 shows AREA's value, then "12,5" is
    // refused by OK and "1" is accepted.
    WhenModal([&](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), QStringLiteral("Properties Editor"));
        auto* combo = m->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto* edit = m->findChild<QLineEdit*>(QStringLiteral("edValue"));
        ASSERT_TRUE(combo && edit);
        for (int i = 0; i < combo->count(); ++i) names << combo->itemText(i);
        EXPECT_EQ(combo->currentIndex(), -1);
        combo->setCurrentIndex(1);  // AREA
        valueShown = edit->text();
        // "12,5" where "." is the decimal separator: OK keeps the dialog open
        // and the focus in the edit, its text selected.
        edit->setFocus();
        edit->setText(QStringLiteral("12,5"));
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        Run(50);
        // True only if OK left the dialog open with the focus in the edit and the refused text
        // selected.
        focusKept = m->isVisible() && edit->hasFocus() && edit->selectedText() == QStringLiteral("12,5");
        refusedText = edit->text();
        edit->setText(QStringLiteral("1"));
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    a.Properties1->trigger();
    EXPECT_EQ(names, (QStringList{"HEAD", "AREA"}));
    EXPECT_EQ(valueShown, QStringLiteral("1"));
    EXPECT_TRUE(focusKept);
    EXPECT_EQ(refusedText, QStringLiteral("12,5"));
    TIniFile ini(farm + QStringLiteral("site.ini"));
    // OK writes every property into House 1's section, so HEAD, which was left as shown, is stored
    // as 1 along with AREA.
    EXPECT_EQ(ini.ReadString(QStringLiteral("House 1"), QStringLiteral("AREA"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("House 1"), QStringLiteral("HEAD"), QString()), QStringLiteral("1"));
}
