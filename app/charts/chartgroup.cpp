/*
 * Turns a site.ini chart group into a chart set. LoadChartGroup fills the airspace's shared
 * ChartLines and ChartItems lists, the two range functions work out which days to show, and
 * OpenChartGroup chains the steps: load the definitions, put the range on the airspace, load its
 * grid, build the TChartSet, then free the raw series rows.
 */
#include "charts/chartgroup.h"

#include <algorithm>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "charts/chartset.h"
#include "charts/seriesdef.h"
#include "logmgr/logmgr.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/inifile.h"
#include "platform/storedstatus.h"
#include "sites/site.h"

namespace faldmark {

namespace {

QString TemplatesPath(const TSite& site) {
    return site.Templates() ? site.Templates()->FileName() : site.Folder + QStringLiteral("qkt.dat");
}

}  // namespace

int LoadChartGroup(TAirspace& airspace, const QString& group, QStringList* problems) {
    // Both lists are cleared first, so a group with no loadable series leaves them empty rather
    // than holding the previous group's charts.
    airspace.ChartLines.clear();
    airspace.ChartItems.clear();
    const TSite& site = airspace.Site();
    for (const QString& chart : site.SiteIni->ReadSection(group)) {
        const TChartKey key = TChartKey::Parse(site.SiteIni->ReadString(group, chart, QString()));
        // `first` stays true until one of this chart's series is kept, so the "<group>,<chart>"
        // heading goes in just before that series, and a chart with none kept adds no line.
        bool first = true;
        for (const QString& name : key.SeriesNames) {
            const auto definition = FindSeriesDefinition(site, name);
            if (!definition) {
                ReportError(QStringLiteral("Cannot create chart series ") + name +
                                QStringLiteral(". Series not found in ") + TemplatesPath(site),
                            kErrorHandled);
                // A missing definition ends this chart's list: later series of the same chart are
                // not tried.
                break;
            }
            try {
                TSeriesFormat::Parse(definition->Format);
            } catch (const ConvertError& e) {
                if (problems)
                    *problems << QStringLiteral("Chart %1/%2, series %3 in %4: %5; the series is left out")
                                     .arg(group, chart, name, definition->File, e.Message());
                continue;
            }
            std::unique_ptr<TDataItem> item;
            try {
                // An item that throws while being built is left out silently, like one flagged
                // Failed afterwards.
                item = std::make_unique<TDataItem>(airspace, definition->Expression, name);
            } catch (const std::exception&) {
                continue;  // a table series the site does not have: left out as a broken definition is
            }
            if (item->Failed) continue;
            // A chart's first series goes on the left axis.
            if (first && definition->Format.contains(QLatin1String("Right"))) continue;
            // The heading entry has no data item; each series entry points at an item that
            // ChartItems owns.
            if (first) airspace.ChartLines.push_back({group + u',' + chart, nullptr});
            airspace.ChartLines.push_back({definition->Format, item.get()});
            airspace.ChartItems.push_back(std::move(item));
            first = false;
        }
    }
    return static_cast<int>(airspace.ChartItems.size());
}

TChartRange ChartOpeningRange(TDateTime storedEnd, int storedDays, TDateTime endTime, TDateTime dayStart) {
    TDateTime end = storedEnd;
    if (storedEnd < 0)
        end = endTime + 1;
    else if (storedEnd == 0)
        end = endTime;
    else if (storedEnd > endTime)
        // An end asked for after the data (a go-to period up to today):
        // the latest data, the last logged day whole.
        end = std::min(storedEnd, endTime + 1);
    const int days = storedDays >= 1 ? storedDays : kDefaultChartDays;
    TChartRange range;
    range.End = WholeDays(end) + dayStart;
    // The span is capped at 4800 / 96 = 50 days: storedDays 0 gives the default 7, and storedDays
    // 80 gives 50.
    range.Start = range.End - std::min(days, kMaxChartRows / kChartRowsPerDay);
    return range;
}

TChartRange ChartRangeEnding(std::optional<TDateTime> endDay, int days, TDateTime startTime, TDateTime endTime,
                             TDateTime dayStart) {
    const int span = std::clamp(days, 1, kMaxChartRows / kChartRowsPerDay);
    const int last = WholeDays(endTime + 1);
    int end = endDay ? WholeDays(*endDay) : last;
    TChartRange range;
    if (startTime <= endTime) {
        // Back to the latest data; or forward to the first logged day, but
        // never past the latest (a span longer than the data stays put).
        const int first = WholeDays(startTime);
        // Example with first day 100, last 120 and span 7: end 125 moves by -5 to 120; end 103
        // would start at 96, so it moves by min(4, 17) = 4 to 107. With span 30 and end 110 the
        // move is min(20, 10) = 10, ending at 120.
        const int move = end > last ? last - end : end - span < first ? std::min(first - (end - span), last - end) : 0;
        end += move;
        range.Moved = move != 0;
    }
    range.End = end + dayStart;
    range.Start = range.End - span;
    return range;
}

std::unique_ptr<TChartSet> OpenChartGroup(TAirspace& airspace, const QString& group, const TStoredStatus& status) {
    if (!airspace.ChartGroups.contains(group, Qt::CaseInsensitive)) return nullptr;
    const TChartRange range =
        ChartOpeningRange(status.ViewEnd, status.ViewDays, airspace.Site().LogMgr->EndTime(), airspace.DayStart);
    return OpenChartGroup(airspace, group, range, status.IsBatch);
}

std::unique_ptr<TChartSet> OpenChartGroup(TAirspace& airspace, const QString& group, const TChartRange& range,
                                          bool batch) {
    if (!airspace.ChartGroups.contains(group, Qt::CaseInsensitive)) return nullptr;
    QStringList problems;
    // With no series, the problems are logged and null is returned before the airspace's range or
    // grid is touched.
    if (LoadChartGroup(airspace, group, &problems) == 0) {
        for (const QString& p : problems) ReportError(p, kErrorHandled);
        return nullptr;
    }
    airspace.RangeStart = range.Start;
    airspace.RangeEnd = range.End;
    airspace.MakeCurrent();
    airspace.LoadGrid(kChartInterval, true, false);
    auto set = std::make_unique<TChartSet>(airspace, batch, airspace.RangeStart);
    airspace.FreeSeriesData();
    // Definition problems come first, then the set's own; all are logged and kept in the set.
    set->Problems = problems + set->Problems;
    for (const QString& p : set->Problems) ReportError(p, kErrorHandled);
    return set;
}

}  // namespace faldmark
