// The site the log benchmarks generate: four units, one airspace, 60 series
// (8 sensors of four types, outputs, on/off outputs and messages per unit)
// logged every 60 s.
#pragma once

#include "farms.h"

inline rillog::farmgen::TGenericParams BenchSiteParams(int days, rillog::TDateTime start) {
    using namespace rillog;
    farmgen::TGenericParams p;
    p.procId = "bench";
    p.units = 4;
    p.airspaces = 1;
    p.sensors = 8;
    p.sensorTypes = {Wendal1::stTs4C, Wendal1::stRhs5V, Wendal1::stPt1K, Wendal1::stSdpl};
    p.outputs = 2;
    p.onOff = 2;
    p.messages = 3;
    p.days = days;
    p.interval = 60;
    p.start = start;
    return p;
}
