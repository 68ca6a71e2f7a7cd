/*
 * Builds a synthetic farm from TGenericParams: units with sensors, outputs and airspace message
 * devices, then one raw-value column per logged device filled sample by sample, plus an optional
 * daily CSV table. BuildGenericFarm returns null unless CheckParams accepts the parameters.
 * Devices are added and sorted, and only then numbered into channels, so a channel's index follows
 * the sorted device order. One TRandom seeded from the parameters drives the curve phases, the
 * sample noise and the CSV values in that order, so a seed reproduces the same farm only while
 * that call order stays the same.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "farms.h"
#include "random.h"
#include "rawvalues.h"

namespace rillog::farmgen {

namespace {

using namespace Wendal1;

// Joins prefix, number and suffix, adding y and z only when they are not negative: Id("U", 3, "A",
// 2, "M", 5) gives "U3A2M5" and Id("U", 1, "S", 2) gives "U1S2".
std::string Id(const char* a, int x, const char* b = "", int y = -1, const char* c = "", int z = -1) {
    std::string s = a + std::to_string(x) + b;
    if (y >= 0) s += std::to_string(y);
    s += c;
    if (z >= 0) s += std::to_string(z);
    return s;
}

// How one channel's raw values move.
struct TCurve {
    // The kind picks the branch of the sample loop that writes this channel's values.
    enum Kind { kSensor, kTrip, kVariable, kOnOff, kSetpoint, kCounter, kCount } kind;
    int16_t low = 0, high = 0;  // sensors: the readings without fault
    // Random offset in radians, from 0 to kTwoPi, so that channels do not all peak at the same
    // time of day.
    double phase = 0;
    // Column in the farm's raw table; it counts the logged devices before this one in sorted
    // order.
    int channel = -1;
    // Value carried from sample to sample by the setpoint, counter and count curves; counts start
    // at 20000.
    double state = 0;
    // Current state of an on/off output, kept between samples so that its switching has
    // hysteresis.
    bool on = false;
};

}  // namespace

// Returns an empty string for valid parameters, or else the first problem found. A negative rooms
// value passes and later means as many rooms as airspaces.
std::string CheckParams(const TGenericParams& p) {
    if (p.units < 1 || p.units > 30) return "units must be 1 to 30";
    if (p.airspaces < 0 || p.airspaces > 15) return "airspaces must be 0 to 15 per unit";
    if (p.rooms > p.airspaces) return "rooms cannot exceed airspaces";
    // Logged and unlogged sensors share the 8 places per unit, so 6 sensors with 4 not logged make
    // 10 and are refused.
    if (p.sensors < 0 || p.notLogged < 0 || p.sensors + p.notLogged > 8) return "at most 8 sensors per unit";
    if (p.outputs < 0 || p.onOff < 0 || p.outputs + p.onOff > 8) return "at most 8 outputs per unit";
    if (p.messages < 0 || p.messages > 127) return "messages must be 0 to 127 per airspace";
    if (p.messages > 0 && p.airspaces == 0) return "airspace messages need airspaces";
    if (p.days < 1) return "days must be at least 1";
    if (p.interval < 1) return "the log interval must be at least 1 second";
    if (p.sensorTypes.empty()) return "no sensor types";
    for (unsigned t : p.sensorTypes)
        if (t >= kNumSensorTypes) return "unknown sensor type " + std::to_string(t);
    if (p.procId.empty()) return "no ProcID";
    return "";
}

std::unique_ptr<TFarm> BuildGenericFarm(const TGenericParams& p) {
    if (!CheckParams(p).empty()) return nullptr;
    auto farm = std::make_unique<TFarm>();
    farm->procId = p.procId;
    farm->siteId = p.procId;
    TSite& site = *farm->site;
    site.SetTexts(p.procId, "Generated site");

    for (int u = 1; u <= p.units; ++u) {
        int rooms = p.rooms < 0 ? p.airspaces : p.rooms;
        site.Units().AddUnit(new TUnit(static_cast<uint8_t>(u), static_cast<uint8_t>(p.airspaces),
                                       static_cast<uint8_t>(rooms), "GENERIC", 1, 0));
        // Channels below p.sensors are logged and named with "S", the rest with "X" and not
        // logged; unit 2, channel 3 gets address 19 from u * 8 + c.
        for (int c = 0; c < p.sensors + p.notLogged; ++c) {
            auto* s = new TSensor;
            bool logged = c < p.sensors;
            s->SetName(Id("U", u, logged ? "S" : "X", c + 1));
            s->SetAddress(static_cast<uint16_t>(u * 8 + c));
            // Types are used in turn: with two types and five sensors, the order is first, second,
            // first, second, first. A stNcTrip type makes a trip device instead of a typed sensor.
            unsigned type = p.sensorTypes[static_cast<size_t>(c) % p.sensorTypes.size()];
            if (type == stNcTrip)
                s->SetKind(kLdtTrip);
            else
                s->SetType(static_cast<uint8_t>(type));
            s->SetLogged(logged ? 1 : 0);
            site.AddDevice(s);
        }
        for (int c = 0; c < p.outputs + p.onOff; ++c) {
            auto* o = new TOutput;
            o->SetName(Id("U", u, "O", c + 1));
            o->SetAddress(static_cast<uint16_t>(u * 8 + c));
            o->SetKind(c < p.outputs ? kLdtOutput : kLdtOnOff);
            o->SetLogged(1);
            site.AddDevice(o);
        }
        for (int a = 1; a <= p.airspaces; ++a) {
            // For unit 1, airspace 2 this gives "Unit 1 house 2(U1A2)".
            farm->airspaces.push_back(Id("Unit ", u, " house ", a, "(U", u) + Id("A", a, ")"));
            for (int m = 1; m <= p.messages; ++m) {
                auto* s = new TAsm;
                s->SetName(Id("U", u, "A", a, "M", m));
                s->SetAddress(TAsm::MakeAddress(static_cast<unsigned>(u), static_cast<unsigned>(a),
                                                static_cast<unsigned>(m)));
                // Message numbers cycle in threes: m % 3 == 1 gets exponent -1 and units 'C', 2
                // gets 'L' and 0 gets a blank. The curve loop picks setpoint, counter and count by
                // the same rule.
                s->SetRecExponent(m % 3 == 1 ? -1 : 0);
                s->SetRecUnits(m % 3 == 1 ? 'C' : m % 3 == 2 ? 'L' : ' ');
                s->SetLogged(1);
                site.AddDevice(s);
            }
        }
    }
    // Must come before the channel numbering below, which hands out channels in device index
    // order.
    site.SortDevices();

    const size_t perDay = static_cast<size_t>(86400 / p.interval);
    // One sample more than the days hold: 60 days at 60 s gives 86401 samples, and the last one
    // falls on the midnight after the last day.
    farm->SetUpChannels(p.start, p.interval, static_cast<size_t>(p.days) * 86400 / p.interval + 1);

    TRandom rnd(p.seed);
    std::vector<TCurve> curves;
    for (int32_t i = 0, c = 0; i < site.NumSeries(); ++i) {
        const TDev& dev = site.Device(i);
        // Unlogged devices get no curve, and c counts only logged ones.
        if (dev.Logged() != 1) continue;
        TCurve curve{};
        curve.channel = c++;
        curve.phase = rnd.Uniform(0, kTwoPi);
        switch (dev.LDT()) {
            case kLdtSensor:
                curve.kind = TCurve::kSensor;
                RawRange(dev.Type(), curve.low, curve.high);
                break;
            case kLdtTrip: curve.kind = TCurve::kTrip; break;
            case kLdtOutput: curve.kind = TCurve::kVariable; break;
            case kLdtOnOff: curve.kind = TCurve::kOnOff; break;
            // Any other device kind is taken to be an airspace message.
            default: {
                unsigned m = static_cast<const TAsm&>(dev).Message();
                curve.kind = m % 3 == 1 ? TCurve::kSetpoint : m % 3 == 2 ? TCurve::kCounter : TCurve::kCount;
                curve.state = curve.kind == TCurve::kCount ? 20000 : 0;
            }
        }
        curves.push_back(curve);
    }

    for (size_t i = 0; i < farm->samples; ++i) {
        // day counts days since the start, with a fraction; frac is the time of day from 0 to 1,
        // and newDay is true on each day's first sample (perDay is 1440 at 60 s).
        const double day = static_cast<double>(i) / static_cast<double>(perDay);
        const double frac = day - std::floor(day);
        const bool newDay = i % perDay == 0;
        for (TCurve& c : curves) {
            const double wave = std::sin(kTwoPi * frac + c.phase);
            int16_t& raw = farm->Raw(i, static_cast<size_t>(c.channel));
            switch (c.kind) {
                case TCurve::kSensor: {
                    // Centre of the range, swinging by 12% of its width times the daily wave plus
                    // 0.4 of a 5.3-day wave; for low 0 and high 1000 it stays within 332 to 668
                    // before noise. In 15% of samples one unit is added or taken away, then the
                    // value is clamped.
                    double mid = (c.low + c.high) / 2.0, amp = (c.high - c.low) * 0.12;
                    double v = mid + amp * (wave + 0.4 * std::sin(kTwoPi * day / 5.3 + c.phase));
                    if (rnd.Uniform() < 0.15) v += rnd.Uniform() < 0.5 ? -1 : 1;
                    raw = static_cast<int16_t>(std::clamp<long>(std::lround(v), c.low, c.high));
                    break;
                }
                // Gives 1 only in the short stretch near each daily peak where the wave exceeds
                // 0.995.
                case TCurve::kTrip: raw = wave > 0.995 ? 1 : 0; break;
                // 50 plus 60 times the wave, clamped, so the value sits at 100 while the wave
                // exceeds 5/6 and at 0 below -5/6.
                case TCurve::kVariable: raw = static_cast<int16_t>(std::clamp(std::lround(50 + 60 * wave), 0L, 100L)); break;
                case TCurve::kOnOff:
                    // Switches on below -0.3 and off above -0.1, keeps its state in between, and
                    // is written as 2 when on.
                    if (wave < -0.3) c.on = true;
                    if (wave > -0.1) c.on = false;
                    raw = c.on ? 2 : 0;
                    break;
                case TCurve::kSetpoint:
                    // Set once a day and held: day 0 gives 330, day 10 gives 300, and the pattern
                    // repeats every 40 days.
                    if (newDay) c.state = 330 - 3 * std::fmod(day, 40);
                    raw = static_cast<int16_t>(c.state);
                    break;
                case TCurve::kCounter:
                    // Grows by 1.4 to 3.4 per sample between 04:00 and 22:00; the raw value wraps
                    // at 10000.
                    if (frac > 4 / 24.0 && frac < 22 / 24.0) c.state += 2.4 + wave;
                    raw = static_cast<int16_t>(std::fmod(c.state, 10000));
                    break;
                case TCurve::kCount:
                    // From the second day on, each day's first sample lowers the count by the
                    // floor of Uniform(0, 30); the raw value stops at 0.
                    if (newDay && i > 0) c.state -= std::floor(rnd.Uniform(0, 30));
                    raw = static_cast<int16_t>(std::max(0.0, c.state));
                    break;
            }
        }
    }

    // One column per unit and airspace, such as "U1A2W", and one row per day at 7/24 of a day
    // after that day's start, holding 42 + 55 d rounded with up to 20 either way, so day 10 lies
    // near 592.
    if (p.csv && p.airspaces > 0) {
        TCsvTable t;
        t.folder = "csvdata";
        t.prefix = "daily-";
        for (int u = 1; u <= p.units; ++u)
            for (int a = 1; a <= p.airspaces; ++a) t.names.push_back(Id("U", u, "A", a, "W"));
        for (int d = 0; d < p.days; ++d) {
            t.times.push_back(p.start + d + 7 / 24.0);
            std::vector<double> row;
            for (size_t k = 0; k < t.names.size(); ++k) row.push_back(std::round(42 + 55.0 * d + rnd.Uniform(-20, 20)));
            t.values.push_back(row);
        }
        farm->csv.push_back(std::move(t));
    }
    return farm;
}

}  // namespace rillog::farmgen
