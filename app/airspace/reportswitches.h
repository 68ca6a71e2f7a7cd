// The program-wide switches of the airspace reports.  The program sets them
// at start (GridFile from its command line); the airspaces read and change
// them.
#pragma once

#include <QStringList>

namespace faldmark {

struct TReportSwitches {
    // The report grid shows the historical batches (the "Show Batches"
    // button); follows the shown airspace's site.ini "ShowBatches".
    bool ShowBatches = false;
    // Every grid load writes the loaded rows to <site folder>/<airspace>.csv.
    bool GridFile = false;

    // The program's first argument (arguments as QCoreApplication gives
    // them, the program first) containing a lower-case "x" asks for the
    // grid file.
    static bool WantsGridFile(const QStringList& arguments);
};

TReportSwitches& ReportSwitches();

}  // namespace faldmark
