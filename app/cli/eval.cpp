// faldmark-cli eval SITE AIRSPACE "EXPRESSION" --from yyyy-mm-dd --days N
// [--rows]: an expression of the airspace over a range of days, loaded at
// 900 s as the report loads its grid.  Prints CSV: per day (as a report
// column is computed, NumDays 1) "yyyy-mm-dd,value,valid", or with --rows
// per grid row (as a chart series is) "yyyy-mm-dd hh:mm,value,valid".
#include "airspace/airspace.h"
#include "airspace/opensite.h"
#include "cli/commands.h"
#include "cli/table.h"
#include "expr/evaluate.h"
#include "expr/parse.h"
#include "platform/arguments.h"
#include "platform/error.h"
#include "util/datetime.h"

namespace faldmark::cli {

namespace {

// Builds one CSV line "when,value,valid": ValueText formats the value and the valid flag is
// written as 1 or 0.
QString Line(const std::string& when, float value, bool valid) {
    return QString::fromStdString(when) + u',' + ValueText(value) + u',' + (valid ? u'1' : u'0');
}

}  // namespace

// Checks every argument before the site is opened, so wrong use returns 2 without loading
// anything. It then turns the expression into a chart item of the airspace, loads the grid for the
// range, and prints either one line per grid row or one line per day.
int Eval(const QStringList& words) {
    TArguments args;
    QString problem;
    if (!SplitArguments(words, {QStringLiteral("--rows")}, {QStringLiteral("--from"), QStringLiteral("--days")}, args,
                        problem))
        return Usage(problem);
    if (args.Positional.size() != 3) return Usage(QStringLiteral("eval needs SITE, AIRSPACE and EXPRESSION"));
    double from = 0;
    if (!ParseDate(args.Value(QStringLiteral("--from")), from)) return Usage(QStringLiteral("--from needs a date yyyy-mm-dd"));
    bool ok = false;
    const int days = args.Value(QStringLiteral("--days")).toInt(&ok);
    // An upper bound of 3660 days keeps the grid that LoadGrid builds to a bounded size.
    if (!ok || days < 1 || days > 3660) return Usage(QStringLiteral("--days needs a number of days from 1 to 3660"));

    auto open = OpenSite(args.Positional[0]);
    TEvalState& state = open->State;
    TAirspace& airspace = SelectAirspace(*open->Site, args.Positional[1]);
    const QString expression = args.Positional[2];
    std::unique_ptr<TDataItem> item;
    try {
        // The item's constructor may throw. That is reported as an Error naming the expression,
        // not as a bare exception text.
        item = std::make_unique<TDataItem>(airspace, expression, QStringLiteral("eval"));
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("The expression %1 cannot be used: %2").arg(expression, QString::fromUtf8(e.what())));
    }
    // An item can also fail without throwing. In that case the parser's own problem text is the
    // reason, and a generic reason is used when that text is empty.
    if (item->Failed) {
        const QString why = QString::fromStdString(state.Parser().Problem());
        throw Error(QStringLiteral("The expression %1 cannot be used%2")
                        .arg(expression, why.isEmpty() ? QStringLiteral(": an unknown name, function or too few arguments")
                                                       : QStringLiteral(": ") + why));
    }
    // The reference is taken before the move. Moving the unique_ptr does not relocate the item, so
    // the tree stays valid while the airspace holds it in ChartItems, where LoadGrid sees it.
    TExpr& tree = *item->Expr;
    airspace.ChartItems.push_back(std::move(item));
    // The range is shifted by DayStart so that each day is a whole airspace day. For example, days
    // 3 spans from+DayStart to from+3+DayStart.
    airspace.RangeStart = from + airspace.DayStart;
    airspace.RangeEnd = from + days + airspace.DayStart;
    airspace.LoadGrid(900, true, true);

    if (args.Has(QStringLiteral("--rows"))) {
        // Sized to the loaded grid's row count. EvalRows fills one value and one flag per row, and
        // only a flag of 1 counts as valid.
        std::vector<float> values(static_cast<size_t>(state.RowCount));
        std::vector<uint8_t> valid(values.size());
        EvalRows(tree, values, valid);
        for (size_t r = 0; r < values.size(); ++r)
            PrintLine(Line(rillog::FormatIsoDateTime(state.RowTimes[r], false), values[r], valid[r] == 1));
        return 0;
    }
    std::vector<TDataSeries*> series;
    for (const auto& s : airspace.SeriesList) series.push_back(s.get());
    TExpr* trees[] = {&tree};
    const double first = airspace.RangeStart;
    // The callback's day is an offset from RangeStart, so first+day gives each day's date.
    EvalDaily(state, series, trees, [&](int32_t day, size_t, float value, bool valid) {
        PrintLine(Line(rillog::FormatIsoDate(first + day), value, valid));
    });
    return 0;
}

}  // namespace faldmark::cli
