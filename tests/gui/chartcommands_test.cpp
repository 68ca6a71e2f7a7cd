// The chart commands of the window that keep or hand on what a chart shows,
// on the generated demo farm (last data of 1 April 2025): the edit dialog,
// Save and Restore against the site's qkuser.ini, the date label over the
// chart under the mouse, Copy Chart's picture and SVG, and -P printing the
// group the command line opened into the AutoPrinter's PDF file.
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include "charts/chartedit.h"
#include "charts/chartframe.h"
#include "charts/chartplot.h"
#include "charts/chartset.h"
#include "guifixture.h"
#include "platform/inifile.h"
#include "shell/mainstatus.h"
#include "shell/reportgrid.h"

using namespace faldmark;

namespace {

// Each test gets a fresh demo farm and opens windows through the GuiTest helpers; file paths are
// built by appending names straight onto farm.
class ChartCommandsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // GuiTest::SetUp must run first; the farm is then made anew before every test, so one
        // test's qkuser.ini never reaches another.
        farm = MakeDemoFarm();
    }

    // House 2's Temperatures group opened from its report's 7-day row.
    std::unique_ptr<TForm1> StartOnCharts() {
        // EXPECT rather than ASSERT throughout, because gtest's ASSERT macros can only be used in
        // functions returning void and this one returns the window.
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        // A fixed 1200 by 860 window keeps the plot heights and positions the tests measure the
        // same from run to run.
        w->resize(1200, 860);
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
        // Lets the tab's report grid fill before its row is double-clicked; without it row 2 may
        // not exist yet.
        Run(50);
        emit w->ReportGrid()->RowDoubleClicked(2);
        Run(100);
        EXPECT_NE(w->ChartFrame()->ChartSet(), nullptr);
        EXPECT_EQ(w->ChartFrame()->Group(), QStringLiteral("Temperatures"));
        return w;
    }
    // Reads the file again on each call, so it sees what the window last wrote; an empty QString
    // means the chart has no stored line.
    QString Stored(const QString& chart = QStringLiteral("Inside")) const {
        return TIniFile(farm + QStringLiteral("qkuser.ini")).ReadString(QStringLiteral("Temperatures"), chart, QString());
    }
    // Runs the edit dialog on the selected chart: `fill` sets its fields,
    // then Save and Exit (or Cancel).
    static void Edit(TForm1& w, std::function<void(TChartEditDlg&)> fill, bool save = true) {
        // The handler is registered before the trigger because the dialog runs modally and blocks;
        // it is called once the dialog appears.
        WhenModal([fill, save](QWidget* modal) {
            auto* dialog = qobject_cast<TChartEditDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            // accept is the dialog's Save and Exit, reject its Cancel.
            save ? dialog->accept() : dialog->reject();
        });
        w.Actions().ChartEdit->trigger();
        // Gives the window time to reopen the charts after the dialog closes, before the caller
        // inspects them.
        Run(50);
    }
    static void MoveMouse(TChartPlot* plot, const QPoint& at) {
        // No buttons are held, so this is a plain hover and not a drag; the global position is
        // derived from the local one so both agree.
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the status fields and date label are already updated when
        // this returns.
        QApplication::sendEvent(plot, &move);
    }

    QString farm;
};

}  // namespace

TEST_F(ChartCommandsTest, EditSaveAndRestoreKeepTheSelectedChartsParametersInQkuserIni) {
    auto w = StartOnCharts();
    TChartFrm* frame = w->ChartFrame();
    // Cancel writes nothing; the dialog shows site.ini's five positions.
    QStringList shown;
    // The dialog's fields are read inside the handler because the dialog is gone once Edit
    // returns.
    Edit(*w, [&](TChartEditDlg& d) {
        shown = {d.edLeftTitle->text(), d.edLeftUnits->text(), d.edLeftMin->text(), d.edLeftMax->text(),
                 d.edHeight->text(),    d.edRightTitle->text(), d.edRightUnits->text(), d.edRightMin->text(),
                 d.edRightMax->text()};
        // A change made before Cancel, so the empty Stored() below shows that Cancel drops edits.
        d.edLeftTitle->setText(QStringLiteral("Never"));
    }, false);
    EXPECT_EQ(shown, (QStringList{"Temperature", "C", "", "", "65", "Humidity", "%", "", ""}));
    EXPECT_EQ(Stored(), QString());

    Edit(*w, [](TChartEditDlg& d) {
        d.edLeftTitle->setText(QStringLiteral("Air"));
        d.edLeftUnits->setText(QStringLiteral("F"));
        d.edLeftMin->setText(QStringLiteral("10"));
        d.edLeftMax->setText(QStringLiteral("40"));
        d.edHeight->setText(QStringLiteral("50"));
    });
    // The stored order differs from the dialog's: left title, left units, right title, right
    // units, height, then left min and max, right min and max; here 10 and 40 land at positions 5
    // and 6 and the right ends stay empty.
    EXPECT_EQ(Stored(), QStringLiteral("Air,F,Humidity,%,50,10,40,,"));
    // The charts are opened again as stored: title, fixed ends, height.
    ASSERT_EQ(frame->Plots().size(), 2u);
    TChartPlot* inside = frame->Plots().front();
    TChartPlot* heater = frame->Plots().back();
    // The axis label is the title and the units joined by two spaces.
    EXPECT_EQ(inside->yAxis->label(), QStringLiteral("Air  F"));
    EXPECT_EQ(inside->yAxis->range(), QCPRange(10, 40));
    // Heights 50 and 35 should give a ratio near 1.43; 0.05 allows for pixel rounding.
    EXPECT_NEAR(static_cast<double>(inside->height()) / heater->height(), 50.0 / 35, 0.05);

    // Save keeps the scales as shifted, and makes the site's dbg folder.
    QDir(farm + QStringLiteral("dbg")).removeRecursively();
    // Selects the left axis, so YUp shifts only the left scale.
    w->Actions().LAxisBtn->trigger();
    w->Actions().ChartCommand(QStringLiteral("YUp"))->trigger();
    Run(20);
    w->Actions().ChartSave->trigger();
    Run(20);
    const QStringList saved = Stored().split(u',');
    ASSERT_EQ(saved.size(), 9) << Stored().toStdString();
    EXPECT_EQ(saved.mid(0, 5), (QStringList{"Air", "F", "Humidity", "%", "50"}));
    // YUp moved the fixed 10 to 40 scale up by 3 here, to 13 to 43.
    EXPECT_DOUBLE_EQ(saved[5].toDouble(), 13);
    EXPECT_DOUBLE_EQ(saved[6].toDouble(), 43);
    EXPECT_LT(saved[7].toDouble(), saved[8].toDouble());  // humidity's ends as shown
    EXPECT_TRUE(QDir(farm + QStringLiteral("dbg")).exists());

    // Restore drops the stored parameters: site.ini's again.
    w->Actions().ChartRestore->trigger();
    Run(50);
    // Restore removes the key itself rather than writing an empty line.
    EXPECT_FALSE(TIniFile(farm + QStringLiteral("qkuser.ini")).ValueExists(QStringLiteral("Temperatures"), QStringLiteral("Inside")));
    ASSERT_EQ(frame->Plots().size(), 2u);
    inside = frame->Plots().front();
    EXPECT_EQ(inside->yAxis->label(), QStringLiteral("Temperature  C"));
    // With site.ini's settings the shifted 13 to 43 ends are gone.
    EXPECT_NE(inside->yAxis->range(), QCPRange(13, 43));
    EXPECT_NEAR(static_cast<double>(inside->height()) / frame->Plots().back()->height(), 65.0 / 35, 0.05);
}

TEST_F(ChartCommandsTest, TheDateLabelRidesOnTheChartUnderTheMouse) {
    auto w = StartOnCharts();
    TChartFrm* frame = w->ChartFrame();
    TChartPlot* inside = frame->Plots().front();
    TChartPlot* heater = frame->Plots().back();
    // The centre of the plot area, so the mouse is surely over the data and not a margin.
    const QPoint at = inside->PlotArea().center();
    MoveMouse(inside, at);
    const QString date = w->StatusFields().StatusDate->text();
    ASSERT_FALSE(date.isEmpty());
    EXPECT_EQ(inside->DateLabel(), date);  // not a batch: no day part
    // Only the chart under the mouse carries the label.
    EXPECT_TRUE(heater->DateLabel().isEmpty());
    // Yellow, over the plot's top left corner.
    const QImage image = inside->grab().toImage();
    const QRect area = inside->PlotArea();
    int yellow = 0;
    // Scans a strip up to 20 pixels high just above the plot area and 150 wide, clamped to the
    // image top, counting pure yellow pixels only.
    for (int y = std::max(0, area.top() - 20); y < area.top(); ++y)
        for (int x = area.left(); x < area.left() + 150; ++x) yellow += image.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 200);

    // Onto the other chart, then off its plot: the label follows, then goes.
    MoveMouse(heater, heater->PlotArea().center());
    EXPECT_TRUE(inside->DateLabel().isEmpty());
    EXPECT_FALSE(heater->DateLabel().isEmpty());
    // A point in the chart's margin, outside its plot area.
    MoveMouse(heater, QPoint(2, 2));
    EXPECT_TRUE(heater->DateLabel().isEmpty());
}

TEST_F(ChartCommandsTest, CopyChartPutsThePictureAndItsSvgOnTheClipboard) {
    auto w = StartOnCharts();
    // Cleared first so data left by an earlier copy cannot pass the checks.
    QGuiApplication::clipboard()->clear();
    w->Actions().ChartCommand(QStringLiteral("CopyChart"))->trigger();
    Run(20);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // The picture is the whole frame, not just one plot.
    EXPECT_EQ(image.size(), w->ChartFrame()->size());
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
    const QString svg = QString::fromUtf8(data->data(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<svg")));
    // The heading with its date range and two series titles must appear as text in the SVG.
    for (const char* text : {"Demo1 house 2   2025-03-26 - 2025-04-01", "Setpoint", "Heater"})
        EXPECT_TRUE(svg.contains(QLatin1String(text))) << text;
}

TEST_F(ChartCommandsTest, PrintSwitchPrintsTheGroupOpenedIntoTheAutoPrintersPdfFile) {
    const QString pdf = QString::fromStdString(dir.file("auto.pdf"));
    // The AutoPrinter setting names a PDF file, so printing writes there instead of to a device.
    Settings().WriteString(QStringLiteral("AutoPrinter"), pdf);
    // -G names the farm, the quoted airspace, the group and the start and end day numbers; -P asks
    // for the print.
    auto w = Start({QStringLiteral("-P"), QStringLiteral("-GDemo1,\"House 2\",Temperatures,45740,45747")});
    ASSERT_TRUE(WaitStarted(*w));
    // Waits up to 5000 ms for the file to appear.
    ASSERT_TRUE(RunUntil([&] { return QFile::exists(pdf); }, 5000));
    // The print request is cleared once the print is done.
    EXPECT_FALSE(w->PrintRequested());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished also fails when pdftotext cannot be started, hence the hint.
    ASSERT_TRUE(text.waitForFinished(10000)) << "pdftotext (poppler-utils) is needed";
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    // Days 45740 to 45747: 24 to 31 March, both shown whole.
    EXPECT_TRUE(page.contains(QStringLiteral("Demo1 house 2"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2025-03-24 - 2025-03-31"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Heater"))) << page.toStdString();
    // pdftotext ends each page with a form feed, so one means exactly one page.
    EXPECT_EQ(page.count(u'\f'), 1);
}

TEST_F(ChartCommandsTest, EditRefusesACommaInATitleOrUnitsAndKeepsTheOtherEdits) {
    auto w = StartOnCharts();
    QString refusal;
    QString focused;
    QStringList kept;
    Edit(*w, [&](TChartEditDlg& d) {
        d.edLeftTitle->setText(QStringLiteral("Air"));
        d.edLeftUnits->setText(QStringLiteral("Heater, gas"));
        d.edHeight->setText(QStringLiteral("50"));
        // Registered inside the edit handler, before accept, because the refusal box appears
        // modally during that accept.
        WhenModal([&](QWidget* box) {
            refusal = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text() : QString();
            box->close();
        });
        d.accept();  // refused: the message, and the dialog stays open
        EXPECT_TRUE(d.isVisible());
        // The refusal moves the focus to the edit that holds the comma.
        focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        kept = {d.edLeftTitle->text(), d.edLeftUnits->text(), d.edHeight->text()};
        // Corrected here; Edit then calls accept again once this handler returns, and that second
        // accept succeeds.
        d.edLeftUnits->setText(QStringLiteral("gas"));
    });
    EXPECT_TRUE(refusal.contains(QStringLiteral("left axis units cannot hold a comma"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("comma-separated"))) << refusal.toStdString();
    EXPECT_EQ(focused, QStringLiteral("edLeftUnits"));
    EXPECT_EQ(kept, (QStringList{"Air", "Heater, gas", "50"}));
    // The second Save and Exit stores every position in its place.
    EXPECT_EQ(Stored(), QStringLiteral("Air,gas,Humidity,%,50,,,,"));
    EXPECT_EQ(w->ChartFrame()->Plots().front()->yAxis->label(), QStringLiteral("Air  gas"));
}

TEST_F(ChartCommandsTest, EditAndRestoreChangeTheirChartOnlyAndClearTheReadOut) {
    auto w = StartOnCharts();
    TChartFrm* frame = w->ChartFrame();
    ASSERT_EQ(frame->Plots().size(), 2u);
    TChartPlot* inside = frame->Plots().front();
    TChartPlot* heater = frame->Plots().back();
    // The heater chart zoomed and shifted, then the inside chart selected.
    QTest::mouseClick(heater, Qt::LeftButton, Qt::NoModifier, heater->PlotArea().center());
    w->Actions().ChartCommand(QStringLiteral("YZoomIn"))->trigger();
    w->Actions().ChartCommand(QStringLiteral("YUp"))->trigger();
    Run(20);
    // Both axes recorded, to show later that neither the edit nor the restore of the other chart
    // touched them.
    const QCPRange heaterLeft = heater->yAxis->range(), heaterRight = heater->yAxis2->range();
    QTest::mouseClick(inside, Qt::LeftButton, Qt::NoModifier, inside->PlotArea().center());
    // Moves the mouse anew on each call and requires all three status fields filled.
    const auto readOut = [&] {
        MoveMouse(inside, inside->PlotArea().center());
        const TStatusFields& s = w->StatusFields();
        return !s.StatusDate->text().isEmpty() && !s.StatusLVal->text().isEmpty() && !s.StatusRVal->text().isEmpty();
    };
    // Cleared also means no date label and no crosshair on the inside chart.
    const auto cleared = [&] {
        const TStatusFields& s = w->StatusFields();
        return s.StatusDate->text().isEmpty() && s.StatusLVal->text().isEmpty() && s.StatusRVal->text().isEmpty() &&
               inside->DateLabel().isEmpty() && inside->CrossHair().isNull();
    };

    // Edit runs before restore so that restore has the stored line from edit to remove, checked by
    // the empty Stored() there.
    for (const char* command : {"edit", "restore"}) {
        SCOPED_TRACE(command);
        // Checked at the start of each pass, so any clearing seen later is caused by that pass's
        // command.
        ASSERT_TRUE(readOut());
        if (QLatin1String(command) == QLatin1String("edit")) {
            Edit(*w, [](TChartEditDlg& d) {
                d.edLeftMin->setText(QStringLiteral("5"));
                d.edLeftMax->setText(QStringLiteral("45"));
                d.edHeight->setText(QStringLiteral("60"));
            });
            EXPECT_EQ(inside->yAxis->range(), QCPRange(5, 45));
        } else {
            w->Actions().ChartRestore->trigger();
            Run(50);
            EXPECT_NE(inside->yAxis->range(), QCPRange(5, 45));
            EXPECT_EQ(Stored(), QString());
        }
        // The same charts, laid out again for the height; the heater chart
        // keeps its scales as zoomed and shifted.
        ASSERT_EQ(frame->Plots().size(), 2u);
        // Pointer equality: the same plot objects are laid out again, not rebuilt.
        EXPECT_EQ(frame->Plots().front(), inside);
        EXPECT_EQ(frame->Plots().back(), heater);
        EXPECT_EQ(heater->yAxis->range(), heaterLeft);
        EXPECT_EQ(heater->yAxis2->range(), heaterRight);
        EXPECT_TRUE(cleared());
    }
}

TEST_F(ChartCommandsTest, SaveKeepsTheScalesOfAFivePositionDefinition) {
    auto w = StartOnCharts();
    TChartPlot* inside = w->ChartFrame()->Plots().front();
    QTest::mouseClick(inside, Qt::LeftButton, Qt::NoModifier, QPoint(20, inside->height() / 2));
    // With no axis chosen, the zoom changes both the left and the right scale, and Save stores
    // both.
    w->Actions().ChartCommand(QStringLiteral("YZoomOut"))->trigger();
    Run(20);
    const QCPRange left = inside->yAxis->range(), right = inside->yAxis2->range();
    w->Actions().ChartSave->trigger();
    Run(20);
    const QStringList saved = Stored().split(u',');
    ASSERT_EQ(saved.size(), 9) << Stored().toStdString();
    // The first five positions stay site.ini's: the dialog was never used.
    EXPECT_EQ(saved.mid(0, 5), (QStringList{"Temperature", "C", "Humidity", "%", "65"}));
    // Saved ends are written with three decimals, hence the 0.001 tolerance.
    EXPECT_NEAR(saved[5].toDouble(), left.lower, 0.001);
    EXPECT_NEAR(saved[6].toDouble(), left.upper, 0.001);
    EXPECT_NEAR(saved[7].toDouble(), right.lower, 0.001);
    EXPECT_NEAR(saved[8].toDouble(), right.upper, 0.001);
}

TEST_F(ChartCommandsTest, ADamagedOverrideOpensTheGroupWithItsDefaultsANamedMessageAndRestoreReachable) {
    {
        TIniFile user(farm + QStringLiteral("qkuser.ini"));
        user.WriteString(QStringLiteral("Temperatures"), QStringLiteral("Inside"),
                         QStringLiteral("Temperature,C,Humidity,%,65,,sixty"));
    }
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    w->resize(1200, 860);
    w->PageControl1()->setCurrentWidget(w->AirspaceTab(1));
    Run(50);
    QString message;
    // Registered before the double click because the message shows while the group is being
    // opened.
    WhenModal([&](QWidget* box) {
        if (auto* m = qobject_cast<QMessageBox*>(box)) message = m->text();
        box->close();
    });
    emit w->ReportGrid()->RowDoubleClicked(2);
    // A longer wait than elsewhere, as the message box is handled inside this opening.
    Run(200);
    EXPECT_EQ(message, QStringLiteral("Chart Temperatures/Inside in qkuser.ini: 'sixty' is not a number for the "
                                      "value-axis maximum; the chart shows its site.ini settings until Save Chart "
                                      "or Restore Chart replaces that line"));
    TChartFrm* frame = w->ChartFrame();
    ASSERT_NE(frame->ChartSet(), nullptr);
    ASSERT_EQ(frame->Plots().size(), 2u);
    EXPECT_EQ(frame->Plots().front()->yAxis->label(), QStringLiteral("Temperature  C"));
    // The damaged line is left as it was until Save or Restore replaces it.
    EXPECT_EQ(Stored(), QStringLiteral("Temperature,C,Humidity,%,65,,sixty"));
    // Restore Chart is reachable and removes the damaged line.
    ASSERT_TRUE(w->Actions().ChartRestore->isEnabled());
    w->Actions().ChartRestore->trigger();
    Run(50);
    EXPECT_FALSE(TIniFile(farm + QStringLiteral("qkuser.ini")).ValueExists(QStringLiteral("Temperatures"), QStringLiteral("Inside")));
    // After Restore the chart has no problems left to report.
    EXPECT_TRUE(frame->ChartSet()->Charts.front()->Problems.isEmpty());
}

TEST_F(ChartCommandsTest, CopyChartsSvgIsClippedToEachPlotAsItsPictureIs) {
    auto w = StartOnCharts();
    TChartPlot* inside = w->ChartFrame()->Plots().front();
    // Fixed ends that cut the inside temperature at the top and the bottom
    // of its plot, then shifted up and zoomed in.
    std::vector<double> temps;
    // Collects the inside temperature's logged points, skipping null entries, to find its median.
    for (double p : inside->Model().Series.front()->Points)
        if (!TChartSeries::IsNull(p)) temps.push_back(p);
    ASSERT_FALSE(temps.empty());
    std::sort(temps.begin(), temps.end());
    const double middle = temps[temps.size() / 2];
    // Ends only 0.5 either side of the median, so the line leaves the plot at both top and bottom.
    Edit(*w, [middle](TChartEditDlg& d) {
        d.edLeftMin->setText(QString::number(middle - 0.5));
        d.edLeftMax->setText(QString::number(middle + 0.5));
    });
    QTest::mouseClick(inside, Qt::LeftButton, Qt::NoModifier, QPoint(20, inside->height() / 2));
    for (const char* command : {"YUp", "YZoomIn"}) w->Actions().ChartCommand(QLatin1String(command))->trigger();
    Run(20);
    QGuiApplication::clipboard()->clear();
    w->Actions().ChartCommand(QStringLiteral("CopyChart"))->trigger();
    Run(20);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Converted to RGB32 so both images' pixels are read the same way.
    const QImage picture = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    const QString svg = QString::fromStdString(dir.file("copy.svg")), png = QString::fromStdString(dir.file("copy.png"));
    {
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data->data(QStringLiteral("image/svg+xml")));
    }
    QProcess rsvg;
    // Renders the SVG at the picture's own size on white, so pixel positions compare one to one.
    rsvg.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-w"), QString::number(picture.width()), QStringLiteral("-h"),
                                                QString::number(picture.height()), QStringLiteral("-b"), QStringLiteral("white"),
                                                svg, QStringLiteral("-o"), png});
    ASSERT_TRUE(rsvg.waitForFinished(20000) && rsvg.exitCode() == 0) << "rsvg-convert (librsvg2-bin) is needed";
    const QImage drawn(png);
    ASSERT_EQ(drawn.size(), picture.size());
    // Both images are kept in the screenshot folder for inspection when the test fails.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    picture.save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("copy-picture.png"));
    drawn.save(QStringLiteral(SCREENSHOT_DIR) + QStringLiteral("copy-svg.png"));
    // The inside temperature's red: wherever the SVG has it, the picture
    // has it too (give or take the renderers' smoothing).
    const auto red = [](const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        // Strong red with little green and blue counts as the inside temperature's line.
        return qRed(p) > 190 && qGreen(p) < 70 && qBlue(p) < 70;
    };
    int inSvg = 0, astray = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            if (!red(drawn, x, y)) continue;
            ++inSvg;
            bool near = false;
            // Searches a 7 by 7 window around each SVG red pixel for red in the picture.
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    near = picture.rect().contains(p) && red(picture, p.x(), p.y());
                }
            // A red SVG pixel with no red in the picture nearby is drawn where the clipped picture
            // shows nothing.
            astray += !near;
        }
    // At least 100 red pixels, so the comparison is not passed by an empty drawing; fewer than 20
    // astray allows for smoothing.
    EXPECT_GT(inSvg, 100);
    EXPECT_LT(astray, 20) << "of " << inSvg;
}
