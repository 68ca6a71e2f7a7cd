// faldmark-cli chart SITE AIRSPACE GROUP [--end yyyy-mm-dd] [--days N]
//                   [--size WxH] --out FILE.png|FILE.pdf|FILE.svg
// faldmark-cli chart SITE AIRSPACE GROUP [--end yyyy-mm-dd] [--days N] --csv
// An airspace's chart group over the days before --end (default: up to
// the last logged day, whole; a range outside the logged data is moved
// into it, with a note) drawn as the window's chart frame lays it out,
// with the printed heading and the legends, into an image, SVG or PDF file;
// or its series' points as CSV, one line per grid row.
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

#include "airspace/airspace.h"
#include "airspace/opensite.h"
#include "charts/chartdrawing.h"
#include "charts/chartgroup.h"
#include "charts/chartset.h"
#include "cli/commands.h"
#include "cli/table.h"
#include "logmgr/logmgr.h"
#include "platform/arguments.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/formats.h"
#include "util/datetime.h"

namespace faldmark::cli {

namespace {

constexpr int kDefaultDays = 7;
const QSize kDefaultSize(1400, 900);
// Larger than any screen or printed page needs; a drawing of 10000 pixels a
// side took gigabytes of memory.
constexpr int kMaxSide = 8000;

// The group as the airspace names it; Error when it has none of that name.
QString GroupOf(const TAirspace& airspace, const QString& name) {
    const QString group = FindChartGroup(airspace, name);
    if (group.isEmpty())
        throw Error(QStringLiteral("No chart group %1 in %2; it has: %3")
                        .arg(name, airspace.Name.trimmed(), airspace.ChartGroups.join(QStringLiteral(", "))));
    return group;
}

Error NoSeries(const QString& group) {
    return Error(QStringLiteral("The chart group %1 has no series to show").arg(group));
}

void PrintSeries(const TChartSet& set) {
    const TEvalState& state = set.Airspace().State();
    QStringList header{QStringLiteral("DATE TIME")};
    for (const auto& s : set.Series) header << s->Item.Name;
    PrintLine(header.join(u','));
    for (int r = 0; r < state.RowCount; ++r) {
        QString line = QString::fromStdString(rillog::FormatIsoDateTime(state.RowTimes[static_cast<size_t>(r)], false));
        for (const auto& s : set.Series) {
            line += u',';
            const double p = s->Points[static_cast<size_t>(r)];
            if (!TChartSeries::IsNull(p)) line += ValueText(static_cast<float>(p));
        }
        PrintLine(line);
    }
}

TChartFormat FormatOf(const QString& suffix) {
    if (suffix == QStringLiteral("png")) return TChartFormat::Png;
    if (suffix == QStringLiteral("svg")) return TChartFormat::Svg;
    return TChartFormat::Pdf;
}

}  // namespace

int Chart(const QStringList& words) {
    TArguments args;
    QString problem;
    if (!SplitArguments(words, {QStringLiteral("--csv")},
                        {QStringLiteral("--end"), QStringLiteral("--days"), QStringLiteral("--size"), QStringLiteral("--out")},
                        args, problem))
        return Usage(problem);
    if (args.Positional.size() != 3) return Usage(QStringLiteral("chart needs SITE, AIRSPACE and GROUP"));
    const bool csv = args.Has(QStringLiteral("--csv"));
    const QString out = args.Value(QStringLiteral("--out"));
    if (csv == args.Has(QStringLiteral("--out"))) return Usage(QStringLiteral("chart needs either --out FILE or --csv"));
    if (csv && args.Has(QStringLiteral("--size"))) return Usage(QStringLiteral("--size goes with --out"));
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (!csv && suffix != QStringLiteral("png") && suffix != QStringLiteral("pdf") && suffix != QStringLiteral("svg"))
        return Usage(QStringLiteral("--out needs a file ending .png, .pdf or .svg"));

    std::optional<TDateTime> end;
    if (args.Has(QStringLiteral("--end"))) {
        double day = 0;
        if (!ParseDate(args.Value(QStringLiteral("--end")), day)) return Usage(QStringLiteral("--end needs a date yyyy-mm-dd"));
        end = day;
    }
    int days = kDefaultDays;
    if (args.Has(QStringLiteral("--days"))) {
        bool ok = false;
        days = args.Value(QStringLiteral("--days")).toInt(&ok);
        if (!ok || days < 1) return Usage(QStringLiteral("--days needs a number of days from 1"));
    }
    QSize size = kDefaultSize;
    if (args.Has(QStringLiteral("--size"))) {
        const auto m = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(args.Value(QStringLiteral("--size")));
        size = m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
        if (size.width() < 200 || size.height() < 150 || size.width() > kMaxSide || size.height() > kMaxSide)
            return Usage(QStringLiteral("--size needs WIDTHxHEIGHT in pixels, from 200x150 to %1x%1").arg(kMaxSide));
    }

    auto open = OpenSite(args.Positional[0]);
    TAirspace& airspace = SelectAirspace(*open->Site, args.Positional[1]);
    const QString group = GroupOf(airspace, args.Positional[2]);
    // More than 50 days are cut to 50, as the window opens them, and a
    // range outside the logged data is moved into it, as the window pages.
    const TMyLogMgr& logMgr = *open->Site->LogMgr;
    const TChartRange range = ChartRangeEnding(end, days, logMgr.StartTime(), logMgr.EndTime(), airspace.DayStart);
    if (range.Moved)
        std::fprintf(stderr, "faldmark-cli: --end %s lies outside the logged data (%s to %s): the chart shows %s to %s\n",
                     qPrintable(args.Value(QStringLiteral("--end")).trimmed()),
                     rillog::FormatIsoDate(logMgr.StartTime()).c_str(), rillog::FormatIsoDate(logMgr.EndTime()).c_str(),
                     rillog::FormatIsoDate(range.Start).c_str(), rillog::FormatIsoDate(range.End - 1).c_str());

    if (csv) {
        const auto set = OpenChartGroup(airspace, group, range, false);
        if (!set) throw NoSeries(group);
        PrintSeries(*set);
        return 0;
    }
    // A file the command line writes keeps the fixed formats, whatever the
    // user's locale.
    SetISOFormatting(true);
    const auto drawing = DrawChartGroup(airspace, group, range, size, FormatOf(suffix));
    if (!drawing) throw NoSeries(group);
    WriteFileAtomically(out, *drawing);
    PrintLine(out);
    return 0;
}

}  // namespace faldmark::cli
