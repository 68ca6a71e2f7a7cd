// Printing on the platform's printer (or a PDF file): the report grid as
// paged text, and the print settings every printout of the program takes.
#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;

namespace faldmark {

class TIniReg;

// PrintLandscape (landscape unless set false).
QPageLayout::Orientation PrintOrientation(const TIniReg& settings);
// The print margins LeftMargin, TopMargin, RightMargin and BottomMargin
// (inches as text, "0" when not set) onto the printer.
void ApplyPrintMargins(QPrinter& printer, const TIniReg& settings);

// Prints the grid's rows (the heading row first; each row's last cell is
// the on-screen filler and is not printed) in columns of the grid's screen
// widths (pixels, the filler's last) under the title, paged as laid out by
// LayOutReportPrint on the printer's printable area.  Returns the number of
// pages; throws Error when the printer cannot be started.
int PrintReportGrid(QPrinter& printer, const QString& title, const std::vector<QStringList>& rows,
                    const std::vector<int>& screenWidths);

}  // namespace faldmark
