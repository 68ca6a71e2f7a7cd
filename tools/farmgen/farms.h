// The farms the generator knows: the demo farm and generic sites of any size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farm.h"

namespace rillog::farmgen {

// The demo farm "Demo1" (SiteID and ProcID 1dmo): two units with two broiler
// houses each, logged every minute.  Outside temperature with daily swings
// and changing weather; inside temperature held near a setpoint that falls
// as the birds grow, by heaters switching and fans following the
// temperature; humidity; water and feed meters that count up and wrap; the
// bird count as an airspace message; houses emptied and refilled between
// flocks; daily weighings in CSV files.
//
// With a record, the generator also keeps, per house and day, the figures a
// farmer reads from its own curves (the values it meant, before any sensor
// resolution): the report files of the demo farm are written from them, and
// tests check the program's figures against them.
struct TDemoDay {  // one house, from 00:00 to 24:00
    // Over the day's 96 quarter-hour instants (00:00 ... 23:45):
    double temp = 0, tempMin = 0, tempMax = 0;  // inside temperature, C
    double rh = 0;                              // relative humidity, %
    double fanHours = 0;     // fan output (whole %) x 15 minutes, in hours at full speed
    double heaterHours = 0;  // quarter hours with the heater on, in hours
    double outside = 0;      // outside temperature, C
    // Taken during the day.
    double water = 0;  // litres
    double feed = 0;   // kg
    int birds = 0;     // in the house at 23:45
    double weight = 0; // the 07:00 weighing in g; NaN when the house was not weighed
};

struct TDemoHouse {
    std::string code;       // "H1"
    std::string name;       // "House 1"
    double placement = 0;   // day of the first placement (may be before the start)
    std::vector<TDemoDay> days;
};

struct TDemoRecord {
    TDateTime start = 0;
    int days = 0;
    std::vector<TDemoHouse> houses;
};

// A flock stays kGrowDays in the house; placements follow every kCycleDays.
inline constexpr double kDemoGrowDays = 40;
inline constexpr double kDemoCycleDays = 50;
// The demo farm's days unless told otherwise: House 1's first flock and most
// of its second.
inline constexpr int kDemoDays = 90;

std::unique_ptr<TFarm> BuildDemoFarm(TDateTime start, int days, uint64_t seed, TDemoRecord* record = nullptr);
TFileLayout DemoLayout(uint64_t seed);

// The demo farm's report set-up beside the files WriteFarm wrote: report and
// overview columns in site.ini and qkt.dat, the current flock of each house
// as its batch start (qkuser.ini), model (target) files and the batch file
// of the last finished flock of House 1.  False when a file cannot be written.
void AddDemoReportColumns(TFarm& farm);  // the site.ini part, before WriteFarm
bool WriteDemoReport(const TDemoRecord& record, const std::string& folder, std::string* error = nullptr);
// The demo farm's charts: the chart groups of every house in site.ini and a
// CSV table of the wind direction (before WriteFarm), and the series
// definitions of the templates file.
void AddDemoCharts(TFarm& farm);
std::string DemoChartSeries();

struct TGenericParams {
    std::string procId = "gen1";
    int units = 1;
    int airspaces = 1;  // per unit
    int rooms = -1;     // rooms per unit, the rest creep areas; -1: all rooms
    int sensors = 4;    // per unit, at most 8
    std::vector<unsigned> sensorTypes = {2};  // cycled over the sensors
    int outputs = 2;    // variable outputs per unit
    int onOff = 1;      // on/off outputs per unit; outputs + onOff at most 8
    int messages = 2;   // airspace messages per airspace, at most 127
    int notLogged = 0;  // further sensors per unit that are not logged
    TDateTime start = 0;
    int days = 7;
    uint16_t interval = 60;
    uint64_t seed = 1;
    bool csv = false;  // a CSV table of one value per airspace per day
};

// Empty with a message when the parameters describe no possible site.
std::string CheckParams(const TGenericParams& p);
std::unique_ptr<TFarm> BuildGenericFarm(const TGenericParams& p);

}  // namespace rillog::farmgen
