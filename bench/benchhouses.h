// The farm of houses the report, chart and web benchmarks generate: each
// house its own controller logging 11 channels every 60 s from 2024-01-01
// (4 sensors, 2 variable and 1 on/off output, 4 airspace messages), one log
// file a day overlapping the next by two hours, as daily downloads leave them.
#pragma once

#include <string>

#include "farms.h"
#include "util/datetime.h"

// Airspace messages per house: M1 and M4 setpoints, M2 a water meter, M3 the
// head count.  Sensors and outputs belong to the unit (U1S1, U1O1 ...).
inline constexpr const char kHouseReportColumns[] =
    "[Report Columns]\n"
    "Set=@AVE(#M1)[1,C]\n"
    "SetLow=@MIN(#M1)[1,C]\n"
    "SetHigh=@MAX(#M4)[1,C]\n"
    "Water=@TOTAL(^#M2)[0,l]\n"
    "Pigs=@LAST(#M3)[0]\n"
    "Heads=@AVE(#M3)[0]\n"
    "WaterPig=@DIV(@LAST(#M3),@TOTAL(^#M2))[3,l]\n"
    "Warm=@RUNTIME(@GT(#M1,30))[1,h]\n"
    "Out=@AVE(U1S1)[1,C]\n"
    "Fan=@RUNTIME(U1O1)[1,h]\n";
inline constexpr const char kHouseReportColumnsKey[] = "ReportCols=Set,SetLow,SetHigh,Water,Pigs,Heads,WaterPig,Warm,Out,Fan";

inline rillog::farmgen::TGenericParams HouseFarmParams(int houses, int days) {
    rillog::farmgen::TGenericParams p;
    p.procId = "bench";
    p.units = houses;
    p.airspaces = 1;
    p.sensors = 4;
    p.sensorTypes = {rillog::Wendal1::stTs4C, rillog::Wendal1::stRhs5V};
    p.outputs = 2;
    p.onOff = 1;
    p.messages = 4;
    p.days = days;
    p.interval = 60;
    rillog::EncodeDate(2024, 1, 1, p.start);
    return p;
}

// Writes the farm into folder; false unless every day's file was written.
inline bool WriteHouseFarm(const rillog::farmgen::TFarm& farm, const std::string& folder, int days) {
    rillog::farmgen::TFileLayout layout;
    layout.spanHours = 24;
    layout.overlapHours = 2;
    return rillog::farmgen::WriteFarm(farm, folder, layout) == days;
}
