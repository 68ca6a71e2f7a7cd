// The demo farm's charts: the chart groups every house shows (site.ini),
// their series (the templates file), and the wind direction the weather
// chart draws its direction glyphs for.
#include <cmath>

#include "farms.h"

namespace rillog::farmgen {

namespace {


const char kGroups[] = "Temperatures,Ventilation,Water and Feed,Weather";

// Chart groups: per chart its parameters (left title and units, right title
// and units, height in percent, optional fixed axis ends) and series.
const char kChartIni[] =
    "[Temperatures]\n"
    "Inside=Temperature,C,Humidity,%,65(Temp,TempLow,TempHigh,Setpoint,Outside,RH)\n"
    "Heater=Heater,%,NoTitle,,35,0,105(Heater)\n"
    "\n[TemperaturesTitle]\n"
    "Inside=House and outside; lowest and highest of the period\n"
    "\n[Ventilation]\n"
    "Fan=Fan output,%,Temperature,C,60,0,105(Fan,Temp_Fan)\n"
    "RunTime=Run time per day,h,NoTitle,,40,0,24(HeatHours,FanHours)\n"
    "\n[VentilationTitle]\n"
    "RunTime=Hours at full output\n"
    "\n[Water and Feed]\n"
    "Water=Water,l,Per day,l,50(Water,WaterDay)\n"
    "Feed=Feed,kg,Per day,kg,50(Feed,FeedDay)\n"
    "\n[Weather]\n"
    "Wind=Wind direction,deg,Outside,C,100,0,360(WindDir,Outside_Weather)\n";

// Series: expression [kind (0 line, 1 bars, 2 points), width, axis, colour].
const char kChartSeries[] =
    "[Chart Series]\n"
    "Temp=#TEMP[0,2,Left,10]\n"
    "TempLow=@MIN(#TEMP)[0,1,Left,14]\n"
    "TempHigh=@MAX(#TEMP)[0,1,Left,2]\n"
    "Setpoint=#SETPT[0,1,Left,4]\n"
    "Outside=OUT1TEMP[0,1,Left,6]\n"
    "Outside_Weather=OUT1TEMP[0,2,Right,10]\n"
    "RH=#RH[0,1,Right,122]\n"
    "Heater=#HEAT[1,1,Left,146]\n"
    "Fan=#FAN[0,1,Left,3]\n"
    "Temp_Fan=#TEMP[0,1,Right,10]\n"
    "HeatHours=@DIV(400,@DAILYTOT(#HEAT))[1,2,Left,146]\n"
    "FanHours=@DIV(400,@DAILYTOT(#FAN))[0,2,Left,3]\n"
    "Water=^#WATER[1,1,Left,122]\n"
    "WaterDay=@DAILYTOT(^#WATER)[0,2,Right,10]\n"
    "Feed=^#FEED[1,1,Left,146]\n"
    "FeedDay=@DAILYTOT(^#FEED)[0,2,Right,10]\n"
    "WindDir=WINDDIR[2,12,Left,11,GF_DODIRECTION]\n";

// A prevailing south-westerly that veers and backs over a few days.
double WindDirection(double day) {
    const double d = 230 + 70 * std::sin(kTwoPi * day / 5.3) + 25 * std::sin(kTwoPi * day / 1.7) +
                     8 * std::sin(day * 97.3);
    return std::fmod(std::fmod(d, 360) + 360, 360);
}

}  // namespace

void AddDemoCharts(TFarm& farm) {
    farm.siteKeys.push_back(std::string("Charts=") + kGroups);
    farm.moreIni += std::string("\n") + kChartIni;

    TCsvTable weather;
    weather.folder = "weather";
    weather.prefix = "wind-";
    weather.names = {"WINDDIR"};
    const double days = static_cast<double>(farm.samples) * farm.interval / 86400.0;
    for (int q = 0; q < static_cast<int>(days * 96); ++q) {
        weather.times.push_back(farm.start + q / 96.0);
        weather.values.push_back({std::round(WindDirection(q / 96.0))});
    }
    farm.csv.push_back(std::move(weather));
}

std::string DemoChartSeries() { return kChartSeries; }

}  // namespace rillog::farmgen
