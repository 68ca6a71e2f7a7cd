// faldmark-cli report, eval, overview and batch on the generated demo farm.
// The figures are checked against what the generator itself made: its
// per-day record of the values it meant (temperatures before the sensor's
// resolution, water and feed actually taken, heater quarter hours, birds),
// never against the program's own arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "clirun.h"
#include "farms.h"
#include "pdftext.h"
#include "tempdir.h"
#include "util/commatext.h"
#include "util/datetime.h"
#include "util/textutil.h"

using namespace rillog;
using namespace rillog::farmgen;

namespace {

// The demo farm as farmgen demo --end 2025-04-01 writes it: 90 days from
// 2025-01-02, seed 1.
constexpr int kDays = 90;
// The most a meter reading grows in a quarter hour (22,000 birds at 40 days:
// 115 l of water, 62 kg of feed), which is what a wrap of a four-digit meter
// may cost the day's total.
constexpr double kWrapSlack = 120;

TDateTime Start() {
    TDateTime t = 0;
    EncodeDate(2025, 1, 2, t);
    return t;
}

const TDemoRecord& Record() {
    static TDemoRecord record = [] {
        TDemoRecord r;
        BuildDemoFarm(Start(), kDays, 1, &r);
        return r;
    }();
    return record;
}

const TDemoHouse& House(const std::string& code) {
    for (const TDemoHouse& h : Record().houses)
        if (h.code == code) return h;
    throw std::runtime_error("no house " + code);
}

std::string Demo(const TempDir& dir) {
    std::string farm = dir.path() + "Demo1";
    std::string cmd = std::string(FARMGEN_CLI) + " demo '" + farm + "' --end 2025-04-01 > /dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("farmgen failed");
    return farm;
}

// Lines of plain comma-separated fields (eval's "yyyy-mm-dd hh:mm,value,valid").
std::vector<std::vector<std::string>> Fields(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream l(line);
        for (std::string f; std::getline(l, f, ',');) fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

std::vector<std::vector<std::string>> Csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) rows.push_back(SplitCommaText(line));
    return rows;
}

// The number a cell begins with ("31.9C" gives 31.9); NaN for "N/A".
double Number(const std::string& cell) {
    size_t end = 0;
    while (end < cell.size() && (std::isdigit(static_cast<unsigned char>(cell[end])) || cell[end] == '.' ||
                                 cell[end] == '-' || cell[end] == 'E'))
        ++end;
    double v;
    return ParseNumber(cell.substr(0, end), v) ? v : NAN;
}

// Day numbers from the start of the data: the last day of data is day 89.
struct Period {
    int first, days;
};

// The daily record of a house over a period, reduced by `figure`, averaged.
template <typename F>
double Mean(const TDemoHouse& h, Period p, F figure) {
    double sum = 0;
    for (int d = p.first; d < p.first + p.days; ++d) sum += figure(h.days[static_cast<size_t>(d)], d);
    return sum / p.days;
}

// Four-digit meters wrap at 10000: the days of a period on which a meter
// (cumulative sum of a daily figure) passed a multiple of 10000.
template <typename F>
int Wraps(const TDemoHouse& h, Period p, F figure) {
    double total = 0;
    int wraps = 0;
    for (int d = 0; d < p.first + p.days; ++d) {
        const double before = total;
        total += figure(h.days[static_cast<size_t>(d)]);
        if (d >= p.first && std::floor(total / 10000) != std::floor(before / 10000)) ++wraps;
    }
    return wraps;
}

// The weighing the report's @LAST(#WEIGHT) shows for a day: that morning's,
// else the one before it (the CSV row holds until the next weighing), else
// what the column showed the day before (0 on the first day of the report).
std::vector<double> ShownWeights(const TDemoHouse& h, int firstDay) {
    std::vector<double> shown(kDays, 0);
    double carried = 0;
    for (int d = firstDay; d < kDays; ++d) {
        const double today = h.days[static_cast<size_t>(d)].weight;
        const double before = d > 0 ? h.days[static_cast<size_t>(d) - 1].weight : NAN;
        carried = !std::isnan(today) ? today : !std::isnan(before) ? before : carried;
        shown[static_cast<size_t>(d)] = carried;
    }
    return shown;
}

class DemoFarm : public ::testing::Test {
protected:
    DemoFarm() : farm(Demo(dir)) {}
    CliRun Run(const std::string& args) { return Cli(dir, args); }
    TempDir dir;
    std::string farm;
};

}  // namespace

TEST_F(DemoFarm, ReportFiguresFollowTheGeneratorsOwnCurves) {
    // By its registered name: the settings file lists the site folder.
    dir.Write("registry.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Demo1]\n\"Path\"=\"" +
                  dir.path() + "\"\n");
    CliRun r = Run("report Demo1 H3 --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 6u) << r.out;
    const std::vector<std::string> header{"", "Birds", "Temp", "TempMin", "TempMax", "RH", "Fan", "Heat", "Water",
                                          "WaterBird", "Feed", "FeedBird", "Weight", "Outside", ""};
    EXPECT_EQ(rows[0], header);

    // House 3's flock was placed on day 54 (its batch start): the views are
    // the last 1, 7, 14 and 30 days and the 36 days of the flock.
    const TDemoHouse& h = House("H3");
    ASSERT_EQ(Start() + std::floor((kDays - 1 - h.placement) / kDemoCycleDays) * kDemoCycleDays + h.placement,
              Start() + 54);
    const std::vector<std::pair<std::string, Period>> views{
        {"1", {89, 1}}, {"7", {83, 7}}, {"14", {76, 14}}, {"30", {60, 30}}, {"Current Flock", {54, 36}}};
    const std::vector<double> weights = ShownWeights(h, 54);
    std::map<std::string, size_t> col;
    for (size_t c = 0; c < header.size(); ++c) col[header[c]] = c;

    for (size_t v = 0; v < views.size(); ++v) {
        const auto& [caption, p] = views[v];
        const auto& row = rows[v + 1];
        SCOPED_TRACE(caption);
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[0], caption);
        auto cell = [&](const char* name) { return Number(row[col[name]]); };
        EXPECT_NEAR(cell("Birds"), Mean(h, p, [](const TDemoDay& d, int) { return d.birds; }), 0.51);
        // A thermistor reads to a tenth of a degree: 0.05 off at most, and
        // the cell shows one decimal.
        EXPECT_NEAR(cell("Temp"), Mean(h, p, [](const TDemoDay& d, int) { return d.temp; }), 0.101);
        EXPECT_NEAR(cell("TempMin"), Mean(h, p, [](const TDemoDay& d, int) { return d.tempMin; }), 0.101);
        EXPECT_NEAR(cell("TempMax"), Mean(h, p, [](const TDemoDay& d, int) { return d.tempMax; }), 0.101);
        EXPECT_NEAR(cell("Outside"), Mean(h, p, [](const TDemoDay& d, int) { return d.outside; }), 0.101);
        // Whole percent readings, no decimals shown.
        EXPECT_NEAR(cell("RH"), Mean(h, p, [](const TDemoDay& d, int) { return d.rh; }), 1.0);
        EXPECT_NEAR(cell("Heat"), Mean(h, p, [](const TDemoDay& d, int) { return d.heaterHours; }), 0.0501);
        EXPECT_NEAR(cell("Fan"), Mean(h, p, [](const TDemoDay& d, int) { return d.fanHours; }), 0.0501);
        EXPECT_NEAR(cell("Weight"), Mean(h, p, [&](const TDemoDay&, int d) { return weights[static_cast<size_t>(d)]; }),
                    0.51);
        // Meters read whole litres and kilograms; a wrap may cost one
        // quarter hour's increase.
        const double water = Mean(h, p, [](const TDemoDay& d, int) { return d.water; });
        const int waterWraps = Wraps(h, p, [](const TDemoDay& d) { return d.water; });
        EXPECT_NEAR(cell("Water"), water, 0.5 + (1.5 * p.days + kWrapSlack * waterWraps) / p.days);
        const double feed = Mean(h, p, [](const TDemoDay& d, int) { return d.feed; });
        const int feedWraps = Wraps(h, p, [](const TDemoDay& d) { return d.feed; });
        EXPECT_NEAR(cell("Feed"), feed, 0.5 + (1.5 * p.days + kWrapSlack * feedWraps) / p.days);
        if (caption == "Current Flock") {
            EXPECT_GT(waterWraps + feedWraps, 0) << "the meters wrapped during the flock";
        }
        // Per bird: litres and kilograms per bird per day, in ml and g.
        const double perBird = Mean(h, p, [](const TDemoDay& d, int) { return d.water * 1000 / d.birds; });
        EXPECT_NEAR(cell("WaterBird"), perBird, 0.5 + perBird * 0.02);
        // Units follow the figures directly, as the grid holds them.
        EXPECT_EQ(row[col["Temp"]].substr(row[col["Temp"]].size() - 1), "C");
        EXPECT_EQ(row[col["Water"]].back(), 'l');
    }

    // The farm is mid-flock: in every house the views are the last 1, 7, 14
    // and 30 days, each within the current flock (birds on every day), and
    // no cell reads N/A.
    for (const TDemoHouse& house : Record().houses) {
        SCOPED_TRACE(house.name);
        r = Run("report '" + farm + "' \"" + house.name + "\" --csv");
        ASSERT_EQ(r.status, 0) << r.err;
        rows = Csv(r.out);
        ASSERT_EQ(rows.size(), 6u);
        const std::vector<std::string> captions{"1", "7", "14", "30", "Current Flock"};
        for (size_t v = 1; v < rows.size(); ++v) {
            EXPECT_EQ(rows[v][0], captions[v - 1]);
            for (size_t c = 1; c + 1 < rows[v].size(); ++c)
                EXPECT_EQ(rows[v][c].find("N/A"), std::string::npos) << v << "," << header[c];
        }
        const double placed = std::floor((kDays - 1 - house.placement) / kDemoCycleDays) * kDemoCycleDays + house.placement;
        const double age = kDays - 1 - placed;
        EXPECT_GE(age, 30);
        EXPECT_LT(age, kDemoGrowDays);
        for (int d = kDays - 30; d < kDays; ++d) EXPECT_GT(house.days[static_cast<size_t>(d)].birds, 0) << d;
    }
}

TEST_F(DemoFarm, EvalGivesAHousesDailyWaterTemperatureAndHeaterRunTime) {
    // House 2, days 32 to 36, its first flock's 31st to 35th day: about
    // 5,800 litres a day, so the water meter wraps within the range.
    const TDemoHouse& h = House("H2");
    const Period p{32, 5};
    ASSERT_GT(Wraps(h, p, [](const TDemoDay& d) { return d.water; }), 0);

    CliRun water = Run("eval '" + farm + "' H2 '@TOTAL(^#WATER)' --from 2025-02-03 --days 5");
    CliRun temp = Run("eval '" + farm + "' H2 '@AVE(#TEMP)' --from 2025-02-03 --days 5");
    CliRun heat = Run("eval '" + farm + "' H2 '@RUNTIME(#HEAT)' --from 2025-02-03 --days 5");
    for (const CliRun* r : {&water, &temp, &heat}) {
        ASSERT_EQ(r->status, 0) << r->err;
        EXPECT_EQ(r->err, "");
    }
    auto w = Fields(water.out), t = Fields(temp.out), ht = Fields(heat.out);
    ASSERT_EQ(w.size(), 5u);
    ASSERT_EQ(t.size(), 5u);
    ASSERT_EQ(ht.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const TDemoDay& day = h.days[static_cast<size_t>(p.first + i)];
        const std::string date = FormatIsoDate(Start() + p.first + i);
        SCOPED_TRACE(date);
        EXPECT_EQ(w[i][0], date);
        EXPECT_EQ(w[i][2], "1");
        EXPECT_EQ(t[i][0], date);
        EXPECT_EQ(t[i][2], "1");
        const int wraps = Wraps(h, {p.first + i, 1}, [](const TDemoDay& d) { return d.water; });
        EXPECT_NEAR(Number(w[i][1]), day.water, 1.5 + kWrapSlack * wraps);
        EXPECT_NEAR(Number(t[i][1]), day.temp, 0.0501);
        EXPECT_NEAR(Number(ht[i][1]), day.heaterHours, 1e-4);
    }

    // Per 15-minute row, as a chart series: 96 rows a day, dated.
    CliRun rows = Run("eval '" + farm + "' H2 '#TEMP' --from 2025-02-03 --days 1 --rows");
    ASSERT_EQ(rows.status, 0) << rows.err;
    auto lines = Fields(rows.out);
    ASSERT_EQ(lines.size(), 96u);
    EXPECT_EQ(lines[0][0], "2025-02-03 00:00");
    EXPECT_EQ(lines[95][0], "2025-02-03 23:45");
    double mean = 0;
    for (const auto& l : lines) mean += Number(l[1]) / 96;
    EXPECT_NEAR(mean, h.days[32].temp, 0.0501);

    // An expression the language cannot use, and wrong use.
    CliRun bad = Run("eval '" + farm + "' H2 '@SUM(#NOSUCH)' --from 2025-02-03 --days 1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot be used"), std::string::npos) << bad.err;
    EXPECT_EQ(Run("eval '" + farm + "' H2 '@AVE(#TEMP)' --from 3.2.2025 --days 1").status, 2);
    EXPECT_EQ(Run("eval '" + farm + "' H9 '@AVE(#TEMP)' --from 2025-02-03 --days 1").status, 1);
}

TEST_F(DemoFarm, BatchesAreDefinedListedUpdatedSavedAsModelsAndDeleted) {
    // The demo farm comes with House 1's first flock (days 1 to 40).
    CliRun r = Run("batch list '" + farm + "' H1");
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[1][0], "2025-01-03");
    EXPECT_EQ(rows[1][1], "2025-02-11");
    EXPECT_EQ(rows[1][2], "H145660.bch");

    // House 4's first flock, days 6 to 45: computed by the program this time.
    r = Run("batch define '" + farm + "' H4 --from 2025-01-08 --to 2025-02-16");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = farm + "/batches/H445665.bch";
    EXPECT_EQ(r.out, file + "\n");
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0], "Date,Birds,Temp,TempMin,TempMax,RH,Fan,Heat,Water,WaterBird,Feed,FeedBird,Weight,Outside");
    const TDemoHouse& h = House("H4");
    for (int d = 0; d < 40; ++d) {
        auto fields = SplitCommaText(lines[static_cast<size_t>(d) + 1]);
        const TDemoDay& day = h.days[6 + static_cast<size_t>(d)];
        ASSERT_EQ(fields[0], FormatIsoDate(Start() + 6 + d));
        EXPECT_EQ(fields[1].substr(fields[1].find('.')), ".00");  // two decimals
        EXPECT_EQ(Number(fields[1]), day.birds);
        EXPECT_NEAR(Number(fields[2]), day.temp, 0.0501);
        EXPECT_NEAR(Number(fields[7]), day.heaterHours, 0.005);
    }
    r = Run("batch list '" + farm + "' H4");
    rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(rows[1][1], "2025-02-16");
    EXPECT_NEAR(Number(rows[1][4]), Mean(h, {6, 40}, [](const TDemoDay& d, int) { return d.temp; }), 0.101);

    // Outside the data: refused, nothing written.
    r = Run("batch define '" + farm + "' H4 --from 2024-12-20 --to 2025-01-10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Batch dates must be within batch parameters"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(farm + "/batches/H445646.bch"));

    // Updated: the file is computed again (a hand-edited value is mended).
    {
        std::string edited;
        for (size_t l = 0; l < lines.size(); ++l) edited += (l == 1 ? "2025-01-08,1.00,99.00" : lines[l]) + "\n";
        std::ofstream(file) << edited;
    }
    r = Run("batch update '" + farm + "' H4 2025-01-08");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream again(file);
    std::vector<std::string> updated;
    for (std::string line; std::getline(again, line);) updated.push_back(line);
    EXPECT_EQ(updated, lines);

    // Saved as a model, and that model read back by the report.
    r = Run("batch save-model '" + farm + "' H4 2025-01-08");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string model = farm + "/mdldata/H42025-01-08.mdl";
    EXPECT_EQ(r.out, model + "\n");
    std::ifstream m(model);
    std::string first;
    std::getline(m, first);
    EXPECT_EQ(first, "Date,Time,Temp,RH,Heat,Water,WaterBird,Feed,FeedBird,Weight");
    r = Run("report '" + farm + "' H3 --model H42025-01-08.mdl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" C ("), std::string::npos) << r.out;

    // Deleting asks: refused and No keep the file, Yes deletes it.
    r = Run("batch delete '" + farm + "' H4 2025-01-08");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Delete batch commencing"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Run("--no batch delete '" + farm + "' H4 2025-01-08").status, 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    r = Run("--yes batch delete '" + farm + "' H4 2025-01-08");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Csv(Run("batch list '" + farm + "' H4").out).size(), 1u);
    EXPECT_EQ(Run("batch update '" + farm + "' H4 2025-01-08").status, 1);
}

TEST_F(DemoFarm, ReportWithBatchesModelsAndTheOverview) {
    // House 1 shows its batch rows; --batches prints them whatever the setting.
    CliRun r = Run("report '" + farm + "' H1 --batches --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 7u) << r.out;
    EXPECT_EQ(rows[6][0], "2025-01-03");
    // "mean units", the head count has none: the birds of the first flock.
    EXPECT_EQ(rows[6][1].back(), ' ');
    EXPECT_NEAR(Number(rows[6][1]), Mean(House("H1"), {1, 40}, [](const TDemoDay& d, int) { return d.birds; }), 0.51);
    EXPECT_EQ(rows[5][0], "Current Flock");
    // In its 39th day: the views are four different periods.
    const std::vector<std::string> captions{"1", "7", "14", "30"};
    for (size_t v = 1; v <= 4; ++v) EXPECT_EQ(rows[v][0], captions[v - 1]) << v;

    // The breed targets: a model row after each view.
    r = Run("report '" + farm + "' H1 --model broiler-targets.mdl --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 11u) << r.out;
    EXPECT_EQ(rows[2][0], "1 model");
    EXPECT_EQ(rows[4][0], "7 model");
    // Target 33 - 0.3 x age: day 38 of the flock, and the mean of days 32 to 38.
    EXPECT_EQ(rows[2][2], "21.60");
    EXPECT_EQ(rows[4][2], "22.50");
    EXPECT_EQ(rows[4][1], "");  // the head count has no model
    EXPECT_EQ(Run("report '" + farm + "' H1 --model nosuch.mdl").status, 1);

    // The overview of the last 7 days: each house's 7-day report cells.
    r = Run("overview '" + farm + "' --period 7 --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{" ", "Birds", "Temp", "RH", "Heat", "Water", "WaterBird", "Feed",
                                                 "Weight"}));
    for (int house = 1; house <= 4; ++house) {
        auto report = Csv(Run("report '" + farm + "' H" + std::to_string(house) + " --csv").out);
        ASSERT_EQ(report.size(), 6u);
        EXPECT_EQ(rows[static_cast<size_t>(house)][0], "House " + std::to_string(house));
        EXPECT_EQ(rows[static_cast<size_t>(house)][2], report[2][2]) << house;  // Temp, 7 days
        EXPECT_EQ(rows[static_cast<size_t>(house)][5], report[2][8]) << house;  // Water
    }
    EXPECT_EQ(Run("overview '" + farm + "' --period 5").status, 2);
}

TEST_F(DemoFarm, ReportPrintsOntoAPdfFileAsTheWindowDoes) {
    const std::string pdf = dir.file("house1.pdf");
    CliRun r = Run("report '" + farm + "' H1 --batches --print '" + pdf + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, pdf + " (1 page)\n");
    ASSERT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(PdfPageSize(pdf).substr(0, 3), "842");  // A4 across unless the settings say otherwise
    const std::string text = PdfText(pdf);
    for (const char* expected : {"Demo1 / House 1", "Side: 1 of 1", "Current Flock", "2025-01-03", "TempMax", "29.4 C"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    // Portrait from the settings.
    dir.Write("registry.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\n"
              "\"PrintLandscape\"=dword:00000000\n");
    ASSERT_EQ(Run("report '" + farm + "' H1 --print '" + pdf + "'").status, 0);
    EXPECT_EQ(PdfPageSize(pdf).substr(0, 3), "595");
    EXPECT_EQ(Run("report '" + farm + "' H1 --print").status, 2);
}
