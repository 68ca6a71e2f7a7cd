/*
 * Reads the grid-file switch from the command-line arguments and keeps the program's single shared
 * switch set.
 */
#include "airspace/reportswitches.h"

namespace faldmark {

bool TReportSwitches::WantsGridFile(const QStringList& arguments) {
    return arguments.size() > 1 && arguments[1].contains(u'x');
}

TReportSwitches& ReportSwitches() {
    static TReportSwitches switches;
    return switches;
}

}  // namespace faldmark
