// The File and Airspace menu commands that put a site's data on paper or
// into a file: Print Report, Printer Setup and Export Data.  The layout of
// the printout and the export file come from the core (commands/).
#include <QPrinter>

#include "airspace/airspace.h"
#include "commands/exportdlg.h"
#include "commands/pdfprintout.h"
#include "commands/reportlayout.h"
#include "commands/reportprinter.h"
#include "commands/reporttext.h"
#include "platform/error.h"
#include "platform/inireg.h"
#include "shell/dialogquestions.h"
#include "shell/main.h"
#include "shell/reportgrid.h"
#include "sites/site.h"

namespace faldmark {

QPrinter& TForm1::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageOrientation(programSettings_.PrintLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    return *printer_;
}

void TForm1::PrintReport1Click() {
    TAirspace* airspace = CurrentAirspace();
    if (!airspace || grid_->Airspace() != airspace) return;
    QPrinter& printer = Printer();
    ApplyPrintMargins(printer, *settings_);
    if (!DialogQuestions().ChoosePrinter(this, printer)) return;
    // The columns as wide as the user sees them, the filler last.
    std::vector<int> widths;
    for (int c = 0; c < grid_->columnCount(); ++c) widths.push_back(grid_->columnWidth(c));
    try {
        // Printed to a file: the old file is replaced only by a whole one.
        TPdfPrintout printout(printer);
        PrintReportGrid(printer, ReportPrintTitle(*airspace), ShownRows(*airspace, airspace->Grid), widths);
        printout.Finish();
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    }
}

void TForm1::PrinterSetup1Click() { DialogQuestions().SetUpPrinter(this, Printer()); }

void TForm1::FileExport1Click() {
    if (!site_ || !site_->LogMgr) return;
    TFrmExport dialog(*site_->LogMgr, site_->Folder, this);
    dialog.exec();
}

}  // namespace faldmark
