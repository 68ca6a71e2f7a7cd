// The texts of the data export's lines, made for many rows: the row's date
// and time as the program's formats write them (DateToStr, TimeToStr), each
// formatted once per day and once per time of day, and numbers in the
// general format written straight into the line.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/datetime.h"

namespace faldmark {

class TExportText {
public:
    explicit TExportText(const TFormatSettings& fs);

    void AppendDate(std::string& line, TDateTime t);
    void AppendTime(std::string& line, TDateTime t);
    // FloatToStr of the value, always with '.': the locale's ',' would split
    // the comma-separated field.
    void AppendNumber(std::string& line, double value) const;

private:
    const TFormatSettings& fs_;
    // Whether the short date text depends on the day alone and the long time
    // text on the time of day alone (formats may mix the two).
    bool dateByDay_ = false, timeByTimeOfDay_ = false;
    int64_t day_ = -1;
    std::string date_;
    std::unordered_map<int64_t, std::string> times_;
};

}  // namespace faldmark
