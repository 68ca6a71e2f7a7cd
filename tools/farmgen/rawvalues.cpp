/*
 * Converts engineering values back to raw sensor readings 0-1023 by looking them up in per-type
 * tables built from the forward conversion. Table caches each type's table, and RawFor, TypeRange
 * and RawRange all read their results from the readings that convert without a fault.
 */
#include "rawvalues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "sensortypes.h"

namespace rillog::farmgen {

namespace {

using namespace Wendal1;

// (converted value, reading) pairs of a type, sorted by value.
const std::vector<std::pair<int16_t, int16_t>>& Table(unsigned type) {
    // One table per type, filled on its first call and kept for the rest of the run.
    static std::array<std::vector<std::pair<int16_t, int16_t>>, kNumSensorTypes> tables;
    // A type past the table count uses the stNone table instead of indexing out of range.
    unsigned t = type < kNumSensorTypes ? type : unsigned{stNone};
    auto& table = tables[t];
    if (table.empty()) {
        for (int raw = 0; raw <= 1023; ++raw) {
            int16_t v = SensorType(t).convert(static_cast<int16_t>(raw));
            if (v != kFault) table.emplace_back(v, static_cast<int16_t>(raw));
        }
        // The stable sort keeps readings in ascending order among equal values, so lower_bound
        // finds the lowest reading for a value.
        std::stable_sort(table.begin(), table.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return table;
}

bool Unranged(unsigned type) { return type >= kNumSensorTypes || type == stNone || type == stNcTrip; }

}  // namespace

int16_t RawFor(unsigned type, double value) {
    if (Unranged(type)) return static_cast<int16_t>(std::lround(std::clamp(value, -32766.0, 32767.0)));
    const auto& table = Table(type);
    if (table.empty()) return 0;
    double scaled = value * std::pow(10.0, SensorType(type).decimals);
    auto it = std::lower_bound(table.begin(), table.end(), scaled,
                               [](const auto& e, double v) { return e.first < v; });
    // A value above the type's highest gives the reading of that highest value.
    if (it == table.end()) return table.back().second;
    // Takes the lower neighbour only when it is strictly closer; with 1 decimal, 21.55 scales to
    // 215.5 and lies between 215 and 216, and the tie goes to 216.
    if (it != table.begin() && scaled - std::prev(it)->first < it->first - scaled) --it;
    return it->second;
}

void TypeRange(unsigned type, double& low, double& high) {
    if (Unranged(type)) {
        low = 0;
        high = 1000;
        return;
    }
    const auto& table = Table(type);
    double unit = std::pow(10.0, -SensorType(type).decimals);
    low = table.empty() ? 0 : table.front().first * unit;
    high = table.empty() ? 0 : table.back().first * unit;
}

void RawRange(unsigned type, int16_t& low, int16_t& high) {
    low = 1023;
    high = 0;
    for (int raw = 0; raw <= 1023; ++raw) {
        if (SensorType(type).convert(static_cast<int16_t>(raw)) == kFault) continue;
        low = std::min<int16_t>(low, static_cast<int16_t>(raw));
        high = std::max<int16_t>(high, static_cast<int16_t>(raw));
    }
    // When every reading faults, low is still 1023 and high 0, so both become 0.
    if (low > high) low = high = 0;
}

}  // namespace rillog::farmgen
