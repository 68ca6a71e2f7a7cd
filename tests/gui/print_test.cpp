// Printing and exporting from the real window on the demo farm: Print Report
// onto a PDF file with the print dialog answered, the orientation from the
// settings and from Printer Setup, the report printer's paging, and the
// export dialog writing the ticked series or refusing a bad interval.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <filesystem>

#include "commands/reportprinter.h"
#include "guifixture.h"
#include "logmgr/logmgr.h"
#include "pdftext.h"
#include "platform/datetime.h"
#include "shell/dialogquestions.h"
#include "shell/mainactions.h"
#include "sites/site.h"

using namespace faldmark;

namespace {

// Prints and exports from a running window on a demo farm. Printer dialogs are answered by stubs
// placed in DialogQuestions.
class PrintTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Each test gets a fresh demo farm. The PDFs and the dialog picture are copied next to the
        // screenshots.
        farm = MakeDemoFarm();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void TearDown() override {
        // Puts back the real printer dialogs. Without this, a stub installed by one test would
        // answer the dialogs of the next one.
        DialogQuestions() = PlatformDialogs();
        GuiTest::TearDown();
    }
    // Starts the window and switches to the first house's tab. The Run calls let the deferred
    // start and the tab change settle before a test prints.
    std::unique_ptr<TForm1> StartOnHouse1() {
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        Run(50);
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
        Run(50);
        return w;
    }
    // The print dialog answered with OK, printing to a PDF file.
    std::string PrintToPdf(const std::string& name) {
        const std::string path = dir.file(name);
        // The path is captured by value, so the stub stays valid after this function returns.
        // Returning true stands for pressing OK. Every call increments printDialogs.
        DialogQuestions().ChoosePrinter = [path, this](QWidget*, QPrinter& printer) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(path));
            return true;
        };
        return path;
    }
    QString farm;
    int printDialogs = 0;
};

// Collapses each run of spaces to a single space: "a   b" becomes "a b". A single leading space is
// kept.
std::string Squeezed(std::string text) {
    // pdftotext lays words out with runs of blanks; one is enough to compare.
    std::string out;
    // A space is appended only when the last character kept is not already a space.
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

}  // namespace

TEST_F(PrintTest, PrintReportPrintsTheShownReportOnAPdfPageWithTitleAndFooter) {
    auto w = StartOnHouse1();
    QAction* print = w->Actions().PrintReport1;
    ASSERT_TRUE(print->isEnabled());
    const std::string pdf = PrintToPdf("house1.pdf");
    print->trigger();
    // The print dialog was asked exactly once for one print.
    EXPECT_EQ(printDialogs, 1);
    // Kept with the screenshots, to be looked at.
    QFile::remove(QStringLiteral(SCREENSHOT_DIR "report-house1.pdf"));
    QFile::copy(QString::fromStdString(pdf), QStringLiteral(SCREENSHOT_DIR "report-house1.pdf"));
    // One report fits on a single page.
    ASSERT_EQ(PdfPages(pdf), 1);
    const std::string text = Squeezed(PdfText(pdf));
    // Title, page footer, column headings and the first data row, all compared after runs of
    // blanks have been squeezed.
    EXPECT_NE(text.find("Demo1 / House 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Side: 1 of 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Birds Temp TempMin TempMax RH"), std::string::npos) << text;
    EXPECT_NE(text.find("1 20174 25.3 C 22.7 C 29.4 C 52 %"), std::string::npos) << text;
    // Landscape unless the settings say otherwise: A4 across.
    EXPECT_EQ(PdfPageSize(pdf).substr(0, 3), "842") << PdfPageSize(pdf);

    // A cancelled print dialog prints nothing.
    std::filesystem::remove(pdf);
    // Returning false stands for Cancel in the print dialog.
    DialogQuestions().ChoosePrinter = [](QWidget*, QPrinter&) { return false; };
    print->trigger();
    // The PDF was deleted beforehand, so its absence shows that nothing was printed.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintTest, PortraitFromTheSettingsAndThePrinterSetUpChosenHoldsForTheNextPrintout) {
    // The setting is written before Start, so the window reads it as it starts.
    Settings().WriteBool(QStringLiteral("PrintLandscape"), false);
    auto w = StartOnHouse1();
    const std::string portrait = PrintToPdf("portrait.pdf");
    w->Actions().PrintReport1->trigger();
    // 595, A4's short side in points, means portrait.
    EXPECT_EQ(PdfPageSize(portrait).substr(0, 3), "595") << PdfPageSize(portrait);

    int setUps = 0;
    DialogQuestions().SetUpPrinter = [&setUps](QWidget*, QPrinter& printer) {
        ++setUps;
        // Printer Setup turns the page to landscape on the printer the window keeps, and returns
        // true as if OK was pressed.
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    ASSERT_TRUE(w->Actions().PrinterSetup1->isEnabled());
    w->Actions().PrinterSetup1->trigger();
    // Printer Setup asked exactly once.
    EXPECT_EQ(setUps, 1);
    const std::string landscape = PrintToPdf("landscape.pdf");
    // The next printout follows the orientation chosen in setup rather than the setting.
    w->Actions().PrintReport1->trigger();
    // 842 points wide means landscape, despite the portrait setting.
    EXPECT_EQ(PdfPageSize(landscape).substr(0, 3), "842") << PdfPageSize(landscape);
}

TEST_F(PrintTest, AHundredRowGridOnSeventyThreeRowPagesPrintsTwoNumberedPages) {
    // A heading row and 99 data rows: 100 rows in all. The third column is empty on every row.
    std::vector<QStringList> rows{{QStringLiteral("Day"), QStringLiteral("Temp"), QString()}};
    // The temperature column ends in the row number's last digit: row 13 gives "23.5".
    for (int r = 1; r < 100; ++r) rows.push_back({QStringLiteral("Row%1").arg(r), QStringLiteral("2%1.5").arg(r % 10), QString()});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir.file("hundred.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    // 314 mm high: 73 lines a page.
    printer.setPageSize(QPageSize(QSizeF(210, 314.5), QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Zero margins, so that the page height alone sets how many lines fit.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // PrintReportGrid returns the number of pages it printed.
    EXPECT_EQ(PrintReportGrid(printer, QStringLiteral("Farm / House"), rows, {120, 60, 300}), 2);
    QFile::remove(QStringLiteral(SCREENSHOT_DIR "hundred-rows.pdf"));
    QFile::copy(QString::fromStdString(pdf), QStringLiteral(SCREENSHOT_DIR "hundred-rows.pdf"));
    ASSERT_EQ(PdfPages(pdf), 2);
    const std::string first = PdfText(pdf, 1), second = PdfText(pdf, 2);
    EXPECT_NE(first.find("Side: 1 of 2"), std::string::npos);
    EXPECT_NE(first.find("Row72"), std::string::npos);
    // Row73 is the first row that does not fit on page 1.
    EXPECT_EQ(first.find("Row73"), std::string::npos);
    EXPECT_NE(second.find("Side: 2 of 2"), std::string::npos);
    // The title is repeated on page 2.
    EXPECT_NE(second.find("Farm / House"), std::string::npos);
    EXPECT_NE(second.find("Row73"), std::string::npos);
    EXPECT_NE(second.find("Row99"), std::string::npos);
    // The heading row is not repeated on page 2.
    EXPECT_EQ(second.find("Day"), std::string::npos);  // the heading row on page 1 only
}

TEST_F(PrintTest, ExportDataWritesTheTickedSeriesAndRefusesAnIntervalThatIsNotWhole) {
    auto w = StartOnHouse1();
    QAction* exportData = w->Actions().FileExport1;
    ASSERT_TRUE(exportData->isEnabled());
    // The series names come from the site's log manager. At least three are needed to tick items 0
    // and 2.
    const TMyLogMgr& logMgr = *w->Site()->LogMgr;
    const QStringList names = logMgr.Names();
    ASSERT_GE(names.size(), 3);
    const QString out = QString::fromStdString(dir.path()) + QStringLiteral("out");

    QString fileShown, dirShown, refusal;
    QDate startShown, endShown;
    int listed = -1, listedAfterNone = -1;
    // Starts true, so the later check shows the site column really did open unticked.
    bool siteColumnTicked = true;
    WhenModal([&](QWidget* m) {
        // Runs when the export dialog opens modally. Everything in it happens before trigger()
        // returns.
        ASSERT_EQ(m->windowTitle(), QStringLiteral("Faldmark - Export Data"));
        auto* list = m->findChild<QListWidget*>(QStringLiteral("lbSeries"));
        auto* start = m->findChild<QDateEdit*>(QStringLiteral("dtpStart"));
        auto* end = m->findChild<QDateEdit*>(QStringLiteral("dtpEnd"));
        auto* interval = m->findChild<QLineEdit*>(QStringLiteral("edIntv"));
        auto* file = m->findChild<QLineEdit*>(QStringLiteral("edFile"));
        auto* folder = m->findChild<QLineEdit*>(QStringLiteral("edDir"));
        auto* siteColumn = m->findChild<QCheckBox*>(QStringLiteral("cbxSiteField"));
        auto* exportButton = m->findChild<QPushButton*>(QStringLiteral("buttExport"));
        // If any control is missing, the handler stops here, before anything is done to the
        // dialog.
        ASSERT_TRUE(list && start && end && interval && file && folder && siteColumn && exportButton);
        // Saves a picture of the dialog next to the screenshots.
        m->grab().save(QStringLiteral(SCREENSHOT_DIR "export-dialog.png"));
        // The defaults the dialog opened with, captured before anything is changed.
        listed = list->count();
        fileShown = file->text();
        dirShown = folder->text();
        startShown = start->date();
        endShown = end->date();
        siteColumnTicked = siteColumn->isChecked();

        folder->setText(out);
        file->setText(QStringLiteral("bad.csv"));
        start->setDate(QDate(2025, 3, 1));
        end->setDate(QDate(2025, 3, 2));
        // Not a whole number of seconds, so Export must refuse it and write no file.
        interval->setText(QStringLiteral("900.5"));
        // Catches the refusal message box and presses its OK button.
        WhenModal([&refusal](QWidget* box) {
            refusal = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        exportButton->click();

        // Nothing ticked: the date and time columns only.
        interval->setText(QStringLiteral("3600"));
        file->setText(QStringLiteral("none.csv"));
        // Select All followed by Select None leaves nothing ticked, while every series stays in
        // the list.
        m->findChild<QPushButton*>(QStringLiteral("buttSelectAll"))->click();
        m->findChild<QPushButton*>(QStringLiteral("buttSelectNone"))->click();
        // With nothing ticked, only the date and time columns are written.
        exportButton->click();
        listedAfterNone = list->count();

        // Two series ticked (out of list order) with the site column.
        list->item(2)->setCheckState(Qt::Checked);
        list->item(0)->setCheckState(Qt::Checked);
        siteColumn->setChecked(true);
        file->setText(QStringLiteral("two.csv"));
        exportButton->click();
        // Done closes the dialog, which ends trigger().
        m->findChild<QPushButton*>(QStringLiteral("buttDone"))->click();
    });
    exportData->trigger();

    EXPECT_EQ(listed, names.size());
    EXPECT_EQ(listedAfterNone, names.size());
    EXPECT_EQ(fileShown, QStringLiteral("Demo1.CSV"));
    EXPECT_EQ(dirShown, logDir + QStringLiteral("Export"));
    // The dates shown are the log's first and last times, rounded to whole days.
    EXPECT_EQ(startShown, ToQDate(std::round(logMgr.StartTime())));
    EXPECT_EQ(endShown, ToQDate(std::round(logMgr.EndTime())));
    // The site column starts unticked.
    EXPECT_FALSE(siteColumnTicked);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/bad.csv")));

    const auto lines = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // Splitting on '\n' gives an empty last element when the file ends with a line break.
        return QString::fromUtf8(f.readAll()).split(u'\n');
    };
    QStringList none = lines(out + QStringLiteral("/none.csv"));
    // 3600 s steps over 1 and 2 March: 24 + 24 = 48 rows, plus the header and the empty piece
    // after the last break, 50 in all.
    ASSERT_EQ(none.size(), 1 + 48 + 1);  // two days of hours, and the file ends with a line break
    EXPECT_EQ(none[0], QStringLiteral("DATE,TIME"));
    EXPECT_EQ(none[1], QStringLiteral("2025-03-01,00:00:00"));
    // The last row is the final hour of the end date, so the end date is included in full.
    EXPECT_EQ(none[48], QStringLiteral("2025-03-02,23:00:00"));
    EXPECT_EQ(none[49], QString());

    QStringList two = lines(out + QStringLiteral("/two.csv"));
    ASSERT_EQ(two.size(), 50);
    // The header lists the site column and then the ticked series in list order.
    EXPECT_EQ(two[0], QStringLiteral("DATE,TIME,SITE,") + logMgr.SeriesName(0) + u',' + logMgr.SeriesName(2));
    EXPECT_TRUE(two[1].startsWith(QStringLiteral("2025-03-01,00:00:00,Demo1,"))) << two[1].toStdString();
    // Five fields mean four commas: date, time, site and the two series.
    EXPECT_EQ(two[1].count(u','), 4);
}
