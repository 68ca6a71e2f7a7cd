// The window of a farmer whose locale writes "31,0" and "17.10.26": the
// overview, the report grid with its batch rows, the date boxes and the
// copied report follow that locale; the export writes the rows' dates and
// times as the locale does and the values with "."; Save Data keeps the
// files' formats; and with "Use ISO Formatting" ticked the screen shows the
// ISO formats again.  The demo farm's data end on 1 April 2025.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "guifixture.h"
#include "platform/formats.h"
#include "shell/dialogquestions.h"
#include "shell/mainactions.h"
#include "shell/mainstatus.h"
#include "shell/overviewgrid.h"
#include "shell/reportgrid.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// A number written with "." between digits.
const QRegularExpression kPointNumber(QStringLiteral("\\d\\.\\d"));
// A number written with "," between digits, as the German locale writes a figure with decimals,
// e.g. "31,0".
const QRegularExpression kCommaNumber(QStringLiteral("\\d,\\d"));

// The day as the German short date writes it, two-digit day, month and year with points between,
// e.g. 1 April 2025 as "01.04.25".
QString German(TDateTime day) { return ToQDate(day).toString(QStringLiteral("dd.MM.yy")); }

class LocaleTest : public GuiTest {
protected:
    // The locale is set before the fixture's setup and the demo farm, so everything made after it
    // sees the German locale.
    void SetUp() override {
        // The user's locale, as the desktop gives it to the program.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        GuiTest::SetUp();
        // The demo farm's folder, with a trailing "/", kept for the tests.
        farm = MakeDemoFarm();
    }
    // The steps undo what a test may have changed: the dialog hooks, the ISO tick and the locale.
    // The formats are read anew only after the system locale is the default again, so the next
    // test starts from the desktop's formats.
    void TearDown() override {
        DialogQuestions() = PlatformDialogs();
        SetISOFormatting(false);
        RestoreLocale(true);
        QLocale::setDefault(QLocale::system());
        InitFormats();
        GuiTest::TearDown();
    }
    // After the deferred start, the extra 50 ms of events let the idle updates fill the grids
    // before the test reads them.
    std::unique_ptr<TForm1> StartOnFarm() {
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        Run(50);
        return w;
    }
    // The copied report, one entry per line.
    static QStringList Clipboard() { return QApplication::clipboard()->text().split(u'\n'); }

    // Every figure of the overview grid as the core holds it, with its
    // decimal point written as `decimal`; and some figure has one.
    static void ExpectOverview(TForm1& w, QChar decimal) {
        const TReportGrid& core = w.Overview()->Grid;
        const TOverviewGridView* grid = w.OverviewGrid();
        ASSERT_EQ(grid->ReportRowCount(), static_cast<int>(core.Rows.size()));
        int decimals = 0;
        // Row 0 and column 0 hold headings and are skipped. Every other cell must show the core's
        // text with each "." replaced, so "31.0" held is shown as "31,0" when decimal is ",".
        for (int r = 1; r < grid->ReportRowCount(); ++r)
            for (int c = 1; c < grid->columnCount(); ++c) {
                const QString iso = core.Rows[static_cast<size_t>(r)].value(c);
                // Figures with decimals are counted, so a grid of whole numbers cannot pass the
                // check unseen.
                decimals += static_cast<int>(iso.count(kPointNumber));
                EXPECT_EQ(grid->Cell(c, r), QString(iso).replace(u'.', decimal)) << r << "," << c;
            }
        EXPECT_GT(decimals, 0) << "no figure with decimals to show";
    }

    // The same for the report grid of the airspace shown, and each batch
    // row's start date as `date` writes it.
    static void ExpectReport(TForm1& w, QChar decimal, const std::function<QString(TDateTime)>& date) {
        const TReportGridView* grid = w.ReportGrid();
        const TAirspace& airspace = *w.CurrentAirspace();
        const TReportGrid& core = airspace.Grid;
        ASSERT_GT(core.BatchRows, 0) << "House 1 shows its finished flock";
        ASSERT_EQ(grid->ReportRowCount(), static_cast<int>(core.Rows.size()));
        int decimals = 0;
        for (int r = 1; r < grid->ReportRowCount(); ++r)
            for (int c = 1; c + 1 < grid->ReportColCount(); ++c) {
                const QString iso = core.Rows[static_cast<size_t>(r)].value(c);
                decimals += static_cast<int>(iso.count(kPointNumber));
                EXPECT_EQ(grid->Cell(c, r), QString(iso).replace(u'.', decimal)) << r << "," << c;
            }
        EXPECT_GT(decimals, 0);
        // The batch rows follow the heading row and the ViewRows view rows, so batch b sits at row
        // ViewRows + 1 + b. With 10 view rows, the first batch is at row 11. Its column 0 must
        // show the batch's start date.
        for (int b = 0; b < core.BatchRows; ++b)
            EXPECT_EQ(grid->Cell(0, core.ViewRows + 1 + b), date(airspace.Batches[static_cast<size_t>(b)]->Start));
    }

    QString farm;
};

}  // namespace

TEST_F(LocaleTest, TheScreenAndTheCopiedReportFollowTheUsersLocaleAndSaveDataTheFiles) {
    auto w = StartOnFarm();
    // The window opens on the site tab, whose overview is checked first.
    ASSERT_EQ(w->PageControl1()->currentWidget(), w->TabSite());
    ExpectOverview(*w, u',');
    EXPECT_EQ(w->StatusFields().StatusStartDT->displayFormat(), QStringLiteral("dd.MM.yy"));
    EXPECT_EQ(w->StatusFields().StatusEndDT->text(), German(w->Overview()->PeriodEnd));

    w->Actions().SiteCopyData1->trigger();
    QStringList lines = Clipboard();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("Start:\t") + German(w->Overview()->PeriodStart));
    EXPECT_EQ(lines[2], QStringLiteral("End:\t") + German(w->Overview()->PeriodEnd));
    EXPECT_TRUE(lines[3].startsWith(u'\t')) << "no blank first heading cell: " << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(kCommaNumber)) << lines[4].toStdString();
    EXPECT_FALSE(lines[4].contains(kPointNumber)) << lines[4].toStdString();

    // Switching to the first house's tab and letting events run shows that house's report grid.
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
    Run(50);
    ExpectReport(*w, u',', German);
    const TAirspace& house = *w->CurrentAirspace();
    w->Actions().SiteCopyData1->trigger();
    lines = Clipboard();
    EXPECT_TRUE(lines[1].contains(kCommaNumber)) << lines[1].toStdString();
    // No copied cell past the first holds a "." at all, so neither a figure nor a date keeps the
    // point.
    for (int l = 1; l < static_cast<int>(house.Grid.Rows.size()); ++l)
        for (const QString& cell : lines[l].split(u'\t').mid(1)) EXPECT_FALSE(cell.contains(u'.')) << lines[l].toStdString();
    // As in the grid, the first batch's line comes right after the view rows, at ViewRows + 1.
    EXPECT_TRUE(lines[house.Grid.ViewRows + 1].startsWith(German(house.Batches[0]->Start) + u'\t'));

    // A file keeps "." and ISO dates, whatever the screen shows.
    const QString path = QString::fromStdString(dir.path()) + QStringLiteral("house1.csv");
    // The save question is answered with a known path and asks nothing; TearDown puts the platform
    // dialogs back.
    DialogQuestions().SaveFileName = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
    w->Actions().SaveData1->trigger();
    const QStringList saved = FileLines(path);
    // One header line, then one line for each view row and each batch row.
    ASSERT_EQ(saved.size(), 1 + house.Grid.ViewRows + house.Grid.BatchRows);
    // Each line has as many commas as the header, so no value written with a decimal comma was
    // split into two fields.
    for (const QString& line : saved) EXPECT_EQ(line.count(u','), saved[0].count(u',')) << line.toStdString();
    EXPECT_TRUE(saved[1].contains(kPointNumber));
    EXPECT_TRUE(saved[house.Grid.ViewRows + 1].startsWith(
        ToQDate(house.Batches[0]->Start).toString(Qt::ISODate) + u','));
    // No field is padded with a space before its comma or at the end of the line.
    for (const QString& line : saved) EXPECT_FALSE(line.contains(QStringLiteral(" ,")) || line.endsWith(u' ')) << line.toStdString();
}

TEST_F(LocaleTest, TheExportWritesTheLocalesDateAndLongTimeAndValuesWithAPoint) {
    auto w = StartOnFarm();
    const QString out = QString::fromStdString(dir.path()) + QStringLiteral("out");
    // The export dialog is answered once it shows. Every series is ticked, the one day 1 March
    // 2025 is chosen with a 3600 s interval, and the file is day.csv in out. Export writes the
    // file and Done closes the dialog. The file's lines are then read back.
    const auto exportDay = [&] {
        WhenModal([&](QWidget* m) {
            auto* list = m->findChild<QListWidget*>(QStringLiteral("lbSeries"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
            m->findChild<QDateEdit*>(QStringLiteral("dtpStart"))->setDate(QDate(2025, 3, 1));
            m->findChild<QDateEdit*>(QStringLiteral("dtpEnd"))->setDate(QDate(2025, 3, 1));
            m->findChild<QLineEdit*>(QStringLiteral("edIntv"))->setText(QStringLiteral("3600"));
            m->findChild<QLineEdit*>(QStringLiteral("edDir"))->setText(out);
            m->findChild<QLineEdit*>(QStringLiteral("edFile"))->setText(QStringLiteral("day.csv"));
            m->findChild<QPushButton*>(QStringLiteral("buttExport"))->click();
            m->findChild<QPushButton*>(QStringLiteral("buttDone"))->click();
        });
        w->Actions().FileExport1->trigger();
        return FileLines(out + QStringLiteral("/day.csv"));
    };

    QStringList lines = exportDay();
    // A one-hour interval over one day gives a header line and 24 rows, 00:00:00 through 23:00:00.
    ASSERT_EQ(lines.size(), 1 + 24);
    const qsizetype fields = lines[0].count(u',');
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("01.03.25,00:00:00,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[14].startsWith(QStringLiteral("01.03.25,13:00:00,"))) << lines[14].toStdString();
    bool decimals = false;
    for (int l = 1; l < lines.size(); ++l) {
        // Values written with "." keep every row's field count equal to the header's.
        EXPECT_EQ(lines[l].count(u','), fields) << "a value split in two: " << lines[l].toStdString();
        decimals = decimals || lines[l].contains(kPointNumber);
    }
    EXPECT_TRUE(decimals);

    // ISO formatting ticked in the preferences: ISO on screen and in the export.
    WhenModal([](QWidget* m) {
        // The preferences dialog's fourth tab holds the ISO tick, and OK applies it.
        m->findChild<QTabWidget*>()->setCurrentIndex(3);
        m->findChild<QCheckBox*>(QStringLiteral("cbISO"))->click();
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    w->Actions().Preferences1->trigger();
    ASSERT_TRUE(ISOFormatting());
    // With ISO ticked, the overview shows "." again and the date boxes use ISO dates.
    ExpectOverview(*w, u'.');
    EXPECT_EQ(w->StatusFields().StatusStartDT->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
    Run(50);
    ExpectReport(*w, u'.', [](TDateTime day) { return ToQDate(day).toString(Qt::ISODate); });
    // The same export, run again, now starts its rows with the ISO date.
    lines = exportDay();
    ASSERT_EQ(lines.size(), 1 + 24);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2025-03-01,00:00:00,"))) << lines[1].toStdString();
}
