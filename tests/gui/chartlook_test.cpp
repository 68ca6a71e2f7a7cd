// How the charts look and answer in the real window, on the generated demo
// farm (last data of 1 April 2025): the frame's own Settings menu, ToSingle
// pressed while one chart shows alone, the user's date and number formats
// on every chart text, nothing overlapping at 620 and 1400 pixels, the
// chart bar's pictures, and the margin a printed chart keeps.
#include <QAction>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "charts/chartedit.h"
#include "charts/chartframe.h"
#include "charts/chartplot.h"
#include "charts/chartset.h"
#include "guifixture.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "platform/storedstatus.h"
#include "shell/mainstatus.h"
#include "shell/reportgrid.h"

using namespace faldmark;

namespace {

class ChartLookTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        farm = MakeDemoFarm();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void TearDown() override {
        // The next window takes the process's locale again.
        InitFormats();
        SwitchToISO();
        GuiTest::TearDown();
    }

    // House 2's Temperatures group opened from its report's 7-day row, the
    // window `width` pixels wide.
    std::unique_ptr<TForm1> StartOnCharts(int width = 1200, const std::function<void()>& beforeCharts = {}) {
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        if (beforeCharts) beforeCharts();
        w->resize(width, 860);
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
        Run(50);
        emit w->ReportGrid()->RowDoubleClicked(2);
        Run(100);
        EXPECT_NE(w->ChartFrame()->ChartSet(), nullptr);
        return w;
    }
    QString Stored() const {
        return TIniFile(farm + QStringLiteral("qkuser.ini"))
            .ReadString(QStringLiteral("Temperatures"), QStringLiteral("Inside"), QString());
    }
    static QAction* Command(TForm1& w, const char* name) { return w.Actions().ChartCommand(QLatin1String(name)); }
    static void MoveMouse(TChartPlot* plot, const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
    }
    // The item of the frame's Settings menu with that caption.
    static QAction* SettingsItem(TChartFrm& frame, const QString& caption) {
        for (QAction* a : frame.PopupMenu1->actions())
            if (a->menu() && a->text() == QStringLiteral("Settings"))
                for (QAction* item : a->menu()->actions())
                    if (item->text() == caption) return item;
        return nullptr;
    }

    QString farm;
};

}  // namespace

TEST_F(ChartLookTest, TheFramesOwnSettingsMenuEditsSavesAndRestoresTheSelectedChart) {
    auto w = StartOnCharts();
    TChartFrm* frame = w->ChartFrame();
    // One item "Settings" with the three commands.
    ASSERT_EQ(frame->PopupMenu1->actions().size(), 1);
    QAction* settings = frame->PopupMenu1->actions().front();
    EXPECT_EQ(settings->text(), QStringLiteral("Settings"));
    ASSERT_NE(settings->menu(), nullptr);
    QStringList captions;
    for (QAction* a : settings->menu()->actions()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Edit...", "Save", "Default"}));

    // The keyboard's menu key over the frame shows it.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(20, 20), frame->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(frame, &key);
    EXPECT_TRUE(frame->PopupMenu1->isVisible());
    frame->PopupMenu1->hide();
    // A right click on a chart asks for the chart-edit menu, not this one.
    TChartPlot* inside = frame->Plots().front();
    QTest::mouseClick(inside, Qt::RightButton, Qt::NoModifier, inside->PlotArea().center());
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside->PlotArea().center(),
                            inside->mapToGlobal(inside->PlotArea().center()));
    QApplication::sendEvent(inside, &click);
    EXPECT_FALSE(frame->PopupMenu1->isVisible());
    EXPECT_TRUE(w->Actions().ChartEditMenu->isVisible());
    w->Actions().ChartEditMenu->hide();

    // Save keeps the shifted scale, Default drops it again.
    w->Actions().LAxisBtn->trigger();
    Command(*w, "YUp")->trigger();
    Run(20);
    SettingsItem(*frame, QStringLiteral("Save"))->trigger();
    Run(20);
    EXPECT_FALSE(Stored().isEmpty());
    SettingsItem(*frame, QStringLiteral("Default"))->trigger();
    Run(50);
    EXPECT_TRUE(Stored().isEmpty());
    // Edit... opens the chart's edit dialog.
    bool edited = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TChartEditDlg*>(modal);
        edited = dialog != nullptr;
        modal->close();
    });
    SettingsItem(*w->ChartFrame(), QStringLiteral("Edit..."))->trigger();
    Run(50);
    EXPECT_TRUE(edited);
}

TEST_F(ChartLookTest, ToSingleStaysPressedWhileOneChartShowsAloneAndEnteringTheFrameClearsTheFlag) {
    auto w = StartOnCharts();
    TChartFrm* frame = w->ChartFrame();
    QAction* single = Command(*w, "ToSingle");
    EXPECT_TRUE(single->isCheckable());
    EXPECT_FALSE(single->isChecked());

    single->trigger();
    Run(20);
    EXPECT_TRUE(TChartFrm::SingleChart());
    EXPECT_TRUE(single->isChecked());
    EXPECT_FALSE(frame->Plots().back()->isVisible());

    // The focus comes into the frame from the date box: the flag is
    // cleared, the one chart stays and so does the pressed button.
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->StatusFields().StatusEndDT->setFocus();
    Run(10);
    frame->setFocus();
    Run(10);
    EXPECT_FALSE(TChartFrm::SingleChart());
    EXPECT_TRUE(frame->SingleShown());
    EXPECT_TRUE(single->isChecked());
    // One press brings every chart back.
    single->trigger();
    Run(20);
    EXPECT_FALSE(single->isChecked());
    EXPECT_FALSE(frame->SingleShown());
    for (TChartPlot* p : frame->Plots()) EXPECT_TRUE(p->isVisible());
}

TEST_F(ChartLookTest, ChartTextsFollowTheUsersLocaleAndIsoFormattingWhileFilesKeepTheirs) {
    // A German user: dd.MM.yy, a decimal comma.
    // A stored override with fixed ends, so that Save writes numbers.
    TIniFile(farm + QStringLiteral("qkuser.ini"))
        .WriteString(QStringLiteral("Temperatures"), QStringLiteral("Inside"),
                     QStringLiteral("Temperature,C,Humidity,%,65,0.5,35.5,40,90"));
    auto w = StartOnCharts(1200, [] {
        InitFormats(QLocale(QLocale::German, QLocale::Germany));
        SwitchToISO();
    });
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    EXPECT_EQ(frame->Heading(), QStringLiteral("Demo1 house 2   26.03.25 - 01.04.25"));

    TChartPlot* inside = frame->Plots().front();
    MoveMouse(inside, inside->PlotArea().center());
    const TStatusFields& status = w->StatusFields();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.25 \\d\\d:\\d\\d$")).match(status.StatusDate->text()).hasMatch())
        << status.StatusDate->text().toStdString();
    EXPECT_EQ(inside->DateLabel(), status.StatusDate->text());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+,\\d\\d C   $")).match(status.StatusLVal->text()).hasMatch())
        << status.StatusLVal->text().toStdString();
    // The date axis: days as dd.MM, hours as HH:mm; the value axes' numbers
    // with the decimal comma.
    TChartPlot* lowest = frame->Plots().back();
    lowest->replot(QCustomPlot::rpImmediateRefresh);
    const QVector<QString> ticks = lowest->xAxis->tickVectorLabels();
    const QStringList labels(ticks.begin(), ticks.end());
    EXPECT_TRUE(labels.contains(QStringLiteral("27.03"))) << labels.join(u' ').toStdString();
    for (const QString& label : labels)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d\\d\\.\\d\\d|\\d\\d:\\d\\d)$")).match(label).hasMatch())
            << label.toStdString();
    QStringList values;
    inside->replot(QCustomPlot::rpImmediateRefresh);
    for (const QString& label : inside->yAxis->tickVectorLabels()) values << label;
    EXPECT_FALSE(values.join(QString()).contains(u'.')) << values.join(u' ').toStdString();
    EXPECT_EQ(inside->locale().toString(12.5, 'g', 6), QStringLiteral("12,5"));
    EXPECT_EQ(inside->locale().toString(1250.0, 'g', 6), QStringLiteral("1250"));
    w->grab().save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("charts-german.png"));

    // Save writes the ends as the file's own format wants them: points.
    w->Actions().LAxisBtn->trigger();
    Command(*w, "YUp")->trigger();
    Run(20);
    w->Actions().ChartSave->trigger();
    Run(20);
    const QStringList saved = Stored().split(u',');
    ASSERT_EQ(saved.size(), 9) << Stored().toStdString();
    EXPECT_EQ(saved[5], QStringLiteral("4.000")) << Stored().toStdString();
    EXPECT_EQ(saved[6], QStringLiteral("39.000")) << Stored().toStdString();

    // With ISO formatting on the charts show ISO too (Restore draws the
    // chart again).
    SetISOFormatting(true);
    w->Actions().ChartRestore->trigger();
    Run(100);
    EXPECT_EQ(w->ChartFrame()->Heading(), QStringLiteral("Demo1 house 2   2025-03-26 - 2025-04-01"));
    SetISOFormatting(false);
}

TEST_F(ChartLookTest, NothingOverlapsAt620PixelsAndTheChartBarFitsAt1400WithPictures) {
    auto w = StartOnCharts(620);
    Run(50);
    ASSERT_EQ(w->width(), 620);
    TChartFrm* frame = w->ChartFrame();
    for (TChartPlot* plot : frame->Plots()) {
        const QRect area = plot->PlotArea();
        const TChartBand band = plot->Band(area);
        const QFontMetrics title(plot->TitleFont()), legend(plot->LegendFont());
        const QRect titleBox(plot->BandRow(area, 0).topLeft(),
                             QSize(title.horizontalAdvance(plot->Model().Params.Title), plot->BandRow(area, 0).height()));
        for (size_t k = 0; k < band.Items.size(); ++k) {
            const QRect row = plot->BandRow(area, band.Items[k].Row);
            const QRect item(band.Items[k].Left, row.top(),
                             kSwatchWidth + kSwatchGap + legend.horizontalAdvance(plot->Model().Series[k]->Title),
                             row.height());
            EXPECT_FALSE(item.intersects(titleBox)) << plot->objectName().toStdString() << " item " << k;
            EXPECT_GE(item.top(), 0) << "the band fits above the plot";
        }
    }
    // The status bar's fields keep clear of the date boxes and their buttons.
    const TStatusFields& s = w->StatusFields();
    const QList<QWidget*> fields{s.StatusMsg, s.StartButton, s.StatusStartDT, s.EndButton, s.StatusEndDT,
                                 s.StatusDate, s.StatusLVal, s.StatusRVal};
    for (int a = 0; a < fields.size(); ++a) {
        for (int b = a + 1; b < fields.size(); ++b) {
            if (!fields[a]->isVisible() || !fields[b]->isVisible()) continue;
            EXPECT_FALSE(fields[a]->geometry().intersects(fields[b]->geometry()))
                << fields[a]->objectName().toStdString() << " over " << fields[b]->objectName().toStdString();
        }
    }
    for (QWidget* date : {static_cast<QWidget*>(s.StatusStartDT), static_cast<QWidget*>(s.StatusEndDT)})
        EXPECT_TRUE(date->isVisible() && date->width() >= date->sizeHint().width()) << date->objectName().toStdString();
    w->grab().save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("charts-620.png"));

    w->resize(1400, 860);
    Run(50);
    QToolBar* bar = w->Actions().ChartOps;
    ASSERT_TRUE(bar->isVisible());
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr) << a->objectName().toStdString();
        // Every button on the bar, Print too, each a picture with its hint.
        EXPECT_TRUE(button->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(Command(*w, "PrintChart")->toolTip(), QStringLiteral("Print Chart"));
    EXPECT_EQ(Command(*w, "FastBack")->toolTip(), QStringLiteral("One Screen Earlier"));
    // The captions stay the actions' names.
    EXPECT_EQ(Command(*w, "PrintChart")->text(), QStringLiteral("Print Chart..."));
    EXPECT_EQ(Command(*w, "XZoomIn")->text(), QStringLiteral("XZoomIn"));
    w->grab().save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("charts-1400.png"));
}

TEST_F(ChartLookTest, APrintedChartKeepsAMarginWhenTheSettingsHaveNone) {
    auto w = StartOnCharts();
    const QString pdf = QString::fromStdString(dir.file("chart.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    ASSERT_TRUE(w->ChartFrame()->PrintTo(printer));
    QProcess render;
    const QString png = QString::fromStdString(dir.file("page"));
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, png});
    ASSERT_TRUE(render.waitForFinished(20000)) << "pdftoppm (poppler-utils) is needed";
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // No ink within a quarter of an inch of the sheet's edge, plenty inside.
    const int edge = 24;
    int outside = 0, inside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool dark = qGray(page.pixel(x, y)) < 160;
            const bool border = x < edge || y < edge || x >= page.width() - edge || y >= page.height() - edge;
            (border ? outside : inside) += dark;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 2000);
}

TEST_F(ChartLookTest, TheStoredRangeIsWrittenOnceTheUserStopsPagingAndWhenTheChartsClose) {
    auto w = StartOnCharts();
    const auto storedDays = [] { return TIniReg(QStringLiteral("Settings")).ReadInteger(QStringLiteral("ViewDays"), -1); };
    const auto storedEnd = [] { return TIniReg(QStringLiteral("Settings")).ReadFloat(QStringLiteral("ViewEnd"), -2); };
    // Three clicks in a row: the window shows each at once, the settings
    // file is written after the last.
    Command(*w, "XZoomIn")->trigger();
    Command(*w, "FastBack")->trigger();
    Command(*w, "FastBack")->trigger();
    EXPECT_EQ(w->StoredStatus()->ViewDays, 4);
    EXPECT_NE(storedDays(), 4);
    Run(700);
    EXPECT_EQ(storedDays(), 4);
    const double end = storedEnd();
    EXPECT_EQ(end, w->StoredStatus()->ViewEnd);
    EXPECT_GT(end, 0);
    // Leaving the charts writes what is pending at once.
    Command(*w, "SlowBack")->trigger();
    w->ChartFrame()->FreeChartSet();
    EXPECT_EQ(storedEnd(), end - 1);
}
