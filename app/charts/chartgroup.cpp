#include "charts/chartgroup.h"

#include <algorithm>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "charts/chartset.h"
#include "charts/seriesdef.h"
#include "logmgr/logmgr.h"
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

int LoadChartGroup(TAirspace& airspace, const QString& group) {
    airspace.ChartLines.clear();
    airspace.ChartItems.clear();
    const TSite& site = airspace.Site();
    for (const QString& chart : site.SiteIni->ReadSection(group)) {
        const TChartKey key = TChartKey::Parse(site.SiteIni->ReadString(group, chart, QString()));
        bool first = true;
        for (const QString& name : key.SeriesNames) {
            const auto definition = FindSeriesDefinition(site, name);
            if (!definition) {
                ReportError(QStringLiteral("Cannot create chart series ") + name +
                                QStringLiteral(". Series not found in ") + TemplatesPath(site),
                            kErrorHandled);
                break;
            }
            std::unique_ptr<TDataItem> item;
            try {
                item = std::make_unique<TDataItem>(airspace, definition->Expression, name);
            } catch (const std::exception&) {
                continue;  // a table series the site does not have: left out as a broken definition is
            }
            if (item->Failed) continue;
            // A chart's first series goes on the left axis.
            if (first && definition->Format.contains(QLatin1String("Right"))) continue;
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
    else if (storedEnd == 0 || storedEnd > endTime)
        end = endTime;
    TChartRange range;
    range.End = WholeDays(end) + dayStart;
    range.Start = range.End - storedDays;
    if (static_cast<long long>(WholeDays(range.End - range.Start)) * kChartRowsPerDay > kMaxChartRows)
        range.Start = range.End - kMaxChartRows / kChartRowsPerDay;
    return range;
}

TChartRange ChartRangeEnding(TDateTime endDay, int days, TDateTime endTime, TDateTime dayStart) {
    TChartRange range;
    range.End = WholeDays(endDay < 0 ? endTime + 1 : endDay) + dayStart;
    range.Start = range.End - std::clamp(days, 1, kMaxChartRows / kChartRowsPerDay);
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
    if (LoadChartGroup(airspace, group) == 0) return nullptr;
    airspace.RangeStart = range.Start;
    airspace.RangeEnd = range.End;
    airspace.MakeCurrent();
    airspace.LoadGrid(kChartInterval, true, false);
    auto set = std::make_unique<TChartSet>(airspace, batch, airspace.RangeStart);
    airspace.FreeSeriesData();
    return set;
}

}  // namespace faldmark
