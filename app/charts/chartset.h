// The chart set of an opened chart group: its charts, in definition order,
// each with a left and a right value axis and its series, and the series'
// points filled from the airspace's loaded grid.  The chart widgets draw
// what it holds; every change of scale goes through it, so that saving a
// chart's parameters stores what the user sees.
#pragma once

#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "charts/chartparams.h"
#include "charts/seriesdef.h"
#include "platform/datetime.h"

namespace faldmark {

class TAirspace;
class TDataItem;
class TIniFile;

// A value axis: its current ends and whether each end follows the data.
struct TValueAxis {
    double Min = 0, Max = 0;
    bool AutoMin = true, AutoMax = true;
    bool Automatic() const { return AutoMin || AutoMax; }
    // Fixes both ends (a shift or zoom by the user).
    void Set(double min, double max) {
        Min = min;
        Max = max;
        AutoMin = AutoMax = false;
    }
};

class TChartSeries {
public:
    TChartSeries(const TSeriesFormat& format, TDataItem& item);

    TSeriesFormat Format;
    TDataItem& Item;  // owned by the airspace
    QString Title;    // the item's short name
    // One point per grid row; NaN marks a null point (a gap): rows the
    // expression gives as not valid (nothing logged there), rows after the
    // logged data and results that are no number.
    std::vector<double> Points;
    // The expression's validity flag of each point (1 valid).
    std::vector<uint8_t> Valid;

    static bool IsNull(double point) { return std::isnan(point); }
};

// The fields of the chart edit dialog, as texts.
struct TChartEditFields {
    QString LeftTitle, LeftUnits, LeftMin, LeftMax;
    QString Height;
    QString RightTitle, RightUnits, RightMin, RightMax;
};

class TChartModel {
public:
    TChartModel(const TChartPlace& place, const TIniFile& siteIni, TIniFile& userIni);

    TChartPlace Place;
    TChartParams Params;
    TValueAxis LeftAxis, RightAxis;
    std::vector<TChartSeries*> Series;  // owned by the set
    bool HasLeftSeries = false, HasRightSeries = false;
    // What did not read in the parameters last loaded (damaged fields are
    // left out), each message naming the chart and the file.
    QStringList Problems;

    // Loads the parameters again (restore: qkuser.ini's overrides deleted)
    // and sets the axes' fixed ends from them.
    void LoadParams(const TIniFile& siteIni, TIniFile& userIni, bool restore);
    // Writes the parameter list with the axes' current ends to qkuser.ini,
    // then loads it, so that the chart holds what is stored.
    void SaveParams(const TIniFile& siteIni, TIniFile& userIni);
    // The edit dialog's fields from the parameter list.
    TChartEditFields EditFields() const;
    // Stores the edited fields in qkuser.ini (the right axis's only when the
    // chart has right-axis series) and loads the parameters again; true when
    // the height changed, so that the charts are laid out again.  A title or
    // units with a comma, or an end that is no number, is refused with Error
    // saying why, and nothing is stored; ends typed with the user's decimal
    // separator are stored with ".".  When the stored list does not load,
    // the old stored value is put back and Error "Invalid chart parameters"
    // thrown.
    bool ApplyEdit(const TChartEditFields& fields, const TIniFile& siteIni, TIniFile& userIni);
    // The automatic ends of both axes from their series' points; without
    // right-axis series the right axis mirrors the left.
    void Rescale();
    // Shifts the chosen axis by a tenth of its range (direction +1 up, -1
    // down); without right-axis series both axes move together.
    void ShiftValues(bool rightSelected, int direction);
    // Halves (in) or widens to one and a half (out) the chosen axis's range,
    // centred; without right-axis series both axes.
    void ZoomValues(bool rightSelected, bool in);
    // The first series on that axis, or null.
    const TChartSeries* FirstSeries(bool right) const;
};

class TChartSet {
public:
    // Builds the charts and series from the airspace's chart list and fills
    // them.  Throws Error "<group> (<chart>) - chart must have left axis
    // associated series" and the conversion errors of formats and
    // parameters.
    TChartSet(TAirspace& airspace, bool batch, TDateTime startDate);
    ~TChartSet();
    TChartSet(const TChartSet&) = delete;
    TChartSet& operator=(const TChartSet&) = delete;

    // Fills every series from the airspace's grid: one point per row the
    // expression gives as valid, null points where it does not and after the
    // logged data.  A failure is raised again as Error "<series name>:
    // <message>".
    void FillSeries();

    TAirspace& Airspace() const { return airspace_; }
    // The site folder's name, capitalised, a blank and the airspace's name.
    QString Caption;
    std::vector<std::unique_ptr<TChartModel>> Charts;
    std::vector<std::unique_ptr<TChartSeries>> Series;
    TDateTime StartDate = 0;  // the date-time of grid row 0 at opening
    bool Batch = false;       // opened for a batch: status dates carry a day number
    // The shared date axis in point indexes: the first and the last shown.
    double DateAxisMin = 0, DateAxisMax = 0;
    // What did not read in the group's definitions (left out, or passed over
    // for site.ini's), one message each naming the chart and the file.
    QStringList Problems;

private:
    TAirspace& airspace_;
};

}  // namespace faldmark
