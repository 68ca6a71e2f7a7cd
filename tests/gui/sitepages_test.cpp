// The open site in the real window: the generated demo farm opened from the
// selector, its overview, the houses' tabs with their report grids, and
// moving between them by name.  The farm's figures are those of its fixed
// seed; its last data are of 1 April 2025, its houses' flocks are 7, 22, 37
// and 44 days old then, and House 1 shows the batch of its last flock.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

#include "airspace/airspace.h"
#include "batchdialogs.h"
#include "charts/chartframe.h"
#include "guifixture.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/storedstatus.h"
#include "shell/mainstatus.h"
#include "shell/overviewgrid.h"
#include "shell/reportgrid.h"
#include "sites/site.h"

using namespace faldmark;

namespace {

const QStringList kOverviewHeadings = {" ", "Birds", "Temp", "RH", "Heat", "Water", "WaterBird", "Feed", "Weight"};
const QStringList kReportHeadings = {"",   "Birds", "Temp",     "TempMin", "TempMax", "RH",     "Fan", "Heat",
                                     "Water", "WaterBird", "Feed", "FeedBird", "Weight", "Outside", ""};

class SitePagesTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        farm = MakeDemoFarm();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }

    // Started on the demo farm, at a size a farmer's screen has.
    std::unique_ptr<TForm1> StartOnFarm(const QStringList& arguments = {}) {
        auto w = Start(arguments);
        EXPECT_TRUE(WaitStarted(*w));
        Run(50);
        return w;
    }

    template <class Grid>
    static QStringList Row(const Grid* g, int row) {
        QStringList out;
        for (int c = 0; c < g->columnCount(); ++c) out << g->Cell(c, row);
        return out;
    }
    template <class Grid>
    static QStringList Column(const Grid* g, int col) {
        QStringList out;
        for (int r = 1; r < g->ReportRowCount(); ++r) out << g->Cell(col, r);
        return out;
    }
    static QStringList Tabs(const QTabWidget* t) {
        QStringList out;
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i)) out << t->tabText(i);
        return out;
    }
    static QString ActiveTab(const QTabWidget* t) { return t->tabText(t->currentIndex()); }
    static QDate StartBox(TForm1& w) { return w.StatusFields().StatusStartDT->date(); }
    static QDate EndBox(TForm1& w) { return w.StatusFields().StatusEndDT->date(); }

    void ClickOverviewTab(TForm1& w, int index) {
        w.OverviewTabs()->setCurrentIndex(index);
        Run(20);
    }

    QString farm;
};

}  // namespace

TEST_F(SitePagesTest, TheOnlySiteOpensAtStartOnTheOverviewOfEveryHouse) {
    auto w = StartOnFarm();
    ASSERT_NE(w->Site(), nullptr);
    EXPECT_EQ(w->Actions().SitesCombo->currentText(), QStringLiteral("Demo1"));
    EXPECT_TRUE(w->PageControl1()->isVisible());
    EXPECT_EQ(w->PageControl1()->currentWidget(), w->TabSite());
    EXPECT_EQ(Tabs(w->PageControl1()), (QStringList{"Demo1", "House 1", "House 2", "House 3", "House 4"}));
    EXPECT_TRUE(w->Actions().SiteMenu->menuAction()->isVisible());
    EXPECT_FALSE(w->Actions().AirspaceMenu->menuAction()->isVisible());
    EXPECT_EQ(w->StoredStatus()->SiteName, QStringLiteral("Demo1"));

    // A new user's period tab is the first: the last day.
    const TOverviewGridView* g = w->OverviewGrid();
    EXPECT_EQ(w->OverviewTabs()->currentIndex(), 0);
    EXPECT_EQ(Row(g, 0), kOverviewHeadings);
    EXPECT_EQ(Column(g, 0), (QStringList{"House 1", "House 2", "House 3", "House 4"}));
    EXPECT_EQ(Row(g, 1), (QStringList{"House 1", "20174", "25.3C", "52%", "0.0h", "7301l", "362ml", "3975kg", "2610g"}));
    // Every house is mid-flock: birds and figures per bird everywhere.
    EXPECT_EQ(Row(g, 4), (QStringList{"House 4", "19854", "25.5C", "55%", "0.0h", "6292l", "317ml", "3434kg", "2039g"}));
    // Figures of 2025 are old: grey.
    EXPECT_GT(g->Age(), 1);
    EXPECT_EQ(g->SelectedRow(), 1);
    EXPECT_EQ(g->currentColumn(), 1);
    // The period in the date boxes.
    EXPECT_EQ(StartBox(*w), QDate(2025, 4, 1));
    EXPECT_EQ(EndBox(*w), QDate(2025, 4, 2));
    // The grid keeps to the top of the page, every column readable.
    EXPECT_EQ(g->height(), g->RowsHeight());
    for (int c = 0; c < g->columnCount(); ++c)
        for (int r = 0; r < g->ReportRowCount(); ++r)
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->Cell(c, r)), g->columnWidth(c)) << c << "," << r;
    w->grab().save(QStringLiteral(SCREENSHOT_DIR "overview.png"));
}

TEST_F(SitePagesTest, TheOverviewsFiguresShowTheirAgeAndEmptyCellsArePaleYellow) {
    // The same farm (same figures) ending today, yesterday and three days ago.
    struct Case {
        int daysAgo;
        int age;
        bool grey;
    } cases[] = {{0, 0, false}, {1, 1, false}, {3, 3, true}};
    QMap<int, int> ink;
    QString text;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        const QDate start = QDate::currentDate().addDays(-90 - c.daysAgo);  // the demo farm's 90 days
        Farmgen({QStringLiteral("demo"), logDir + QStringLiteral("Demo1"), QStringLiteral("--replace"),
                 QStringLiteral("--start"), start.toString(Qt::ISODate)});
        // House 4 reports fewer columns: its Weight cell is empty.
        TIniFile(farm + QStringLiteral("site.ini"))
            .WriteString(QStringLiteral("House 4"), QStringLiteral("ReportCols"), QStringLiteral("Birds,Temp,RH,Heat"));
        auto w = StartOnFarm();
        TOverviewGridView* g = w->OverviewGrid();
        EXPECT_EQ(g->Age(), c.age);
        if (text.isEmpty()) text = g->Cell(2, 2);
        EXPECT_EQ(g->Cell(2, 2), text);
        g->SelectCell(1, 1);  // away from the cells looked at
        const QImage cell = g->viewport()->grab(g->visualItemRect(g->item(1, 2))).toImage();
        int darkest = 255, dark = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                const int v = qGray(cell.pixel(x, y));
                darkest = std::min(darkest, v);
                dark += v < 160 ? 1 : 0;
            }
        if (c.grey)
            EXPECT_GT(darkest, 90);
        else
            EXPECT_LT(darkest, 60);
        ink[c.age] = dark;
        // The empty cell.
        EXPECT_EQ(g->Cell(8, 4), QString());
        const QImage empty = g->viewport()->grab(g->visualItemRect(g->item(3, 8))).toImage();
        EXPECT_EQ(empty.pixelColor(empty.width() / 2, empty.height() / 2), QColor(0xF2, 0xF0, 0xCD));
    }
    // Today's figures are bold: more ink than yesterday's.
    EXPECT_GT(ink[0], ink[1] * 11 / 10);
}

TEST_F(SitePagesTest, PeriodTabsRefillTheOverviewAndTheChoiceIsKept) {
    {
        auto w = StartOnFarm();
        const TOverviewGridView* g = w->OverviewGrid();
        struct Case {
            int tab;
            QStringList house1;
            QString house3Temp;
            QDate start;
        } cases[] = {
            {1, {"House 1", "20220", "24.2C", "58%", "0.0h", "6772l", "335ml", "3693kg", "2243g"}, "24.9C", {2025, 3, 26}},
            // Every flock is older than 30 days: each period is a period of its own.
            {3, {"House 1", "20372", "26.5C", "62%", "1.3h", "4705l", "231ml", "2591kg", "1285g"}, "27.3C", {2025, 3, 3}},
            {0, {"House 1", "20174", "25.3C", "52%", "0.0h", "7301l", "362ml", "3975kg", "2610g"}, "25.6C", {2025, 4, 1}},
            {1, {"House 1", "20220", "24.2C", "58%", "0.0h", "6772l", "335ml", "3693kg", "2243g"}, "24.9C", {2025, 3, 26}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tab);
            ClickOverviewTab(*w, c.tab);
            EXPECT_EQ(Row(g, 1), c.house1);
            EXPECT_EQ(g->Cell(2, 3), c.house3Temp);
            EXPECT_EQ(w->StoredStatus()->OverviewDays, c.tab);
            EXPECT_EQ(StartBox(*w), c.start);
            EXPECT_EQ(EndBox(*w), QDate(2025, 4, 2));
        }
    }
    auto w = StartOnFarm();
    EXPECT_EQ(w->OverviewTabs()->currentIndex(), 1);
    EXPECT_EQ(w->OverviewGrid()->Cell(1, 1), QStringLiteral("20220"));
}

TEST_F(SitePagesTest, DoubleClickingAHouseOpensItsReportForThePeriodShown) {
    auto w = StartOnFarm();
    ClickOverviewTab(*w, 2);  // 14 days
    w->OverviewGrid()->SelectCell(3, 2);
    emit w->OverviewGrid()->RowDoubleClicked(2);
    Run(50);
    ASSERT_NE(w->CurrentAirspace(), nullptr);
    EXPECT_EQ(w->CurrentAirspace()->Name, QStringLiteral("House 2"));
    EXPECT_EQ(ActiveTab(w->PageControl1()), QStringLiteral("House 2"));
    EXPECT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Report"));
    EXPECT_TRUE(w->ReportGrid()->isVisible());
    TStoredStatus& status = *w->StoredStatus();
    EXPECT_EQ(status.ViewDays, 14);
    EXPECT_EQ(status.ViewEnd, 0);
    EXPECT_FALSE(status.IsBatch);
    EXPECT_FALSE(status.ShowOverview);
    EXPECT_EQ(status.Airspace, QStringLiteral("House 2"));
    // The airspace page: its report and one tab per chart group.
    EXPECT_EQ(Tabs(w->PageControl2()),
              (QStringList{"Report", "Temperatures", "Ventilation", "Water and Feed", "Weather"}));
    EXPECT_TRUE(w->Actions().AirspaceMenu->menuAction()->isVisible());
    EXPECT_EQ(Column(w->ReportGrid(), 0), (QStringList{"1", "7", "14", "30", "Current Flock"}));

    // Back on the site tab no airspace is current.
    w->PageControl1()->setCurrentWidget(w->TabSite());
    Run(20);
    EXPECT_EQ(w->CurrentAirspace(), nullptr);
    EXPECT_TRUE(status.ShowOverview);
    EXPECT_FALSE(w->Actions().AirspaceMenu->menuAction()->isVisible());
}

TEST_F(SitePagesTest, TheReportGridShowsTheViewsWithTheirUnitsAndTheBatchRows) {
    auto w = StartOnFarm({QStringLiteral("Demo1"), QStringLiteral("House 1")});
    // A stored overview wins over the arguments; show the house.
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
    Run(50);
    const TReportGridView* g = w->ReportGrid();
    ASSERT_EQ(g->Airspace(), w->CurrentAirspace());
    EXPECT_EQ(Row(g, 0), kReportHeadings);
    // The flock is in its 39th day: four periods of their own above it.
    EXPECT_EQ(Column(g, 0), (QStringList{"1", "7", "14", "30", "Current Flock", "2025-01-03"}));
    EXPECT_EQ(Row(g, 1), (QStringList{"1", "20174", "25.3C", "22.7C", "29.4C", "52%", "20.5h", "0.0h", "7301l", "362ml",
                                      "3975kg", "197g", "2610g", "17.0C", ""}));
    EXPECT_EQ(Row(g, 5), (QStringList{"Current Flock", "20463", "27.7C", "26.9C", "28.6C", "63%", "7.2h", "2.5h",
                                      "3886l", "191ml", "2155kg", "106g", "1023g", "11.5C", ""}));
    // The finished flock's batch row: means with their units, in italic.
    EXPECT_EQ(g->ViewRows(), 5);
    EXPECT_TRUE(g->IsBatchRow(6));
    EXPECT_FALSE(g->IsBatchRow(5));
    EXPECT_EQ(g->Cell(2, 6), QStringLiteral("27.2 C"));
    EXPECT_TRUE(w->Actions().HistoricalBatch1->isVisible());
    EXPECT_TRUE(w->Actions().HistoricalBatch1->isChecked());
    // Hints: the columns' descriptions.
    EXPECT_EQ(g->horizontalHeaderItem(1)->toolTip(), QStringLiteral("Birds in the house at the end of the day"));
    EXPECT_EQ(g->horizontalHeaderItem(10)->toolTip(), QStringLiteral("Feed per day"));
    // Every text fits its column; the filler takes the rest of the width.
    QFont bold = g->font();
    bold.setBold(true);
    for (int c = 1; c + 1 < g->columnCount(); ++c)
        for (int r = 1; r < g->ReportRowCount(); ++r)
            EXPECT_LT(QFontMetrics(bold).horizontalAdvance(g->Cell(c, r)) + 2, g->columnWidth(c)) << c << "," << r;
    int used = 0;
    for (int c = 0; c < g->columnCount(); ++c) used += g->columnWidth(c);
    EXPECT_EQ(used, g->viewport()->width());
    // All rows show.
    EXPECT_GE(g->height(), g->horizontalHeader()->height() + 6 * g->rowHeight(0));
    // A window at rest with a report stays at rest: keeping the widths and
    // fitting the grid change nothing that is already so.
    Run(100);
    const int before = w->IdleUpdateCount();
    Run(500);
    EXPECT_LT(w->IdleUpdateCount() - before, 10);
    w->grab().save(QStringLiteral(SCREENSHOT_DIR "report.png"));
}

TEST_F(SitePagesTest, SelectingACellShowsItsPeriodAndTheCaptionsAndFillerAreRefused) {
    auto w = StartOnFarm();
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(2));  // House 3, a flock in its 36th day
    Run(50);
    TReportGridView* g = w->ReportGrid();
    EXPECT_EQ(g->SelectedRow(), 1);
    EXPECT_EQ(g->SelectedCol(), 1);
    EXPECT_EQ(StartBox(*w), QDate(2025, 4, 1));

    struct Case {
        int col, row;
        bool taken;
        int selectedCol;
        QDate start;
    } cases[] = {
        {3, 2, true, 3, {2025, 3, 26}},
        {0, 3, false, 3, {2025, 3, 26}},                      // the captions
        {g->columnCount() - 1, 4, false, 3, {2025, 3, 26}},  // the filler
        {7, 4, true, 7, {2025, 3, 3}},
        {2, 5, true, 2, {2025, 2, 25}},                      // the current flock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_EQ(g->SelectCell(c.col, c.row), c.taken);
        EXPECT_EQ(g->SelectedCol(), c.selectedCol);
        EXPECT_EQ(StartBox(*w), c.start);
        EXPECT_EQ(EndBox(*w), QDate(2025, 4, 2));
    }
    // A click on the filler leaves the selection.
    const int filler = g->columnCount() - 1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, filler)).center());
    EXPECT_EQ(g->SelectedRow(), 5);
    EXPECT_EQ(g->SelectedCol(), 2);
    // A click on a cell selects it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 4)).center());
    EXPECT_EQ(g->SelectedRow(), 2);
    EXPECT_EQ(g->SelectedCol(), 4);
    EXPECT_EQ(StartBox(*w), QDate(2025, 3, 26));
    // A right click on the selected row opens the grid's pop-up menu; on
    // another row it does not.
    emit g->customContextMenuRequested(g->visualRect(g->model()->index(3, 4)).center());
    EXPECT_FALSE(w->Actions().GridPopup->isVisible());
    emit g->customContextMenuRequested(g->visualRect(g->model()->index(1, 6)).center());
    EXPECT_TRUE(w->Actions().GridPopup->isVisible());
    w->Actions().GridPopup->hide();
}

TEST_F(SitePagesTest, SelectingTheBatchRowShowsTheBatchsDates) {
    auto w = StartOnFarm();
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
    Run(50);
    ASSERT_TRUE(w->ReportGrid()->SelectCell(5, 6));
    EXPECT_EQ(StartBox(*w), QDate(2025, 1, 3));
    const TBatch& batch = *w->CurrentAirspace()->Batches.front();
    EXPECT_EQ(EndBox(*w), QDate(1899, 12, 30).addDays(static_cast<qint64>(batch.End)));
    // Batches take no model data.
    Run(20);
    EXPECT_FALSE(w->Actions().ModelData1->isEnabled());
    w->ReportGrid()->SelectCell(5, 1);
    Run(20);
    EXPECT_TRUE(w->Actions().ModelData1->isEnabled());
}

TEST_F(SitePagesTest, ColumnWidthsTheUserSetsAreKeptInTheUserIniFile) {
    {
        auto w = StartOnFarm();
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
        Run(50);
        w->ReportGrid()->setColumnWidth(3, 151);
        Run(50);
        const QStringList stored =
            TIniFile(farm + QStringLiteral("qkuser.ini")).ReadString(QStringLiteral("House 2"), QStringLiteral("GridCols"), {}).split(u',');
        ASSERT_EQ(stored.size(), kReportHeadings.size());
        EXPECT_EQ(stored[3], QStringLiteral("151"));
        EXPECT_EQ(stored[1].toInt(), w->ReportGrid()->columnWidth(1));
    }
    auto w = StartOnFarm();
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
    Run(50);
    EXPECT_EQ(w->ReportGrid()->columnWidth(3), 151);
    // Other houses keep their own.
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(2));
    Run(50);
    EXPECT_NE(w->ReportGrid()->columnWidth(3), 151);
}

TEST_F(SitePagesTest, ModelDataColourTheFiguresAndFollowThemInBlue) {
    auto w = StartOnFarm();
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
    Run(50);
    EXPECT_FALSE(w->Actions().ShowModelData1->isEnabled());
    QStringList offered;
    WhenModal([&](QWidget* m) {
        auto* box = qobject_cast<TImportModelDlg*>(m);
        ASSERT_NE(box, nullptr);
        offered = ListItems(box->FileListBox1);
        ChooseModelFile(box, QStringLiteral("broiler-targets.mdl"));
    });
    w->Actions().ModelData1->trigger();
    Run(50);
    EXPECT_EQ(offered, (QStringList{"broiler-targets.mdl", "H12025-01-03.mdl"}));
    TAirspace& house = *w->CurrentAirspace();
    ASSERT_TRUE(house.ModelLoaded);
    TReportGridView* g = w->ReportGrid();
    EXPECT_TRUE(g->ShowModel());
    EXPECT_TRUE(w->Actions().ShowModelData1->isEnabled());
    EXPECT_TRUE(w->Actions().ShowModelData1->isChecked());
    g->SelectCell(1, 1);
    Run(20);
    w->grab().save(QStringLiteral(SCREENSHOT_DIR "report-model.png"));

    // The pixels of a cell: the value in its band's colour, the model value
    // in blue beside it.
    auto count = [&](int col, int row, auto match) {
        const QImage img = g->viewport()->grab(g->visualRect(g->model()->index(row - 1, col))).toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += match(img.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    auto blue = [](const QColor& c) { return c.blue() > 160 && c.red() < 90 && c.green() < 90; };
    auto red = [](const QColor& c) { return c.red() > 160 && c.green() < 90 && c.blue() < 90; };
    auto yellowGreen = [](const QColor& c) { return c.green() > 160 && c.red() > 90 && c.red() < 200 && c.blue() < 90; };
    int banded = 0;
    for (int col = 2; col + 1 < g->columnCount(); ++col) {
        const int item = col - 1;
        const TView& view = house.Views[1];
        if (view.ModelCells[TReportDI::kModelValue].value(item).isEmpty()) {
            EXPECT_EQ(count(col, 2, blue), 0) << col;
            continue;
        }
        EXPECT_GT(count(col, 2, blue), 3) << col;
        switch (house.ModelBand(view, item)) {
            case TModelBand::Above: EXPECT_GT(count(col, 2, yellowGreen), 3) << col; ++banded; break;
            case TModelBand::Below: EXPECT_GT(count(col, 2, red), 3) << col; ++banded; break;
            default: EXPECT_EQ(count(col, 2, red) + count(col, 2, yellowGreen), 0) << col;
        }
    }
    EXPECT_GT(banded, 0);
    // Columns grew for the model values: nothing is cut off.
    const QFontMetrics boldMetrics([&] {
        QFont f = g->font();
        f.setBold(true);
        return f;
    }());
    for (int col = 1; col + 1 < g->columnCount(); ++col) {
        const QString model = house.Views[1].ModelCells[TReportDI::kModelValue].value(col - 1);
        if (model.isEmpty()) continue;
        EXPECT_GT(g->columnWidth(col), boldMetrics.horizontalAdvance(g->Cell(col, 2) + u' ' + model)) << col;
    }
    // Show Model Data switches them off again.
    w->Actions().ShowModelData1->trigger();
    EXPECT_FALSE(g->ShowModel());
    EXPECT_EQ(count(3, 2, blue), 0);
}

TEST_F(SitePagesTest, ModelValuesWidenTheColumnsOnlyWhileTheyAreShown) {
    auto widths = [](const TReportGridView* g) {
        QList<int> w;
        for (int c = 0; c + 1 < g->columnCount(); ++c) w << g->columnWidth(c);
        return w;
    };
    auto stored = [&] {
        return TIniFile(farm + QStringLiteral("qkuser.ini")).ReadString(QStringLiteral("House 1"), QStringLiteral("GridCols"), {});
    };
    auto loadModel = [&](TForm1& w) {
        WhenModal([&](QWidget* m) {
            auto* box = qobject_cast<TImportModelDlg*>(m);
            ASSERT_NE(box, nullptr);
            ChooseModelFile(box, QStringLiteral("broiler-targets.mdl"));
        });
        w.Actions().ModelData1->trigger();
        Run(50);
        ASSERT_TRUE(w.ReportGrid()->ShowModel());
    };
    QList<int> plain;
    {
        auto w = StartOnFarm();
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
        Run(50);
        TReportGridView* g = w->ReportGrid();
        plain = widths(g);
        loadModel(*w);
        EXPECT_GT(g->columnWidth(2), plain[2]);  // Temp and its model value
        // The program's own sizing is no width the user set.
        EXPECT_EQ(stored(), QString());
        // Hidden again, the model values give their room back.
        w->Actions().ShowModelData1->trigger();
        EXPECT_EQ(widths(g), plain);
    }
    // Opened again without a model: the widths of before, not the wider
    // ones the model values needed.
    auto w = StartOnFarm();
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
    Run(50);
    TReportGridView* g = w->ReportGrid();
    EXPECT_EQ(widths(g), plain);
    // A column the user sizes while model values show is kept, with the
    // others as they are without model values.
    loadModel(*w);
    g->setColumnWidth(5, plain[5] + 20);
    Run(50);
    QList<int> expected = plain;
    expected[5] += 20;
    QStringList kept;
    for (int width : expected) kept << QString::number(width);
    EXPECT_TRUE(stored().startsWith(kept.join(u',') + u',')) << stored().toStdString();
    w->Actions().ShowModelData1->trigger();
    EXPECT_EQ(widths(g), expected);
}

TEST_F(SitePagesTest, AFailureWhileAReportIsComputedIsShownAndTheWindowGoesOn) {
    // A house property that is not a number, read by an overview column.
    TIniFile ini(farm + QStringLiteral("site.ini"));
    ini.WriteString(QStringLiteral("Report Columns"), QStringLiteral("Stock"), QStringLiteral("~Stock[0,birds]"));
    ini.WriteString(QStringLiteral("Site"), QStringLiteral("Overview"), QStringLiteral("Temp,Stock"));
    ini.WriteString(QStringLiteral("Site"), QStringLiteral("ReportCols"), QStringLiteral("Temp,Stock"));
    ini.WriteString(QStringLiteral("House 2"), QStringLiteral("Stock"), QStringLiteral("many"));
    QStringList shown;
    std::function<void(QWidget*)> accept = [&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        shown << box->text();
        box->accept();
    };
    WhenModal(accept);
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    ASSERT_TRUE(RunUntil([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("'many' is not a valid floating point value (property Stock)")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Mended, the site opens as ever.
    ini.WriteString(QStringLiteral("House 2"), QStringLiteral("Stock"), QStringLiteral("20000"));
    w->Actions().SitesCombo->setCurrentIndex(-1);
    w->Actions().SitesCombo->setCurrentIndex(0);
    Run(50);
    ASSERT_NE(w->Site(), nullptr);
    EXPECT_EQ(w->OverviewGrid()->Cell(2, 2), QStringLiteral("20000birds"));
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SitePagesTest, AGoToCommandOpensTheSiteTheHouseAndTheChartGroup) {
    auto w = StartOnFarm({QStringLiteral("-GDemo1,\"House 3\",Weather")});
    ASSERT_NE(w->CurrentAirspace(), nullptr);
    EXPECT_EQ(ActiveTab(w->PageControl1()), QStringLiteral("House 3"));
    EXPECT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Weather"));
    // The chart frame shows the group on its tab.
    EXPECT_EQ(w->ChartFrame()->parentWidget(), w->PageControl2()->currentWidget());
    ASSERT_NE(w->ChartFrame()->ChartSet(), nullptr);
    EXPECT_EQ(w->ChartFrame()->Group(), QStringLiteral("Weather"));
    EXPECT_EQ(w->StoredStatus()->ViewDays, 7);
    EXPECT_EQ(w->StoredStatus()->ViewEnd, 0);

    // Handed over by a second instance: another house; an unknown chart
    // leaves its report.
    w->ReceiveHandOver(QStringLiteral("/usr/bin/faldmark -G(demo1,\"House 2\",Nowhere,45740,45745)"));
    Run(50);
    EXPECT_EQ(w->CurrentAirspace()->Name, QStringLiteral("House 2"));
    EXPECT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Report"));
    EXPECT_EQ(w->StoredStatus()->ViewDays, 6);
    EXPECT_EQ(w->StoredStatus()->ViewEnd, 45746);  // the last day shown whole
    // An unknown house leaves the site where it was.
    w->ReceiveHandOver(QStringLiteral("faldmark -GDemo1,Barn 9,Charts1"));
    Run(20);
    EXPECT_EQ(w->CurrentAirspace()->Name, QStringLiteral("House 2"));
}

TEST_F(SitePagesTest, TheHouseAndChartShownLastAreShownAgainAtStart) {
    {
        auto w = StartOnFarm();
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(3));
        Run(20);
        w->PageControl2()->setCurrentIndex(2);  // Temperatures, as a click does
        Run(20);
        EXPECT_EQ(w->StoredStatus()->ChartList, QStringList{"Temperatures"});
        EXPECT_FALSE(w->StoredStatus()->ShowReport);
    }
    {
        auto w = StartOnFarm();
        EXPECT_EQ(ActiveTab(w->PageControl1()), QStringLiteral("House 4"));
        EXPECT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Temperatures"));
        // The report tab, as a click does: the next start shows the report.
        w->PageControl2()->setCurrentIndex(0);
        Run(20);
        EXPECT_TRUE(w->StoredStatus()->ShowReport);
    }
    auto w = StartOnFarm();
    EXPECT_EQ(ActiveTab(w->PageControl1()), QStringLiteral("House 4"));
    EXPECT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Report"));
}

TEST_F(SitePagesTest, AFirstArgumentWithAnXWritesEachLoadedGridBesideTheSite) {
    auto w = StartOnFarm({QStringLiteral("x")});
    ASSERT_NE(w->Site(), nullptr);
    // The overview loaded every house's grid.
    for (const char* house : {"House 1", "House 4"}) {
        QFile grid(farm + QLatin1String(house) + QStringLiteral(".csv"));
        ASSERT_TRUE(grid.open(QIODevice::ReadOnly)) << house;
        EXPECT_TRUE(grid.readLine().startsWith(",")) << house;
    }
}

TEST_F(SitePagesTest, ErrorLogEntriesNameTheSiteAndTheHouse) {
    {
        auto w = StartOnFarm();
        ReportError(QStringLiteral("on the overview"), kErrorHandled);
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
        Run(20);
        ReportError(QStringLiteral("in a house"), kErrorHandled);
    }
    QFile log(logDir + QStringLiteral("QKErrLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Demo1] {Handled} on the overview"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[Demo1/House 2] {Handled} in a house"))) << text.toStdString();
}

TEST_F(SitePagesTest, ASiteThatCannotOpenSaysWhyAndNothingIsOpen) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString message;
    } cases[] = {
        {"no shared templates", [&] { QFile::remove(logDir + QStringLiteral("qkt.dat")); },
         QStringLiteral("Please locate the Main Logging Directory in the following dialog. ")},
        {"no site file", [&] { QFile::remove(farm + QStringLiteral("1dmo.ste")); },
         QStringLiteral("Unable to open Demo1 due to missing site files. Choose Data Download to retrieve the latest "
                        "site files and data from the Vostrel server")},
        {"less than a day of data",
         [&] {
             // Two half-day files; only the first stays.
             Farmgen({QStringLiteral("site"), farm, QStringLiteral("--procid"), QStringLiteral("1dmo"),
                      QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--span"), QStringLiteral("12"),
                      QStringLiteral("--overlap"), QStringLiteral("0"), QStringLiteral("--replace")});
             const QStringList logs = FindFiles(farm, QStringLiteral("*.qkd"));
             ASSERT_EQ(logs.size(), 2);
             QFile::remove(farm + logs.last());
         },
         QStringLiteral("Unable to open Demo1 due to missing site files")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        farm = MakeDemoFarm();
        c.spoil();
        QString shown;
        int preferencesPage = -1;
        WhenModal([&](QWidget* m) {
            shown = qobject_cast<QMessageBox*>(m)->text();
            qobject_cast<QMessageBox*>(m)->accept();
            // Without the shared templates the preferences follow, on the
            // page where the folder is chosen.
            if (c.message.startsWith(QStringLiteral("Please locate")))
                WhenModal([&](QWidget* prefs) {
                    if (auto* tabs = prefs->findChild<QTabWidget*>()) preferencesPage = tabs->currentIndex();
                    qobject_cast<QDialog*>(prefs)->reject();
                });
        });
        auto w = StartOnFarm();
        EXPECT_TRUE(RunUntil([&] { return !shown.isEmpty(); }, 3000));
        EXPECT_EQ(shown, c.message);
        if (c.message.startsWith(QStringLiteral("Please locate"))) {
            EXPECT_TRUE(RunUntil([&] { return preferencesPage >= 0; }, 3000));
            EXPECT_EQ(preferencesPage, 0) << "the General page";
        }
        EXPECT_EQ(w->Site(), nullptr);
        EXPECT_EQ(w->Actions().SitesCombo->currentIndex(), -1);
        EXPECT_FALSE(w->PageControl1()->isVisible());
        EXPECT_FALSE(w->Actions().SiteMenu->menuAction()->isVisible());
    }
}

TEST_F(SitePagesTest, AnUnknownSiteArgumentOpensTheStoredSiteAndTheSelectorSwitchesSites) {
    // A second farm beside the first, both registered.
    const QString second = logDir + QStringLiteral("Demo2/");
    Farmgen({QStringLiteral("demo"), second, QStringLiteral("--replace")});
    for (const QString& name : {QStringLiteral("Demo1"), QStringLiteral("Demo2")}) {
        TIniReg site(QStringLiteral("Sites\\") + name);
        site.WriteString(QStringLiteral("Path"), logDir);
        site.WriteString(QStringLiteral("SiteID"), QStringLiteral("1dmo"));
        site.WriteInteger(QStringLiteral("ServerIndex"), 0);
    }
    {
        auto w = StartOnFarm({QStringLiteral("Demo2")});
        ASSERT_NE(w->Site(), nullptr);
        EXPECT_EQ(w->StoredStatus()->SiteName, QStringLiteral("Demo2"));
    }
    auto w = StartOnFarm({QStringLiteral("Nowhere")});
    ASSERT_NE(w->Site(), nullptr);
    QComboBox* selector = w->Actions().SitesCombo;
    EXPECT_EQ(selector->currentText(), QStringLiteral("Demo2"));
    EXPECT_EQ(w->PageControl1()->tabText(0), QStringLiteral("Demo2"));

    // Choosing the other farm, as a user does, frees the open one and opens it.
    EXPECT_TRUE(w->Site()->Folder.endsWith(QStringLiteral("Demo2/"))) << w->Site()->Folder.toStdString();
    selector->setCurrentIndex(selector->findText(QStringLiteral("Demo1")));
    Run(50);
    ASSERT_NE(w->Site(), nullptr);
    EXPECT_TRUE(w->Site()->Folder.endsWith(QStringLiteral("Demo1/"))) << w->Site()->Folder.toStdString();
    EXPECT_EQ(w->PageControl1()->tabText(0), QStringLiteral("Demo1"));
    EXPECT_EQ(w->StoredStatus()->SiteName, QStringLiteral("Demo1"));
    EXPECT_EQ(w->OverviewGrid()->Cell(0, 1), QStringLiteral("House 1"));
    // By name, in any case, as a go-to command does.
    EXPECT_TRUE(w->SelectSiteByName(QStringLiteral("demo2")));
    Run(50);
    EXPECT_EQ(selector->currentText(), QStringLiteral("Demo2"));
    EXPECT_FALSE(w->SelectSiteByName(QStringLiteral("Nowhere")));
    EXPECT_EQ(selector->currentText(), QStringLiteral("Demo2"));
}
