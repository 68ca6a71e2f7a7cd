// Speed of the expression language on synthetic house data:
//   report: 30 columns over 365 days, evaluated day by day (NumDays = 1),
//           target under 50 ms for the year;
//   chart:  10 series over 4,800 rows (50 days), row by row,
//           target under 10 ms.
// Both include the counter conversion of the load.  Heap allocations made
// while evaluating are counted, to show that rows cost none.
//
//   bench_expr [REPEATS]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "expr/evaluate.h"
#include "expr/parse.h"
#include "sites/data.h"
#include "util/textutil.h"

namespace {

// Counts every call of the replaced operator new. It is atomic so that increments from any thread
// add up correctly.
std::atomic<long> gAllocations{0};

}  // namespace

// Counting replacements of the global allocation functions.  GCC cannot see
// that free() here matches the malloc() of the replaced operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // The count rises before malloc is tried, so a request that then fails is still counted.
    ++gAllocations;
    // A zero-size request is given 1 byte, because operator new must return a non-null pointer
    // while malloc(0) may return null.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both delete forms call free, matching the malloc inside the replaced operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace faldmark;
using Clock = std::chrono::steady_clock;

// A house: series with type codes, one airspace property, no tables.
class BenchHouse : public TExprSite, public TExprAirspace {
public:
    // Names are stored exactly as given, but both lookups upper-case the requested name, so a name
    // added in lower case could never be found.
    void Add(const std::string& name, const std::string& type) {
        types_[name] = type;
        series_[name] = std::make_unique<TDataSeries>(name);
    }
    // Pointers come out in map order, that is alphabetical by name. The house keeps ownership, so
    // they are valid only while it lives.
    std::vector<TDataSeries*> All() {
        std::vector<TDataSeries*> all;
        for (auto& [name, s] : series_) all.push_back(s.get());
        return all;
    }
    // An unknown name yields nullopt rather than an empty code.
    std::optional<std::string> SeriesTypeCode(std::string_view name) const override {
        auto it = types_.find(rillog::UpperCase(name));
        if (it == types_.end()) return std::nullopt;
        return it->second;
    }
    // The house has no tables, so every table lookup fails.
    const TExprTable* FindTable(std::string_view) const override { return nullptr; }
    std::string Code() const override { return "H1"; }
    std::string Name() const override { return "House 1"; }
    // The house acts as its own site.
    const TExprSite& Site() const override { return *this; }
    TDataSeries* FindSeries(std::string_view name) override {
        auto it = series_.find(rillog::UpperCase(name));
        return it == series_.end() ? nullptr : it->second.get();
    }
    // Every property read returns "1200", whatever section and key are asked for.
    std::string ReadProperty(std::string_view, std::string_view) const override { return "1200"; }

private:
    std::map<std::string, std::string> types_;
    std::map<std::string, std::unique_ptr<TDataSeries>> series_;
};

// Pairs of series name and type code; the type code is what SeriesTypeCode reports for that name.
const char* kSeries[][2] = {
    {"WATER", "SN"}, {"FEED", "SN"}, {"BIN", "SN"},   {"TEMP1", "SN"}, {"TEMP2", "SN"}, {"TEMPOUT", "SN"},
    {"HUM", "SN"},   {"CO2", "SN"},  {"HEAT", "OV"},  {"FAN1", "OV"},  {"FAN2", "OV"},  {"STATUS", "A"},
};

// Thirty report columns, each reducing one day of rows to a single value.
const char* kReportColumns[] = {
    "@TOTAL(^WATER)",          "@TOTAL(^FEED)",        "@AVE(TEMP1)",         "@AVE(TEMP2)",
    "@MIN(TEMP1)",             "@MAX(TEMP1)",          "@AVE(TEMPOUT)",       "@MIN(TEMPOUT)",
    "@MAX(TEMPOUT)",           "@AVE(HUM)",            "@MAX(HUM)",           "@RUNTIME(HEAT)",
    "@RUNTIME(FAN1)",          "@RUNTIME(FAN2)",       "@AVE(@COMBINE(TEMP1,TEMP2))",
    "@AVE(@DIV(2,@SUM(TEMP1,TEMP2)))",                 "@TOTAL(@BITAND(STATUS,4,1))",
    "@LAST(CO2)",              "@AVE(CO2)",            "@MAX(CO2)",           "@DAILYMEAN(TEMP1)",
    "@DAILYTOT(^WATER)",       "@TOTAL(@NEGCHANGE(BIN))",                     "@AVE(@LINEAR(HUM,0.5,10))",
    "@TOTAL(@IF(@GT(TEMP1,25),1,0))",                  "@AVE(@MINUS(TEMP1,TEMPOUT))",
    "@DIV(~Pigs,@TOTAL(^WATER))",                      "@TOTAL(@AND(@GT(HEAT,0),@LT(TEMP1,18)))",
    "@MAX(@CHANGE(5,TEMP1))",  "@AVE(@POWER(HUM,2))",
};

// Ten chart expressions, each producing one value for every row.
const char* kChartSeries[] = {
    "TEMP1", "@COMBINE(TEMP1,TEMP2)", "@DIV(2,@SUM(TEMP1,TEMP2))", "^WATER", "@DAILYTOT(^WATER)",
    "@LINEAR(HUM,0,0,100,50)", "@BITAND(STATUS,4,1)", "@CHANGE(5,TEMP1)", "@IF(@GT(HEAT,0),TEMPOUT,0)",
    "@NEGCHANGE(BIN)",
};

// Raw rows of every series, kept aside so that each run starts from the
// logged readings (the counter conversion rewrites them in place).
struct RawData {
    std::map<std::string, std::vector<float>> values;
    std::map<std::string, std::vector<uint8_t>> flags;
};

// The seed is fixed, so each call with the same row count yields identical data and the printed
// checksum can be compared between runs.
RawData Generate(size_t rows) {
    RawData raw;
    unsigned seed = 4711;
    auto noise = [&] {
        // One linear congruential step. The bits from 16 up are reduced mod 1000, giving noise in
        // [0, 0.999].
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) % 1000) / 1000.0f;
    };
    for (auto& [name, type] : kSeries) {
        std::vector<float>& v = raw.values[name];
        std::vector<uint8_t>& f = raw.flags[name];
        v.resize(rows);
        f.resize(rows);
        double meter = 0;
        for (size_t r = 0; r < rows; ++r) {
            // Position within a 96-row day, from 0 up to 95/96.
            double dayPart = static_cast<double>(r % 96) / 96.0;
            std::string n = name;
            float x;
            if (n == "WATER" || n == "FEED") {
                // Meters rise 3 to 13 per row and wrap at 32768, so the counter conversion meets
                // rollovers; for example 32760 + 10 becomes 2.
                meter = std::fmod(meter + 3 + 10 * noise(), 32768.0);
                x = static_cast<float>(meter);
            } else if (n == "BIN") {
                // BIN falls 5 per row from 2000 to 5 over a 400-row cycle (r % 400 = 399 gives 5),
                // then jumps back up.
                x = 2000 - static_cast<float>(r % 400) * 5 + noise();
            } else if (n == "HUM" || n == "CO2") {
                x = 60 + 20 * noise();
            } else if (n == "HEAT" || n == "FAN1" || n == "FAN2") {
                // About 30% of rows are on, with values from 0 to 100; the rest are 0.
                x = noise() < 0.3f ? 100 * noise() : 0;
            } else if (n == "STATUS") {
                // Whole numbers from 0 to 15, so that bit tests such as @BITAND have bits to find.
                x = static_cast<float>(static_cast<int>(noise() * 16));
            } else {
                // Temperatures follow one sine cycle a day around 18, with amplitude 6 and up to 2
                // of noise.
                x = static_cast<float>(18 + 6 * std::sin(dayPart * 6.283) + 2 * noise());
            }
            v[r] = x;
            f[r] = noise() < 0.02f ? 0 : 1;  // a few rows without a logged value
        }
    }
    return raw;
}

// at() throws if a series has no raw data, so every series in the house must come from kSeries.
void Load(BenchHouse& house, const RawData& raw) {
    for (TDataSeries* s : house.All()) {
        const auto& v = raw.values.at(s->Name);
        const auto& f = raw.flags.at(s->Name);
        // The series is resized before SetRow writes each row in place.
        s->Resize(v.size());
        for (size_t r = 0; r < v.size(); ++r) s->SetRow(r, v[r], f[r]);
    }
}

// Min and Median assume ms is not empty, which repeats >= 1 ensures. With an even count Median
// takes the upper middle value: of 20 runs, s[10].
struct Timing {
    std::vector<double> ms;
    long allocations = 0;
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
    double Median() const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// Parses each definition and binds it to the house. Any definition that fails to parse ends the
// program, printing the parser's problem text.
std::vector<std::unique_ptr<TExpr>> ParseAll(TEvalState& state, BenchHouse& house, const char* const* defs,
                                             size_t n) {
    std::vector<std::unique_ptr<TExpr>> trees;
    for (size_t i = 0; i < n; ++i) {
        state.Parser().SetText(defs[i]);
        std::unique_ptr<TExpr> tree = state.Parser().ParseTerm();
        if (!tree) {
            std::fprintf(stderr, "unusable: %s (%s)\n", defs[i], state.Parser().Problem().c_str());
            std::exit(1);
        }
        tree->Bind(house);
        trees.push_back(std::move(tree));
    }
    return trees;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or zero argument makes atoi return 0, which max raises to one run.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    TEvalState state;
    BenchHouse house;
    for (auto& [name, type] : kSeries) house.Add(name, type);
    // The airspace and the parser owner are set before parsing, because ParseAll drives
    // state.Parser().
    state.CurrentAirspace = &house;
    state.Parser().SetOwner(&house);

    // Report: a year of quarter-hour rows, one value per column and day.
    const int32_t reportDays = 365;
    auto columns = ParseAll(state, house, kReportColumns, std::size(kReportColumns));
    std::vector<TExpr*> columnTrees;
    for (auto& t : columns) columnTrees.push_back(t.get());
    // Column-major layout: column c, day d sits at c * 365 + d. For example column 2, day 10 is
    // index 740.
    std::vector<float> daily(columns.size() * reportDays);
    std::vector<uint8_t> dailyValid(daily.size());
    std::vector<TDataSeries*> series = house.All();
    RawData year = Generate(static_cast<size_t>(reportDays) * 96);
    auto store = [&](int32_t day, size_t column, float value, bool valid) {
        daily[column * reportDays + day] = value;
        dailyValid[column * reportDays + day] = valid;
    };
    // The std::function is built here, outside the counted window, so any allocation its
    // construction makes is not charged to evaluation.
    std::function<void(int32_t, size_t, float, bool)> storeFn = store;
    Timing report;
    for (int run = 0; run < repeats; ++run) {
        // Loading happens before the count and the clock start, so copying the raw rows is neither
        // timed nor counted.
        Load(house, year);
        state.NumDays = reportDays;
        long before = gAllocations;
        auto t0 = Clock::now();
        // Prepare runs inside the timed window, so each run's figure includes it.
        for (TExpr* t : columnTrees) t->Prepare();
        EvalDaily(state, series, columnTrees, storeFn);
        auto t1 = Clock::now();
        // Only the last run's allocation count survives to be printed.
        report.allocations = gAllocations - before;
        report.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }

    // Chart: 50 days of rows, every row of every series.
    const int32_t chartDays = 50;
    const size_t chartRows = static_cast<size_t>(chartDays) * 96;
    auto chart = ParseAll(state, house, kChartSeries, std::size(kChartSeries));
    // Expression i owns rows i * 4800 up to i * 4800 + 4799; the subspans below hand each
    // expression its slice.
    std::vector<float> points(chart.size() * chartRows);
    std::vector<uint8_t> pointValid(points.size());
    RawData days50 = Generate(chartRows);
    Timing charting;
    for (int run = 0; run < repeats; ++run) {
        Load(house, days50);
        state.NumDays = chartDays;
        long before = gAllocations;
        auto t0 = Clock::now();
        for (auto& t : chart) t->Prepare();
        for (size_t i = 0; i < chart.size(); ++i)
            EvalRows(*chart[i], std::span<float>(points).subspan(i * chartRows, chartRows),
                     std::span<uint8_t>(pointValid).subspan(i * chartRows, chartRows));
        auto t1 = Clock::now();
        charting.allocations = gAllocations - before;
        charting.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }

    // Summing every result keeps the outputs in use and gives a checksum that can be compared
    // between builds.
    double check = 0;
    for (float v : daily) check += v;
    for (float v : points) check += v;
    std::printf("expression evaluation, %d runs each (checksum %.6g)\n", repeats, check);
    std::printf("  report: %zu columns x %d days (%d rows): min %.2f ms, median %.2f ms, "
                "%ld allocations per run; target < 50 ms\n",
                columns.size(), reportDays, reportDays * 96, report.Min(), report.Median(), report.allocations);
    std::printf("  chart:  %zu series x %zu rows: min %.2f ms, median %.2f ms, "
                "%ld allocations per run; target < 10 ms\n",
                chart.size(), chartRows, charting.Min(), charting.Median(), charting.allocations);
    // The verdict uses the medians. The exit status is 0 even when over target.
    bool ok = report.Median() < 50 && charting.Median() < 10;
    std::printf("  %s\n", ok ? "within targets" : "OVER TARGET");
    return 0;
}
