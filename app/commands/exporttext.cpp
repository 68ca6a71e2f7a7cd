#include "commands/exporttext.h"

#include "util/textutil.h"

namespace faldmark {

namespace {

int64_t DayKey(const rillog::DateParts& p) { return (int64_t{p.year} * 16 + p.month) * 32 + p.day; }
int64_t TimeKey(const rillog::DateParts& p) { return ((int64_t{p.hour} * 60 + p.minute) * 60 + p.second) * 1000 + p.msec; }

}  // namespace

TExportText::TExportText(const TFormatSettings& fs)
    : fs_(fs) {
    // Two instants that differ in every field of the time (and of the
    // am/pm mark), then in every field of the date and the day of the week:
    // a text that comes out the same for both does not show those fields.
    TDateTime a = 0, b = 0;
    rillog::EncodeDate(2001, 2, 3, a);
    rillog::EncodeDate(2012, 11, 28, b);
    const TDateTime early = rillog::EncodeTime(0, 0, 0, 0), late = rillog::EncodeTime(13, 59, 58, 999);
    dateByDay_ = DateToStr(a + early, fs) == DateToStr(a + late, fs);
    timeByTimeOfDay_ = TimeToStr(a + late, fs) == TimeToStr(b + late, fs);
}

void TExportText::AppendDate(std::string& line, TDateTime t) {
    if (!dateByDay_) {
        line += DateToStr(t, fs_).toStdString();
        return;
    }
    const int64_t day = DayKey(rillog::DecodeDateTime(t));
    if (day != day_) {
        date_ = DateToStr(t, fs_).toStdString();
        day_ = day;
    }
    line += date_;
}

void TExportText::AppendTime(std::string& line, TDateTime t) {
    if (!timeByTimeOfDay_) {
        line += TimeToStr(t, fs_).toStdString();
        return;
    }
    const int64_t key = TimeKey(rillog::DecodeDateTime(t));
    auto it = times_.find(key);
    if (it == times_.end()) it = times_.emplace(key, TimeToStr(t, fs_).toStdString()).first;
    line += it->second;
}

void TExportText::AppendNumber(std::string& line, double value) const {
    char buf[rillog::kGeneralMax];
    const size_t length = rillog::FormatGeneralTo(value, buf);
    line.append(buf, length);
}

}  // namespace faldmark
