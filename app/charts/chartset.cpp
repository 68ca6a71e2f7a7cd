/*
 * Builds a chart set from the airspace's chart lines, fills each series by evaluating its
 * expression over the grid rows, and keeps each chart's two value axes. An axis end is fixed when
 * the stored parameters give it or after a shift or zoom; otherwise Rescale sets it from the data.
 * Without right-axis series the right axis copies the left. Each chart's parameters load before
 * its series are known, so the set reapplies the right axis's limits afterwards. ApplyEdit checks
 * and stores edited parameters, reloads them, and puts the old stored value back when the reload
 * reports problems.
 */
#include "charts/chartset.h"

#include <algorithm>
#include <span>

#include "airspace/airspace.h"
#include "expr/evalstate.h"
#include "expr/evaluate.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "sites/site.h"

namespace faldmark {

namespace {

// The data's lowest and highest point over some series; false without any.
bool DataRange(const std::vector<TChartSeries*>& series, bool right, double& low, double& high) {
    // Only series on the asked side count, and nulls are skipped; low and high are left untouched
    // when no point counts. Points {3, NaN, -1} give -1 and 3.
    bool any = false;
    for (const TChartSeries* s : series) {
        if (s->Format.RightAxis != right) continue;
        for (double p : s->Points) {
            if (TChartSeries::IsNull(p)) continue;
            low = any ? std::min(low, p) : p;
            high = any ? std::max(high, p) : p;
            any = true;
        }
    }
    return any;
}

void RescaleAxis(TValueAxis& axis, const std::vector<TChartSeries*>& series, bool right) {
    // With no data both values stay 0; only the automatic ends take them.
    double low = 0, high = 0;
    DataRange(series, right, low, high);
    if (axis.AutoMin) axis.Min = low;
    if (axis.AutoMax) axis.Max = high;
}

void SetAxisLimits(TValueAxis& axis, const TAxisLimits& limits) {
    // An unset limit leaves that end automatic; a set one fixes the end at its value.
    axis.AutoMin = !limits.Min;
    axis.AutoMax = !limits.Max;
    if (limits.Min) axis.Min = *limits.Min;
    if (limits.Max) axis.Max = *limits.Max;
}

}  // namespace

TChartSeries::TChartSeries(const TSeriesFormat& format, TDataItem& item)
    : Format(format), Item(item), Title(item.ShortName) {}

TChartModel::TChartModel(const TChartPlace& place, const TIniFile& siteIni, TIniFile& userIni) : Place(place) {
    // Loaded while the chart has no series yet, so Rescale makes the right axis mirror the left.
    LoadParams(siteIni, userIni, false);
}

void TChartModel::LoadParams(const TIniFile& siteIni, TIniFile& userIni, bool restore) {
    // Cleared first, so Problems holds only this load's messages.
    Problems.clear();
    Params = LoadChartParams(Place, siteIni, userIni, restore, Problems);
    // The fixed ends come from the parameters first; Rescale then fills the automatic ones from
    // the data.
    SetAxisLimits(LeftAxis, Params.Left);
    SetAxisLimits(RightAxis, Params.Right);
    Rescale();
}

void TChartModel::SaveParams(const TIniFile& siteIni, TIniFile& userIni) {
    // The stored list carries both axes' current ends beside the list's other fields; reloading
    // then sets the model from what was stored.
    StoreChartParams(Place, userIni,
                     SavedChartParams(Params.List, Params.LeftUnits, Params.RightUnits, Params.HeightPercent,
                                      LeftAxis.Min, LeftAxis.Max, RightAxis.Min, RightAxis.Max));
    LoadParams(siteIni, userIni, false);
}

TChartEditFields TChartModel::EditFields() const {
    const QStringList& p = Params.List;
    // List positions are: 0 left title, 1 left units, 2 right title, 3 right units, 4 height, 5
    // and 6 the left ends, 7 and 8 the right ends. A position the list lacks gives an empty field.
    return {p.value(0), p.value(1), p.value(5), p.value(6), p.value(4), p.value(2), p.value(3), p.value(7), p.value(8)};
}

bool TChartModel::ApplyEdit(const TChartEditFields& fields, const TIniFile& siteIni, TIniFile& userIni) {
    // Refused before anything is stored: what the user saved stays whole.
    const auto text = [](const QString& value, const QString& name) {
        const QString problem = ChartTextProblem(value, name);
        if (!problem.isEmpty()) throw Error(problem);
        return value.trimmed();
    };
    const auto limit = [](const QString& value, const QString& name) {
        // StoredChartLimit gives the text to store for an end, or nothing when the text is not a
        // number.
        const std::optional<QString> stored = StoredChartLimit(value);
        if (!stored) throw Error(QStringLiteral("'%1' is not a number for the %2").arg(value.trimmed(), name));
        return *stored;
    };
    QStringList list = Params.List;
    // Every position is written, so a list of five grows to nine.
    while (list.size() < 9) list << QString();
    list[0] = text(fields.LeftTitle, QStringLiteral("left axis title"));
    list[1] = text(fields.LeftUnits, QStringLiteral("left axis units"));
    list[5] = limit(fields.LeftMin, QStringLiteral("left axis minimum"));
    list[6] = limit(fields.LeftMax, QStringLiteral("left axis maximum"));
    // Without right-axis series the right fields are not read, and the list keeps its old right
    // values.
    if (HasRightSeries) {
        list[2] = text(fields.RightTitle, QStringLiteral("right axis title"));
        list[3] = text(fields.RightUnits, QStringLiteral("right axis units"));
        list[7] = limit(fields.RightMin, QStringLiteral("right axis minimum"));
        list[8] = limit(fields.RightMax, QStringLiteral("right axis maximum"));
    }
    // An empty left or right title is stored as NoTitle, including an old empty right title the
    // dialog did not change.
    for (int pos : {0, 2})
        if (list[pos].isEmpty()) list[pos] = QStringLiteral("NoTitle");
    // Height is compared trimmed, and only a changed height is checked and written; the returned
    // flag tells the caller to lay the charts out again.
    const bool heightChanged = fields.Height.trimmed() != Params.List.value(4).trimmed();
    if (heightChanged) list[4] = text(fields.Height, QStringLiteral("height"));

    // The stored value, and whether there was one, are kept so they can be put back on failure.
    const bool hadValue = userIni.ValueExists(Place.Group, Place.Chart);
    const QString old = userIni.ReadString(Place.Group, Place.Chart, QString());
    const QString edited = list.join(u',');
    QStringList damage;
    // The joined list is parsed before storing, so a list that does not parse is refused with
    // nothing written.
    ParseChartParams(edited, damage);
    if (!damage.isEmpty()) throw Error(QStringLiteral("Invalid chart parameters: ") + damage.join(QStringLiteral("; ")));
    StoreChartParams(Place, userIni, edited);
    LoadParams(siteIni, userIni, false);
    // A reload with problems undoes the write, by storing the old value or deleting a key that did
    // not exist before, then reloads once more and throws.
    if (!Problems.isEmpty()) {
        if (hadValue)
            StoreChartParams(Place, userIni, old);
        else
            userIni.DeleteKey(Place.Group, Place.Chart);
        LoadParams(siteIni, userIni, false);
        throw Error(QStringLiteral("Invalid chart parameters"));
    }
    return heightChanged;
}

void TChartModel::Rescale() {
    RescaleAxis(LeftAxis, Series, false);
    if (HasRightSeries) {
        RescaleAxis(RightAxis, Series, true);
    } else {
        // Mirrors the left; its own fixed ends count once right series come.
        RightAxis.Min = LeftAxis.Min;
        RightAxis.Max = LeftAxis.Max;
    }
}

void TChartModel::ShiftValues(bool rightSelected, int direction) {
    // The right axis is chosen only when it is selected and the chart has right series; otherwise
    // the left axis is used.
    TValueAxis& axis = HasRightSeries && rightSelected ? RightAxis : LeftAxis;
    // Each step moves by a tenth of the range: 0..100 with direction +1 becomes 10..110, and both
    // ends are then fixed.
    const double d = (axis.Max - axis.Min) * 0.1 * direction;
    axis.Set(axis.Min + d, axis.Max + d);
    // Without right series the right axis copies the left and is fixed as well.
    if (!HasRightSeries) RightAxis.Set(LeftAxis.Min, LeftAxis.Max);
}

void TChartModel::ZoomValues(bool rightSelected, bool in) {
    TValueAxis& axis = HasRightSeries && rightSelected ? RightAxis : LeftAxis;
    // A quarter of the range is taken off each end (in) or added to it (out): 0..100 gives 25..75
    // in and -25..125 out.
    const double quarter = (axis.Max - axis.Min) / 4 * (in ? 1 : -1);
    axis.Set(axis.Min + quarter, axis.Max - quarter);
    if (!HasRightSeries) RightAxis.Set(LeftAxis.Min, LeftAxis.Max);
}

const TChartSeries* TChartModel::FirstSeries(bool right) const {
    for (const TChartSeries* s : Series)
        if (s->Format.RightAxis == right) return s;
    return nullptr;
}

TChartSet::TChartSet(TAirspace& airspace, bool batch, TDateTime startDate)
    : StartDate(startDate), Batch(batch), airspace_(airspace) {
    TSite& site = airspace.Site();
    Caption = site.Caption() + u' ' + airspace.Name;
    TChartModel* current = nullptr;
    for (const TChartLine& line : airspace.ChartLines) {
        // A line without an item starts a chart; its text is "group,chart", split at the first
        // comma. Without a comma, left(-1) and mid(0) both give the whole text.
        if (!line.Item) {
            const qsizetype comma = line.Text.indexOf(u',');
            const TChartPlace place{line.Text.left(comma), line.Text.mid(comma + 1)};
            Charts.push_back(std::make_unique<TChartModel>(place, *site.SiteIni, *site.UserIni));
            current = Charts.back().get();
            continue;
        }
        if (!current) continue;  // a series before any chart: the chart list is built so that none is
        // The set owns each series; the current chart keeps a pointer to it and notes which axis
        // it uses.
        Series.push_back(std::make_unique<TChartSeries>(TSeriesFormat::Parse(line.Text), *line.Item));
        TChartSeries& series = *Series.back();
        current->Series.push_back(&series);
        (series.Format.RightAxis ? current->HasRightSeries : current->HasLeftSeries) = true;
    }
    for (const auto& chart : Charts) {
        Problems << chart->Problems;
        // The parameters were loaded before the chart had series, when the
        // right axis mirrored the left: its own fixed ends count now.
        if (chart->HasRightSeries) SetAxisLimits(chart->RightAxis, chart->Params.Right);
        // Every chart needs a series on the left axis; a chart without one throws before any point
        // is filled.
        if (!chart->HasLeftSeries)
            throw Error(chart->Place.Group + QStringLiteral(" (") + chart->Place.Chart +
                        QStringLiteral(") - chart must have left axis associated series"));
    }
    // Filled after all charts are checked; the date axis then spans every grid row.
    FillSeries();
    DateAxisMin = 0;
    DateAxisMax = airspace.State().RowCount - 1;
}

TChartSet::~TChartSet() = default;

void TChartSet::FillSeries() {
    TEvalState& state = airspace_.State();
    // The airspace is made current before any expression is evaluated.
    airspace_.MakeCurrent();
    // Row counts below zero count as zero, and rows with data are capped at the row count.
    const size_t rows = static_cast<size_t>(std::max(0, state.RowCount));
    const size_t withData = std::min(rows, static_cast<size_t>(std::max(0, state.RowsWithData)));
    std::vector<float> values;
    for (const auto& series : Series) {
        series->Points.clear();
        series->Valid.clear();
        // A series without an expression fails before anything is evaluated.
        if (!series->Item.Expr) throw Error(QStringLiteral("Null data-item in GraphObject.FillSeries"));
        if (rows == 0) continue;
        values.assign(withData, 0.0f);
        // Validity flags cover all rows, but only the first withData rows are evaluated; the rest
        // stay 0.
        series->Valid.assign(rows, 0);
        try {
            EvalRows(*series->Item.Expr, values, std::span<uint8_t>(series->Valid).first(withData));
        } catch (const std::exception& e) {
            // Any std::exception from evaluation is raised again as Error, prefixed with the
            // series' name.
            throw Error(series->Item.Name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
        // A row the expression gives as not valid had nothing logged (a day
        // of log files missing, days before the first log): a gap, never
        // the value the grid happened to hold there.
        constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
        series->Points.reserve(rows);
        // A point holds the value only where it is valid and finite, else NaN; rows past the data
        // are then padded with NaN. With 10 rows and 7 with data, points 7 to 9 are null.
        for (size_t i = 0; i < withData; ++i)
            series->Points.push_back(series->Valid[i] && std::isfinite(values[i]) ? static_cast<double>(values[i])
                                                                                   : kNull);
        series->Points.resize(rows, kNull);
    }
    // Each chart's automatic axis ends then follow the new points.
    for (const auto& chart : Charts) chart->Rescale();
}

}  // namespace faldmark
