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
std::unique_ptr<TFarm> BuildDemoFarm(TDateTime start, int days, uint64_t seed);
TFileLayout DemoLayout(uint64_t seed);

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
