// faldmark-cli report SITE AIRSPACE --print OUT.pdf [--batches]: the
// report printed as the window prints it, onto a PDF file.  Drawing text
// needs Qt's GUI side; faldmark-cli-draw starts it (on the offscreen
// platform unless another is asked for) for this command alone.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPrinter>

#include "airspace/airspace.h"
#include "cli/commands.h"
#include "commands/pdfprintout.h"
#include "commands/reportlayout.h"
#include "commands/reportprinter.h"
#include "commands/reporttext.h"
#include "platform/inireg.h"
#include "sites/site.h"

namespace faldmark::cli {

namespace {

// The column widths the window's grid gives the report: the stored ones, or
// where the user never sized the columns, the default widened to the
// column's texts (bold, as a selected column draws them).
std::vector<int> ScreenWidths(const TAirspace& airspace, const std::vector<QStringList>& rows) {
    const int columns = static_cast<int>(rows.front().size());
    const bool stored = airspace.Site().UserIni->ValueExists(airspace.Name, QStringLiteral("GridCols"));
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    const QFontMetrics heading(QGuiApplication::font()), cells(bold);
    std::vector<int> widths;
    for (int c = 0; c < columns; ++c) {
        int w = c < TAirspace::kMaxColumns ? airspace.ColWidths[static_cast<size_t>(c)] : 0;
        if (!stored && c + 1 < columns) {
            w = std::max(w, heading.horizontalAdvance(rows.front().value(c)) + 8);
            for (size_t r = 1; r < rows.size(); ++r) w = std::max(w, cells.horizontalAdvance(rows[r].value(c)) + 6);
        }
        widths.push_back(std::max(1, w));
    }
    return widths;
}

}  // namespace

int PrintReport(TAirspace& airspace, bool batches, const QString& path) {
    if (path.trimmed().isEmpty()) return Usage(QStringLiteral("report --print needs the name of the PDF file to print into"));
    const TReportGrid grid = airspace.BuildGrid(batches);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const TIniReg settings(QStringLiteral("Settings"), RegistryFile(), TIniReg::kReadOnly);
    printer.setPageOrientation(PrintOrientation(settings));
    ApplyPrintMargins(printer, settings);
    // A folder that is missing or read-only is said before anything is drawn.
    TPdfPrintout printout(printer);
    const std::vector<QStringList> rows = ShownRows(airspace, grid);
    const int pages = PrintReportGrid(printer, ReportPrintTitle(airspace), rows, ScreenWidths(airspace, rows));
    printout.Finish();
    PrintLine(QStringLiteral("%1 (%2 %3)").arg(path).arg(pages).arg(pages == 1 ? "page" : "pages"));
    return 0;
}

}  // namespace faldmark::cli
