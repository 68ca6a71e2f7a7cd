// The charts in the real window, on the generated demo farm (last data of
// 1 April 2025): a double-click on a report row opens the house's charts,
// the plots hold the series' points, the chart bar pages the range and the
// status bar follows the mouse; a printed chart is a PDF page with its
// heading.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>

#include "airspace/airspace.h"
#include "charts/chartframe.h"
#include "charts/chartplot.h"
#include "charts/chartset.h"
#include "charts/chartview.h"
#include "guifixture.h"
#include "platform/storedstatus.h"
#include "shell/mainstatus.h"
#include "shell/reportgrid.h"

using namespace faldmark;

namespace {

class ChartsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        MakeDemoFarm();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }

    // The window on the farm, House 2's report shown.
    std::unique_ptr<TForm1> StartOnHouse() {
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        w->resize(1200, 860);
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
        Run(50);
        return w;
    }
    static QString ActiveTab(const QTabWidget* t) { return t->tabText(t->currentIndex()); }
    static void Trigger(TForm1& w, const char* name) {
        QAction* a = w.Actions().ChartCommand(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        Run(20);
    }
    static void MoveMouse(TChartPlot* plot, const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
    }
};

}  // namespace

TEST_F(ChartsTest, ADoubleClickedReportRowOpensTheChartsWhosePlotsHoldEverySeriesPoint) {
    auto w = StartOnHouse();
    ASSERT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Report"));
    // The row of the last 7 days.
    emit w->ReportGrid()->RowDoubleClicked(2);
    Run(100);
    ASSERT_EQ(ActiveTab(w->PageControl2()), QStringLiteral("Temperatures"));
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->parentWidget(), w->PageControl2()->currentWidget());
    // The idle update shows the chart bar once the frame shows a chart set.
    Run(100);
    EXPECT_TRUE(w->Actions().ChartOps->isVisible());
    EXPECT_EQ(w->StoredStatus()->ViewDays, 7);

    const TChartSet& set = *frame->ChartSet();
    ASSERT_EQ(frame->Plots().size(), set.Charts.size());
    ASSERT_GE(set.Charts.size(), 2u);
    int stackedTop = 0;
    for (size_t c = 0; c < set.Charts.size(); ++c) {
        TChartPlot* plot = frame->Plots()[c];
        EXPECT_TRUE(plot->isVisible());
        // Stacked one under the other, all as wide as the frame.
        EXPECT_EQ(plot->y(), stackedTop);
        stackedTop += plot->height();
        const TChartModel& model = *set.Charts[c];
        const std::vector<int> counts = plot->PlottedCounts();
        ASSERT_EQ(counts.size(), model.Series.size());
        for (size_t s = 0; s < model.Series.size(); ++s) {
            const std::vector<double>& points = model.Series[s]->Points;
            int nonNull = 0;
            for (double p : points) nonNull += !TChartSeries::IsNull(p);
            ASSERT_GT(nonNull, 0) << model.Series[s]->Title.toStdString();
            // A graph holds every point (nulls break its line), bars only
            // those with a value.
            EXPECT_TRUE(counts[s] == static_cast<int>(points.size()) || counts[s] == nonNull)
                << model.Series[s]->Title.toStdString() << " " << counts[s];
        }
        EXPECT_EQ(plot->xAxis->range().lower, set.DateAxisMin);
        EXPECT_EQ(plot->xAxis->range().upper, set.DateAxisMax);
    }
    EXPECT_LE(stackedTop, frame->height());
    EXPECT_GT(stackedTop, frame->height() - static_cast<int>(set.Charts.size()));
    // Only the lowest chart labels the date axis.
    EXPECT_FALSE(frame->Plots().front()->xAxis->tickLabels());
    EXPECT_TRUE(frame->Plots().back()->xAxis->tickLabels());

    w->grab().save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("charts-temperatures.png"));
}

TEST_F(ChartsTest, FastBackMovesTheRangeAndTheDateFieldsAndTheStatusFollowsTheMouse) {
    auto w = StartOnHouse();
    emit w->ReportGrid()->RowDoubleClicked(2);
    Run(100);
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    TStatusFields& status = w->StatusFields();
    const QDate start = status.StatusStartDT->date();
    const QDate end = status.StatusEndDT->date();
    EXPECT_EQ(start.daysTo(end), 7);

    Trigger(*w, "FastBack");
    EXPECT_EQ(status.StatusStartDT->date(), start.addDays(-7));
    EXPECT_EQ(status.StatusEndDT->date(), end.addDays(-7));
    EXPECT_EQ(frame->View()->Span, 7);
    Trigger(*w, "XZoomIn");
    EXPECT_EQ(frame->View()->Span, 4);
    EXPECT_EQ(status.StatusStartDT->date().daysTo(status.StatusEndDT->date()), 4);
    // The end date field moves the range's end.
    status.StatusEndDT->setDate(end);
    Run(20);
    EXPECT_EQ(status.StatusEndDT->date(), end);
    EXPECT_EQ(status.StatusStartDT->date(), end.addDays(-4));

    // The mouse over the first chart's plot: the date under it and both
    // axes' values with their units; off the plot, all three empty.
    TChartPlot* plot = frame->Plots().front();
    const QRect area = plot->PlotArea();
    const QPoint at = area.center();
    MoveMouse(plot, at);
    const QString expectedDate = status.StatusDate->text();
    EXPECT_FALSE(expectedDate.isEmpty());
    const QDate shown = QDate::fromString(expectedDate.left(10), QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(shown.isValid()) << expectedDate.toStdString();
    EXPECT_GE(shown, end.addDays(-4));
    EXPECT_LT(shown, end);
    EXPECT_TRUE(status.StatusLVal->text().endsWith(QStringLiteral("   "))) << status.StatusLVal->text().toStdString();
    EXPECT_FALSE(status.StatusLVal->text().trimmed().isEmpty());
    if (plot->Model().HasRightSeries) {
        EXPECT_FALSE(status.StatusRVal->text().isEmpty());
    }
    // A left click switches the cross-hair on; it follows the mouse.
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(frame->CrossHairEnabled());
    MoveMouse(plot, at + QPoint(10, 5));
    EXPECT_EQ(plot->CrossHair(), at + QPoint(10, 5));
    MoveMouse(plot, QPoint(2, 2));
    EXPECT_TRUE(status.StatusDate->text().isEmpty());
    EXPECT_TRUE(status.StatusLVal->text().isEmpty());
    EXPECT_TRUE(plot->CrossHair().isNull());
}

TEST_F(ChartsTest, ValueCommandsActOnTheSelectedAxisAndOneChartCanFillTheFrame) {
    auto w = StartOnHouse();
    emit w->ReportGrid()->RowDoubleClicked(2);
    Run(100);
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    TChartPlot* plot = frame->Plots().front();
    ASSERT_TRUE(plot->Model().HasRightSeries);  // inside temperatures, humidity on the right
    // A click on the right half selects the right axis.
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(plot->width() - 40, plot->height() / 2));
    EXPECT_TRUE(w->Actions().RAxisBtn->isChecked());
    EXPECT_TRUE(plot->RightBar());
    EXPECT_FALSE(plot->LeftBar());
    const QCPRange left = plot->yAxis->range(), right = plot->yAxis2->range();
    Trigger(*w, "YUp");
    EXPECT_EQ(plot->yAxis->range(), left);
    EXPECT_NEAR(plot->yAxis2->range().lower, right.lower + right.size() * 0.1, 1e-9);
    // The left axis button moves the commands to the left axis.
    w->Actions().LAxisBtn->trigger();
    Trigger(*w, "YZoomIn");
    EXPECT_NEAR(plot->yAxis->range().size(), left.size() / 2, 1e-9);

    Trigger(*w, "ToSingle");
    EXPECT_TRUE(TChartFrm::SingleChart());
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(plot->height(), frame->height());
    for (size_t i = 1; i < frame->Plots().size(); ++i) EXPECT_FALSE(frame->Plots()[i]->isVisible());
    Trigger(*w, "ToSingle");
    EXPECT_FALSE(TChartFrm::SingleChart());
    for (TChartPlot* p : frame->Plots()) EXPECT_TRUE(p->isVisible());
}

TEST_F(ChartsTest, APrintedChartIsAPdfPageWithItsHeading) {
    auto w = StartOnHouse();
    emit w->ReportGrid()->RowDoubleClicked(2);
    Run(100);
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    const QString heading = frame->Heading();
    // The caption capitalised as a sentence, the first and last day shown.
    EXPECT_EQ(heading, QStringLiteral("Demo1 house 2   2025-03-26 - 2025-04-01"));
    const QString pdf = QString::fromStdString(dir.file("chart.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(frame->PrintTo(printer));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    EXPECT_EQ(printer.docName(), QStringLiteral("Faldmark Chart"));

    // The same page drawn into an image: the heading's band holds text,
    // the charts below it.
    QImage page(1100, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        frame->Render(painter, page.rect());
    }
    const auto inkIn = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128;
        return ink;
    };
    EXPECT_GT(inkIn(0, 48), 100);
    EXPECT_GT(inkIn(48, 800), 1000);
}

TEST_F(ChartsTest, ADayOfLogFilesMissingIsAGapInEveryGroupAndNoAggregateDropsToZero) {
    // The log file of 29 March gone: nothing was logged from just after its
    // midnight until the next file's overlap begins that evening.
    const QString farm = logDir + QStringLiteral("Demo1/");
    int removed = 0;
    for (const QString& name : QDir(farm).entryList({QStringLiteral("*20250329*.qkd")}, QDir::Files))
        removed += QFile::remove(farm + name);
    ASSERT_GT(removed, 0);
    auto w = StartOnHouse();
    emit w->ReportGrid()->RowDoubleClicked(2);  // 26 March to 1 April
    Run(100);
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    const TChartSet& set = *frame->ChartSet();
    // 29 March is the fourth day shown: from 02:00 to 20:00 its rows are gaps.
    const int gapFirst = 3 * 96 + 8, gapLast = 3 * 96 + 80;
    const auto series = [&](const char* name) -> const TChartSeries& {
        for (const auto& s : set.Series)
            if (s->Item.Name == QLatin1String(name)) return *s;
        throw std::runtime_error(name);
    };
    for (const char* name : {"Temp", "Setpoint", "RH", "Heater"}) {
        SCOPED_TRACE(name);
        const TChartSeries& s = series(name);
        for (int r = gapFirst; r <= gapLast; ++r) ASSERT_TRUE(TChartSeries::IsNull(s.Points[r])) << r;
        EXPECT_FALSE(TChartSeries::IsNull(s.Points[gapFirst - 96]));
    }
    // The period's lowest and highest see only what was logged.
    const TChartSeries& low = series("TempLow");
    const TChartSeries& temp = series("Temp");
    double lowest = 1e9;
    for (double p : temp.Points)
        if (!TChartSeries::IsNull(p)) lowest = std::min(lowest, p);
    EXPECT_FLOAT_EQ(low.Points[0], lowest);
    EXPECT_GT(low.Points[0], 10);

    // The drawn line is broken: no red of the inside temperature over the
    // gap, plenty of it over the day before.
    TChartPlot* inside = frame->Plots().front();
    const QImage image = inside->grab().toImage();
    const QRect area = inside->PlotArea();
    const auto redIn = [&](int firstPoint, int lastPoint) {
        const int x0 = static_cast<int>(inside->xAxis->coordToPixel(firstPoint));
        const int x1 = static_cast<int>(inside->xAxis->coordToPixel(lastPoint));
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = x0; x <= x1; ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        return red;
    };
    EXPECT_EQ(redIn(gapFirst + 1, gapLast - 1), 0);
    EXPECT_GT(redIn(gapFirst - 96, gapLast - 96), 20);

    // Every group of the house, for a look at the gap.
    QTabWidget* tabs = w->PageControl2();
    int groups = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        const QString group = tabs->tabText(i);
        if (!QStringList{"Temperatures", "Ventilation", "Water and Feed", "Weather"}.contains(group)) continue;
        tabs->setCurrentIndex(i);
        Run(150);
        ASSERT_NE(frame->ChartSet(), nullptr) << group.toStdString();
        EXPECT_EQ(frame->Group(), group);
        w->grab().save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("charts-gap-") +
                       group.toLower().replace(u' ', u'-') + QStringLiteral(".png"));
        ++groups;
    }
    EXPECT_EQ(groups, 4);
}
