/*
 * Builds the overview grid for one tab. The column names are read from site.ini and each is
 * resolved to its definition and parameters. Every airspace then computes its report, and one row
 * per airspace is filled with its view cells. Show is the only entry point, and it replaces
 * Columns, Grid, Age and the period on every call. A guard object ends the busy indicator and
 * clears the current airspace on every exit after BeginBusy, exceptions included.
 */
#include "airspace/overview.h"

#include <cmath>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "airspace/report1.h"
#include "expr/evalstate.h"
#include "logmgr/logmgr.h"
#include "platform/errorlog.h"
#include "platform/helpers.h"
#include "platform/screen.h"
#include "sites/site.h"

namespace faldmark {

namespace {

// The days shown by each tab, in tab order.
constexpr int kPeriods[TOverview::kTabs] = {1, 7, 14, 30};

}  // namespace

// Any tab outside 0..kTabs-1 gives 0 days.
int TOverview::PeriodDays(int tabIndex) { return tabIndex >= 0 && tabIndex < kTabs ? kPeriods[tabIndex] : 0; }

int TOverview::TabOfPeriod(int days) {
    for (int i = 0; i < kTabs; ++i)
        if (kPeriods[i] == days) return i;
    return -1;
}

void TOverview::Show(TSite& site, int tabIndex) {
    // Everything is reset first, so an early return leaves an empty overview rather than the
    // previous one.
    Columns.clear();
    Grid = TReportGrid();
    Age = 0;
    PeriodStart = PeriodEnd = 0;
    const QString siteSection = QStringLiteral("Site");
    QString list = site.SiteIni->ReadString(siteSection, QStringLiteral("Overview"), QString());
    // A missing or blank "Overview" falls back to "ReportCols".
    if (list.trimmed().isEmpty()) list = site.SiteIni->ReadString(siteSection, QStringLiteral("ReportCols"), QString());
    QStringList names;
    // Blank pieces are dropped and the rest are trimmed: "Temp, ,Feed " gives Temp and Feed.
    if (!list.trimmed().isEmpty())
        for (const QString& piece : Split(list, u','))
            if (!piece.trimmed().isEmpty()) names << piece.trimmed();
    if (names.isEmpty()) return;

    Screen().BeginBusy(QStringLiteral("Loading Data ..."));
    // Its destructor also runs when ComputeReport throws, and it clears the current airspace that
    // MakeCurrent set.
    struct EndBusyAtExit {
        TEvalState& state;
        ~EndBusyAtExit() {
            state.CurrentAirspace = nullptr;
            Screen().SetProgress(0);
            Screen().EndBusy();
        }
    } endBusy{site.State()};

    const QString section = QStringLiteral("Report Columns");
    for (const QString& name : names) {
        QString definition = site.SiteIni->ReadString(section, name, QString());
        // A definition in site.ini takes precedence over one in the templates file.
        if (definition.isEmpty() && site.Templates()) definition = site.Templates()->ReadString(section, name, QString());
        if (definition.isEmpty()) {
            ReportError(QStringLiteral("Cannot find overview column ") + name, kErrorHandled);
            continue;
        }
        // A block that does not read drops the column from the headers and
        // the cells alike, so the two stay in step.
        TColumnParams params;
        try {
            params = ReadColumnParams(definition);
        } catch (const std::exception&) {
            continue;
        }
        auto column = std::make_unique<TOverviewDI>();
        column->Name = name;
        column->ShortName = ShortNameOf(name);
        column->Units = params.Units;
        column->Description = params.Description;
        column->ModelName = params.ModelName;
        column->Decimals = params.Decimals;
        // A reserved parameter that is absent becomes 0.
        column->Reserved3 = params.Reserved3.value_or(0);
        column->Reserved4 = params.Reserved4.value_or(0);
        Columns.push_back(std::move(column));
    }

    // The first header cell is blank because column 0 holds the airspace names.
    QStringList header{QStringLiteral(" ")};
    for (const auto& column : Columns) header << column->ShortName;
    Grid.Rows.push_back(header);

    const size_t count = site.Airspaces.size();
    // Each report's load copies its part of the site's shared rows, loaded
    // by the first of them.
    for (size_t a = 0; a < count; ++a) {
        TAirspace& airspace = *site.Airspaces[a];
        airspace.MakeCurrent();
        airspace.ComputeReport();
        // The progress value runs 0, 25, 50, 75 for four airspaces and never reaches 100 inside
        // the loop.
        Screen().SetProgress(static_cast<int>(a * 100 / count));
    }
    if (count > 0) {
        const TAirspace& last = *site.Airspaces.back();
        // A tab the last airspace has no view for leaves Age and the period at 0, but the rows are
        // still built.
        if (tabIndex >= 0 && tabIndex < static_cast<int>(last.Views.size())) {
            const TView& view = last.Views[static_cast<size_t>(tabIndex)];
            // With Now at 45000.4, a view ending at 45000.0 gives Age 0 and one ending at 44999.0
            // gives 1.
            Age = static_cast<int32_t>(std::floor(Now() - view.End));
            PeriodStart = view.Start;
            PeriodEnd = view.End;
        }
    }
    for (size_t a = 0; a < count; ++a) {
        TAirspace& airspace = *site.Airspaces[a];
        airspace.MakeCurrent();
        QStringList row{airspace.Name};
        for (const auto& column : Columns) {
            QString text = airspace.ViewCell(column->Name, tabIndex);
            // Units are appended without a space, and only to cells that are not empty.
            if (!text.isEmpty()) text += column->Units;
            row << text;
        }
        Grid.Rows.push_back(row);
    }
    // ViewRows counts the airspace rows and leaves out the header.
    Grid.ViewRows = static_cast<int>(count);
}

}  // namespace faldmark
