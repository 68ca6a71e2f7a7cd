// The program-wide state of expression evaluation: one object, owned by the
// program (the main window or the command line) and handed by reference to
// the parser, every expression tree, the airspaces and the charts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "util/datetime.h"

namespace faldmark {

class TExprAirspace;
class TParser;

class TEvalState {
public:
    TEvalState();
    ~TEvalState();
    TEvalState(const TEvalState&) = delete;
    TEvalState& operator=(const TEvalState&) = delete;

    // Days of the evaluation window: the days of the loaded range, and 1
    // while report columns are evaluated day by day.  The window is the last
    // NumDays x 96 rows of each series.
    int32_t NumDays = 0;
    // Rows of the loaded grid, and those of them that are not after the
    // site's last logged time.
    int32_t RowCount = 0;
    int32_t RowsWithData = 0;
    // Displayed date-time of each grid row.
    std::vector<rillog::TDateTime> RowTimes;
    // The airspace whose report or chart is being computed; properties are
    // read from its section.  Null while none is.
    TExprAirspace* CurrentAirspace = nullptr;
    // Added to logged times for display.
    rillog::TDateTime TimeOffset = 0;
    // The "ReportInterval" setting in seconds.
    int32_t ReportInterval = 900;

    // The one parser; its trees evaluate against this state.
    TParser& Parser() { return *parser_; }

private:
    std::unique_ptr<TParser> parser_;
};

}  // namespace faldmark
