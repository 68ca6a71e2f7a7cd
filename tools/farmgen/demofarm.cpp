/*
 * Builds a simulated broiler farm of two units with two houses each: it registers sensors, outputs
 * and message values on the site, then steps through the days one minute at a time, writing raw
 * readings into the farm's channels. For each house the loop carries the flock's cycle, bird
 * count, inside temperature with heater and fan control, humidity, wrapping water and feed meters,
 * and a weighing at 07:00. Random draws come from two generators seeded from `seed`. When a
 * TDemoRecord is passed, it is filled from the same values with per-day figures: quarter-hour
 * means, minimums and maximums, run hours, consumption and weights.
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

constexpr double kGrowDays = kDemoGrowDays;    // a flock's days in the house
constexpr double kCycleDays = kDemoCycleDays;  // placement to placement, cleaning included
constexpr int kMeterWrap = 10000;   // four-digit meters

// The address is unit × 8 + channel, so unit 2, channel 3 gives 19. A trip sensor gets a device
// kind instead of a type, and `logged` defaults to 1; only the spare input passes 0.
void AddSensor(TSite& site, unsigned unit, unsigned channel, const std::string& name, uint8_t type, uint8_t logged = 1) {
    auto* s = new TSensor;
    s->SetName(name);
    s->SetAddress(static_cast<uint16_t>(unit * 8 + channel));
    if (type == stNcTrip)
        s->SetKind(kLdtTrip);
    else
        s->SetType(type);
    s->SetLogged(logged);
    site.AddDevice(s);
}

// Heaters use the on/off kind, while fans use the proportional output kind, whose raw value is
// written later as a percentage.
void AddOutput(TSite& site, unsigned unit, unsigned channel, const std::string& name, bool onOff) {
    auto* o = new TOutput;
    o->SetName(name);
    o->SetAddress(static_cast<uint16_t>(unit * 8 + channel));
    o->SetKind(onOff ? kLdtOnOff : kLdtOutput);
    o->SetLogged(1);
    site.AddDevice(o);
}

// The address is built from unit, airspace and message number. The setpoint uses exponent -1, and
// its raw value is written in tenths.
void AddMessage(TSite& site, unsigned unit, unsigned airspace, unsigned message, const std::string& name, int exponent,
                char units) {
    auto* a = new TAsm;
    a->SetName(name);
    a->SetAddress(TAsm::MakeAddress(unit, airspace, message));
    a->SetRecExponent(exponent);
    a->SetRecUnits(units);
    a->SetLogged(1);
    site.AddDevice(a);
}

// Slowly changing weather: a few waves of several days.
struct TWeather {
    // Three sine waves with amplitudes 0.8 to 2.0, periods of 2 to 9 days and random phases; their
    // sum always stays within ±6.
    double amp[3], period[3], phase[3];
    explicit TWeather(TRandom& rnd) {
        for (int i = 0; i < 3; ++i) {
            amp[i] = rnd.Uniform(0.8, 2.0);
            period[i] = rnd.Uniform(2.0, 9.0);
            phase[i] = rnd.Uniform(0, kTwoPi);
        }
    }
    double At(double day) const {
        double v = 0;
        for (int i = 0; i < 3; ++i) v += amp[i] * std::sin(kTwoPi * day / period[i] + phase[i]);
        return v;
    }
};

struct THouse {
    int number;
    unsigned unit, airspace;
    double placement;  // day of the first placement (may be before the start)
    int birdsPlaced;
    // state
    double inside = 20;
    bool heater = false;
    int birds = 0;
    double water = 0, feed = 0;
    // Starting at the lowest int means the first cycle seen, even a negative one, always counts as
    // a new flock.
    int lastCycle = std::numeric_limits<int>::min();
    // channels
    int temp, rh, fan, heat, setpoint, waterCh, feedCh, birdsCh;
};

std::string Name(const char* prefix, int n, const char* suffix) { return prefix + std::to_string(n) + suffix; }

}  // namespace

TFileLayout DemoLayout(uint64_t seed) {
    TFileLayout layout;
    layout.spanHours = 24;
    layout.overlapHours = 3;
    layout.jitterMinutes = 20;  // downloads run a little after midnight
    layout.secondStampSkew = 37;
    layout.seed = seed;
    return layout;
}

// The farm is built before the loop: devices are registered, channels are set up and looked up by
// name, and only then are samples simulated.
std::unique_ptr<TFarm> BuildDemoFarm(TDateTime start, int days, uint64_t seed, TDemoRecord* record) {
    auto farm = std::make_unique<TFarm>();
    farm->procId = "1dmo";
    farm->siteId = "1dmo";
    TSite& site = *farm->site;
    site.SetTexts("Demo1", "Faldmark demo farm");

    std::vector<THouse> houses;
    // The houses were filled a few days apart, one flock after the other
    // (placement to placement kCycleDays): over the default 90 days every
    // house has had a whole flock, and its present one is 33 to 38 days old
    // on the last day, so a report's 7, 14 and 30-day rows and the current
    // flock are four different periods.
    const double placements[4] = {1, 2, 4, 6};
    const int placed[4] = {21000, 19500, 22000, 20500};
    for (unsigned u = 1; u <= 2; ++u) {
        site.Units().AddUnit(new TUnit(static_cast<uint8_t>(u), 2, 2, "BROILER", 3, 12));
        // Unit u holds houses 2u−1 and 2u, so unit 1 has houses 1 and 2 and unit 2 has houses 3
        // and 4; within a unit they are airspaces 1 and 2.
        int ha = static_cast<int>(2 * u - 1), hb = ha + 1;
        AddSensor(site, u, 0, Name("H", ha, "TEMP"), stTs4C);
        AddSensor(site, u, 1, Name("H", ha, "RH"), stRhs5V);
        AddSensor(site, u, 2, Name("H", hb, "TEMP"), stTs4C);
        AddSensor(site, u, 3, Name("H", hb, "RH"), stRhs5V);
        AddSensor(site, u, 4, Name("OUT", static_cast<int>(u), "TEMP"), stTs4C);
        AddSensor(site, u, 5, Name("ALARM", static_cast<int>(u), ""), stNcTrip);
        AddSensor(site, u, 7, Name("SPARE", static_cast<int>(u), ""), stNone, 0);
        AddOutput(site, u, 0, Name("H", ha, "FAN"), false);
        AddOutput(site, u, 1, Name("H", ha, "HEAT"), true);
        AddOutput(site, u, 2, Name("H", hb, "FAN"), false);
        AddOutput(site, u, 3, Name("H", hb, "HEAT"), true);
        for (int h : {ha, hb}) {
            unsigned a = static_cast<unsigned>(h - ha + 1);
            AddMessage(site, u, a, 1, Name("H", h, "SETPT"), -1, 'C');
            AddMessage(site, u, a, 2, Name("H", h, "WATER"), 0, 'L');
            AddMessage(site, u, a, 3, Name("H", h, "FEED"), 0, 'K');
            AddMessage(site, u, a, 4, Name("H", h, "BIRDS"), 0, ' ');
            THouse house{};
            house.number = h;
            house.unit = u;
            house.airspace = a;
            house.placement = placements[h - 1];
            house.birdsPlaced = placed[h - 1];
            houses.push_back(house);
            farm->airspaces.push_back("House " + std::to_string(h) + "(H" + std::to_string(h) + ")");
        }
    }
    site.SortDevices();

    const size_t perDay = 1440;
    // One sample a minute for days × 1440 minutes, plus one: for 90 days that is 129601 samples.
    // The final sample falls on day `days`, which the record checks of recordDay < days leave out.
    farm->SetUpChannels(start, 60, static_cast<size_t>(days) * perDay + 1);
    if (record) {
        record->start = start;
        record->days = days;
        record->houses.clear();
        for (const THouse& h : houses) {
            TDemoHouse house;
            house.code = Name("H", h.number, "");
            house.name = Name("House ", h.number, "");
            house.placement = h.placement;
            house.days.assign(static_cast<size_t>(days), TDemoDay{});
            for (TDemoDay& d : house.days) {
                // Minimum and maximum start far outside any reading, so the first quarter-hour
                // replaces them, and the weight stays NaN unless a weighing happens.
                d.tempMin = 1e9;
                d.tempMax = -1e9;
                d.weight = std::numeric_limits<double>::quiet_NaN();
            }
            record->houses.push_back(std::move(house));
        }
    }
    for (THouse& h : houses) {
        h.temp = farm->ChannelOf(Name("H", h.number, "TEMP"));
        h.rh = farm->ChannelOf(Name("H", h.number, "RH"));
        h.fan = farm->ChannelOf(Name("H", h.number, "FAN"));
        h.heat = farm->ChannelOf(Name("H", h.number, "HEAT"));
        h.setpoint = farm->ChannelOf(Name("H", h.number, "SETPT"));
        h.waterCh = farm->ChannelOf(Name("H", h.number, "WATER"));
        h.feedCh = farm->ChannelOf(Name("H", h.number, "FEED"));
        h.birdsCh = farm->ChannelOf(Name("H", h.number, "BIRDS"));
    }
    const int outside[2] = {farm->ChannelOf("OUT1TEMP"), farm->ChannelOf("OUT2TEMP")};
    const int alarm[2] = {farm->ChannelOf("ALARM1"), farm->ChannelOf("ALARM2")};

    TRandom rnd(seed);
    TWeather weather(rnd);
    // Sensor noise has its own generator, so adding or removing noise draws does not shift the
    // sequence behind weather, mortality and weights.
    TRandom noise(seed * 7919 + 13);
    TCsvTable weights;
    weights.folder = "csvdata";
    weights.prefix = "weights-";
    for (const THouse& h : houses) weights.names.push_back(Name("H", h.number, "WEIGHT"));

    // One humidity reading counter per house and day, at flat index house × days + day; it is
    // empty without a record.
    std::vector<int> rhReadings(record ? houses.size() * static_cast<size_t>(days) : 0, 0);
    for (size_t i = 0; i < farm->samples; ++i) {
        const double day = static_cast<double>(i) / perDay;
        const double hour = static_cast<double>(i % perDay) / 60.0;
        // The sine peaks when hour − 9 is 6, that is at 15:00.
        const double daily = std::sin(kTwoPi * (hour - 9) / 24);  // warmest mid-afternoon
        // A base of 3 degrees rising 0.12 a day, a ±5 daily swing and the weather waves.
        const double out = 3.0 + 0.12 * day + 5.0 * daily + weather.At(day);
        // Light from 04:00 to 22:00 gives 18 hours, the 18 × 60 minutes over which daily
        // consumption is spread below.
        const bool light = hour >= 4 && hour < 22;
        bool alarmOn[2] = {false, false};
        std::vector<double> weighing;

        // The record's day of this sample, and whether it is one of the
        // day's quarter-hour instants.
        const size_t recordDay = i / perDay;
        // Every 15th minute gives 96 instants a day, hence the divisions by 96.
        const bool quarter = record && recordDay < static_cast<size_t>(days) && i % 15 == 0;
        for (size_t hi = 0; hi < houses.size(); ++hi) {
            THouse& h = houses[hi];
            const double waterBefore = h.water, feedBefore = h.feed;
            double since = day - h.placement;
            // The day's position in the repeating cycle. With placement 2, day 2 + kCycleDays + 3
            // gives cycle 1 and age 3. Before the first placement, `since` is negative, so the
            // cycle is −1 and age is since + kCycleDays.
            int cycle = static_cast<int>(std::floor(since / kCycleDays));
            double age = since - cycle * kCycleDays;
            bool present = age < kGrowDays;
            // A flock arrives when the cycle index changes while the house is occupied; between
            // flocks the count is zero.
            if (present && cycle != h.lastCycle) {  // a new flock arrives
                h.lastCycle = cycle;
                h.birds = h.birdsPlaced;
            }
            if (!present) h.birds = 0;
            // The daily round at 08:00 takes out the dead birds.
            if (present && i % perDay == 8 * 60 && age >= 1) {
                // Losses of 0.25 % a day in the first week and 0.07 % after that, scaled by a
                // random 0.4 to 1.6. For example, 21000 birds at age 3 lose 52.5 birds times that
                // factor, rounded.
                double rate = age < 7 ? 0.0025 : 0.0007;
                h.birds -= static_cast<int>(std::lround(h.birds * rate * rnd.Uniform(0.4, 1.6)));
            }
            // With birds present, 33 degrees falling 0.3 a day down to 20, which is reached at age
            // 43.3. In an empty house the setpoint is 10, except during the last day before the
            // next placement, when the house is preheated to 32.
            double setpoint = present ? std::max(20.0, 33.0 - 0.3 * age) : (age > kCycleDays - 1 ? 32.0 : 10.0);

            // Heat from the birds and the heater, lost through walls and fans.
            double minVent = present ? 8 + 0.6 * age : 0;
            // 35 % more output per degree above setpoint + 0.5, clamped between the minimum
            // ventilation and 100. At age 10 the minimum is 14, so being one degree over the
            // setpoint gives 14 + 17.5 = 31.5.
            double fan = present ? std::clamp(minVent + 35 * (h.inside - setpoint - 0.5), minVent, 100.0) : 0;
            // Hysteresis: the heater switches on below setpoint − 0.4 and off above setpoint +
            // 0.1, and between those it keeps its state.
            if (h.inside < setpoint - 0.4) h.heater = true;
            if (h.inside > setpoint + 0.1) h.heater = false;
            double birdsHeat = present ? h.birds / 20000.0 * 0.011 * std::max(age, 1.0) : 0;
            double sun = 0.04 * std::max(0.0, std::sin(kTwoPi * (hour - 6) / 24));
            // One minute's change: gains from birds, heater and sun, and a loss toward the outside
            // temperature that grows with fan output.
            h.inside += birdsHeat + (h.heater ? 0.6 : 0) + sun - (0.004 + 0.06 * fan / 100) * (h.inside - out);
            // The unit's alarm is on for this minute if any of its occupied houses is more than 4
            // degrees over the setpoint.
            if (present && h.inside > setpoint + 4) alarmOn[h.unit - 1] = true;

            double rh = 42 + (present ? 0.3 * age + 22 * (1 - fan / 100) : 5) - 1.2 * (h.inside - setpoint) +
                        4 * std::sin(kTwoPi * (hour - 3) / 24) + 0.8 * noise.Normal();
            rh = std::clamp(rh, 25.0, 97.0);

            if (present && light) {
                // Daily water per bird is 0.015 + 0.009 × age, spread over the lit minutes; at age
                // 20 that is 0.195 a day.
                h.water += h.birds * (0.015 + 0.009 * age) / (18 * 60);
                h.feed += h.birds * (0.012 + 0.0048 * age) / (18 * 60);
            }
            // The meters wrap at 10000, so the values written always fit into int16.
            double meterWater = std::fmod(h.water, kMeterWrap), meterFeed = std::fmod(h.feed, kMeterWrap);

            // The same noisy value goes into the channel and into the record, so the record
            // matches what the data shows.
            const double measured = h.inside + 0.05 * noise.Normal();
            farm->Raw(i, h.temp) = RawFor(stTs4C, measured);
            // The humidity sensor of house 3 fails for three hours on day 20.
            bool rhBroken = h.number == 3 && day >= 20 + 10 / 24.0 && day < 20 + 13 / 24.0;
            // Raw 0 stands for the broken sensor.
            farm->Raw(i, h.rh) = rhBroken ? int16_t{0} : RawFor(stRhs5V, rh);
            farm->Raw(i, h.fan) = static_cast<int16_t>(std::lround(fan));
            farm->Raw(i, h.heat) = h.heater ? 2 : 0;  // 2 x 50 %
            // The setpoint is written in tenths, so 27.5 becomes 275.
            farm->Raw(i, h.setpoint) = static_cast<int16_t>(std::lround(setpoint * 10));
            farm->Raw(i, h.waterCh) = static_cast<int16_t>(meterWater);
            farm->Raw(i, h.feedCh) = static_cast<int16_t>(meterFeed);
            farm->Raw(i, h.birdsCh) = static_cast<int16_t>(h.birds);

            double weighed = std::numeric_limits<double>::quiet_NaN();
            // At 07:00 every house gets a slot, NaN when empty, so each row keeps one value per
            // name, in house order.
            if (i % perDay == 7 * 60) {
                // 42 + 20a + 1.2a² at age a, within ±2 %; at age 35 that is 2212.
                if (present && age >= 1) weighed = std::round((42 + 20 * age + 1.2 * age * age) * rnd.Uniform(0.98, 1.02));
                weighing.push_back(weighed);
            }

            if (record && recordDay < static_cast<size_t>(days)) {
                TDemoDay& d = record->houses[hi].days[recordDay];
                // Consumption of this minute belongs to its day.
                d.water += h.water - waterBefore;
                d.feed += h.feed - feedBefore;
                if (i % perDay == 7 * 60) d.weight = weighed;
                if (quarter) {
                    d.temp += measured / 96;
                    d.tempMin = std::min(d.tempMin, measured);
                    d.tempMax = std::max(d.tempMax, measured);
                    if (!rhBroken) {  // a broken sensor gives no reading
                        d.rh += rh;
                        ++rhReadings[hi * static_cast<size_t>(days) + recordDay];
                    }
                    // Fan percentage times a quarter hour: 40 % adds 0.1 hours.
                    d.fanHours += std::lround(fan) * 0.25 / 100;
                    d.heaterHours += h.heater ? 0.25 : 0;
                    // The bird count of the day's last quarter hour, 23:45.
                    if (i % perDay == perDay - 15) d.birds = h.birds;
                }
            }
        }
        for (int u = 0; u < 2; ++u) {
            const double measured = out + 0.05 * noise.Normal();
            farm->Raw(i, outside[u]) = RawFor(stTs4C, measured);
            // Only the first unit's outside reading goes into every house's daily outside mean.
            if (quarter && u == 0)  // OUT1TEMP
                for (TDemoHouse& house : record->houses) house.days[recordDay].outside += measured / 96;
            // A test alarm from 10:00 to 10:05 on every day whose number modulo 7 is 2.
            bool test = static_cast<int>(day) % 7 == 2 && hour >= 10 && hour < 10 + 5 / 60.0;
            farm->Raw(i, alarm[u]) = alarmOn[u] || test ? 1 : 0;
        }
        // Only the 07:00 minute fills `weighing`, so the table gets one row a day.
        if (!weighing.empty()) {
            weights.times.push_back(start + day);
            weights.values.push_back(weighing);
        }
    }
    farm->csv.push_back(std::move(weights));
    // Turns each house-day's humidity sum into a mean over the readings actually taken, or NaN
    // when none were.
    if (record)
        for (size_t hi = 0; hi < houses.size(); ++hi)
            for (size_t d = 0; d < static_cast<size_t>(days); ++d) {
                const int n = rhReadings[hi * static_cast<size_t>(days) + d];
                TDemoDay& day = record->houses[hi].days[d];
                day.rh = n > 0 ? day.rh / n : std::numeric_limits<double>::quiet_NaN();
            }
    return farm;
}

}  // namespace rillog::farmgen
