// The demo farm's report set-up: the report columns a broiler farmer reads
// (temperatures, humidity, fan and heater run time, water and feed per day
// and per bird, the head count), the current flock of each house as its batch
// start, model (target) files and the batch file of a finished flock.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "farms.h"
#include "util/commatext.h"
#include "util/textutil.h"

namespace rillog::farmgen {

namespace {

// The columns in report order: name and definition.  The houses hold
// broilers, so the head count is "Birds" and the per-animal columns divide by
// it themselves.  (The report's own per-animal rule, water and feed figures
// only for days with animals, keys on a head count named for pigs; it is not
// needed here: every house is mid-flock, and a report's periods are cut to
// the flock.)
const char* const kSiteColumns[][2] = {
    {"Birds", "@LAST(#BIRDS)[0,,Birds in the house at the end of the day]"},
    {"Temp", "@AVE(#TEMP)[1,C,Mean house temperature,,,Temp]"},
    {"TempMin", "@MIN(#TEMP)[1,C,Lowest house temperature]"},
    {"TempMax", "@MAX(#TEMP)[1,C,Highest house temperature]"},
    {"RH", "@AVE(#RH)[0,%,Mean relative humidity,,,RH]"},
    {"Fan", "@RUNTIME(#FAN)[1,h,Fan run time in hours at full speed]"},
    {"Heat", "@RUNTIME(#HEAT)[1,h,Heater run time,,,Heat]"},
    {"Water", "@TOTAL(^#WATER)[0,l,Water per day,,,Water]"},
    {"WaterBird", "@DIV(@LAST(#BIRDS),@MULT(@TOTAL(^#WATER),1000))[0,ml,Water per bird per day,,,WaterBird]"},
    {"Feed", "@TOTAL(^#FEED)[0,kg,Feed per day,,,Feed]"},
    {"FeedBird", "@DIV(@LAST(#BIRDS),@MULT(@TOTAL(^#FEED),1000))[0,g,Feed per bird per day,,,FeedBird]"},
};
// Kept in the templates file: the site.ini of another farm can name them too.
const char* const kTemplateColumns[][2] = {
    {"Weight", "@LAST(#WEIGHT)[0,g,Bird weight at the morning weighing,,,Weight]"},
    {"Outside", "@AVE(OUT1TEMP)[1,C,Mean outside temperature]"},
};
const char kOverview[] = "Birds,Temp,RH,Heat,Water,WaterBird,Feed,Weight";

std::string Fixed(double v) { return std::isnan(v) ? std::string() : FormatFixed(v, 5, 2); }

// The placement of each flock, as a day from the start (may be negative).
double Placement(const TDemoHouse& h, int cycle) { return h.placement + cycle * kDemoCycleDays; }

// The last flock placed on or before the last day of data.
double CurrentPlacement(const TDemoHouse& h, int days) {
    return Placement(h, static_cast<int>(std::floor((days - 1 - h.placement) / kDemoCycleDays)));
}

// One line per day of a batch: the figures a report column gives that day.
std::vector<double> DayFigures(const TDemoDay& d) {
    const double perBird = d.birds > 0 ? 1000.0 / d.birds : 0;
    return {static_cast<double>(d.birds), d.temp, d.tempMin, d.tempMax, d.rh, d.fanHours, d.heaterHours,
            d.water, d.water * perBird, d.feed, d.feed * perBird, d.weight, d.outside};
}

// Breed targets by flock age, as a model file: model day 0 is the day of placement.
std::string TargetsModel(TDateTime firstDay) {
    std::string text = "Date,Time,TempLow,Temp,TempHigh,RHLow,RH,RHHigh,Water,WaterBird,Feed,FeedBird,Weight\n";
    for (int age = 0; age < 50; ++age) {
        const double temp = std::max(20.0, 33.0 - 0.3 * age);
        const double water = 15 + 9.0 * age, feed = 12 + 4.8 * age;  // ml and g per bird
        text += FormatIsoDate(firstDay + age) + ",00:00";
        for (double v : {temp - 1.5, temp, temp + 1.5, 50.0, 60.0, 75.0, water * 20, water, feed * 20, feed,
                         42 + 20.0 * age + 1.2 * age * age})
            text += "," + FormatFixed(v, 5, 2);
        text += "\n";
    }
    return text;
}

}  // namespace

void AddDemoReportColumns(TFarm& farm) {
    std::string cols;
    for (const auto& c : kSiteColumns) cols += std::string(cols.empty() ? "" : ",") + c[0];
    for (const auto& c : kTemplateColumns) cols += std::string(",") + c[0];
    farm.siteKeys = {"SetStart=00:00", "ReportCols=" + cols, std::string("Overview=") + kOverview};
    std::string ini = "[Report Columns]\n";
    for (const auto& c : kSiteColumns) ini += std::string(c[0]) + "=" + c[1] + "\n";
    // House 1 shows its historical flocks under the report.
    ini += "\n[House 1]\nShowBatches=1\n";
    farm.moreIni = ini;
}

bool WriteDemoReport(const TDemoRecord& record, const std::string& folder, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "cannot write " + what;
        return false;
    };
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::error_code ec;
    for (const char* sub : {"mdldata", "batches"}) std::filesystem::create_directories(dir + sub, ec);

    std::string templates = "[Report Columns]\n";
    for (const auto& c : kTemplateColumns) templates += std::string(c[0]) + "=" + c[1] + "\n";
    templates += "\n" + DemoChartSeries();
    if (!WriteText(dir + "qkt.dat", templates)) return fail(dir + "qkt.dat");

    std::string user;
    for (const TDemoHouse& h : record.houses)
        user += "[" + h.name + "]\nLiveBatchStart=" +
                std::to_string(static_cast<long long>(record.start + CurrentPlacement(h, record.days))) + "\n\n";
    if (!WriteText(dir + "qkuser.ini", user)) return fail(dir + "qkuser.ini");

    TDateTime targetsStart = 0;
    EncodeDate(2025, 1, 1, targetsStart);
    if (!WriteText(dir + "mdldata/broiler-targets.mdl", TargetsModel(targetsStart)))
        return fail(dir + "mdldata/broiler-targets.mdl");

    // The last flock of House 1 that left the house within the data.
    if (record.houses.empty()) return true;
    const TDemoHouse& h = record.houses.front();
    int cycle = static_cast<int>(std::floor((record.days - kDemoGrowDays - h.placement) / kDemoCycleDays));
    if (Placement(h, cycle) < 0) return true;  // no flock is both placed and gone within the data
    const int first = static_cast<int>(Placement(h, cycle)), last = first + static_cast<int>(kDemoGrowDays) - 1;

    std::vector<std::string> header{"Date"};
    for (const auto& c : kSiteColumns) header.push_back(c[0]);
    for (const auto& c : kTemplateColumns) header.push_back(c[0]);
    // The columns with a model name and that name, as the program saves a
    // batch as model data.
    std::vector<std::string> modelHeader{"Date", "Time", "Temp", "RH", "Heat", "Water", "WaterBird", "Feed",
                                         "FeedBird", "Weight"};
    const size_t modelFields[] = {1, 4, 6, 7, 8, 9, 10, 11};
    std::string batch = JoinCommaText(header) + "\n", model = JoinCommaText(modelHeader) + "\n";
    for (int d = first; d <= last; ++d) {
        const std::string date = FormatIsoDate(record.start + d);
        const std::vector<double> v = DayFigures(h.days[static_cast<size_t>(d)]);
        batch += date;
        for (double x : v) batch += "," + Fixed(x);
        batch += "\n";
        model += date + ",00:00";
        for (size_t k : modelFields) model += "," + Fixed(v[k]);
        model += "\n";
    }
    const long long startDay = static_cast<long long>(record.start) + first;
    const std::string batchPath = dir + "batches/" + h.code + std::to_string(startDay) + ".bch";
    if (!WriteText(batchPath, batch)) return fail(batchPath);
    const std::string modelPath = dir + "mdldata/" + h.code + FormatIsoDate(record.start + first) + ".mdl";
    if (!WriteText(modelPath, model)) return fail(modelPath);
    return true;
}

}  // namespace rillog::farmgen
