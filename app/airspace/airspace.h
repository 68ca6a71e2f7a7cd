// TAirspace: one house (or room) of the open site with its report.
//
// It holds the report columns (TReportDI) and the series their expressions
// read, the batch start, the report rows ("views": the last 1, 7, 14 and 30
// days and the current batch), the historical batches and the model values.
// The report is a grid of periods by columns, each cell the mean daily value
// of the column over the period: the airspace loads its series onto a
// quarter-hour grid (LoadGrid), evaluates every column one day at a time
// (EvalDaily) and averages the days of each view (ComputeReport).
//
// The airspace's tab and grid widgets belong to the window; the window shows
// Grid (FillGrid) and the views' cells.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "airspace/qkviews.h"
#include "airspace/report1.h"
#include "expr/exprsite.h"
#include "platform/datetime.h"
#include "sites/data.h"

namespace faldmark {

class TEvalState;
class TMyLogMgr;
class TSite;

// Expands `rows` grid rows of the library series `indices` (-1 entries
// skipped) from logged time loggedStart; progress(r) after each row.
TGridRows ExpandGrid(TMyLogMgr& logMgr, int interval, TDateTime loggedStart, size_t rows,
                     const std::vector<int>& indices, const std::function<void(size_t)>& progress = {});

// The site's shared rows (TSite::SharedRows), loaded first when they do not
// cover every airspace's report range and series at the report interval;
// null when a day does not hold whole rows of that interval or no report
// would load anything.  progress(percent) while a load runs.
const TGridRows* ReportRows(TSite& site, const std::function<void(int)>& progress = {});

// One line of an airspace's chart list: a chart, written "<group>,<chart>"
// (Item null), or a series format of the chart above it with its data item
// (owned by ChartItems).
struct TChartLine {
    QString Text;
    TDataItem* Item = nullptr;
};

class TAirspace {
public:
    enum class EvalMode { Daily, Batch };
    static constexpr int kMaxColumns = 100;

    // Creates the airspace of a site.ini [Airspaces] definition such as
    // "House 1 (H1)": name and code, report columns (with their series),
    // day start, last day, batch start, chart groups and views.
    TAirspace(TSite& site, const QString& definition);
    ~TAirspace();
    TAirspace(const TAirspace&) = delete;
    TAirspace& operator=(const TAirspace&) = delete;

    TSite& Site() const { return site_; }
    TEvalState& State() const;
    // The airspace as the expression language sees it: the owner of its
    // definitions and, once current, the source of "~" properties.
    TExprAirspace& AsExprAirspace() { return expr_; }
    // Makes this the current airspace of the evaluation state.
    void MakeCurrent();
    // The TAirspace behind the state's current airspace, or null.
    static TAirspace* Current(const TEvalState& state);

    // --- the report
    // BatchStart := day + DayStart, moved to the first day boundary of the
    // data when that is later; BatchDays follows.
    void SetBatchStart(TDateTime day);
    // The views: the last 1, 7, 14 and 30 days (shortened to the batch) and
    // "Current <batch word>" from the batch start.
    void BuildViews();
    // Loads every series of SeriesList for RangeStart ... RangeEnd (set by
    // the caller, moved to day boundaries here) at `interval` seconds into
    // the series, sets NumDays, RowCount, RowsWithData and RowTimes, and
    // prepares the chart items' or the report items' expressions.
    void LoadGrid(int interval, bool forCharts, bool silent);
    // Evaluates every report column one day at a time over the loaded grid:
    // into DailyValues/DailyValid (Daily) or BatchValues (Batch).
    void EvalDaily(EvalMode mode);
    // Computes the cells of every view that has none.  Expression errors
    // (range errors, "Negative number ...") are not caught.
    void ComputeReport();
    // Every view has its cells.
    bool ReportComputed() const;
    // The range ComputeReport loads: from the batch start (or the 30-day
    // view's start when earlier) to the last day.
    void ReportRange(TDateTime& start, TDateTime& end) const;
    // As the window does when the airspace's tab becomes active: computes
    // the report and loads the batches once, fills Grid and applies the
    // column widths.
    const TReportGrid& PresentReport(int defaultColWidth = 64);
    // Grid := the report grid, with the batch rows when the airspace's
    // site.ini "ShowBatches" is on; the program-wide switch follows it.
    const TReportGrid& FillGrid();
    // The grid with or without the batch rows, whatever the setting says.
    TReportGrid BuildGrid(bool withBatches) const;
    void FreeSeriesData();
    // Called by the data items while they are created.
    void AddSeries(const std::vector<std::string>& names);
    void AddProperties(const std::vector<std::string>& names);
    TDataSeries* FindSeries(std::string_view name) const;
    // A view cell as the report shows it: the value ("N/A" too), a blank
    // and the column's units; empty while the cell is.
    QString DrawnCell(const TView& view, int item) const;
    // The cell of the first report column of that full name in view
    // `viewIndex`; empty when there is none.
    QString ViewCell(const QString& columnName, int viewIndex) const;

    // --- model values
    // Loads the model series of every report column with a model name from a
    // log manager over a model file (one row per day from the model's first
    // day), then the model cells, and presents the report.
    void LoadModel(TMyLogMgr& model);
    void ComputeModelCells();
    // Where a view's value of column `item` stands against its model: a
    // missing low is the model value - 10 %, a missing high + 10 %.
    TModelBand ModelBand(const TView& view, int item) const;

    // --- column widths (qkuser.ini "GridCols")
    // ColWidths := twice the default for column 0 and the default for the
    // others, then the stored widths; `columns` is the grid's column count.
    void ApplyColWidths(int defaultWidth, int columns);
    void SaveColWidths(int columns);

    // --- batches
    // The batch start the user chose: applied, stored as "LiveBatchStart",
    // model cells and the report computed again.
    void ChangeBatchStart(TDateTime day);
    // Computes and writes the batch file for start ... end (dates, the end
    // day included) and reloads the batch list.  False, after the warning
    // "Batch dates must be within batch parameters", when the dates lie
    // outside the logged data.
    bool DefineBatch(TDateTime start, TDateTime end);
    bool UpdateBatch(const TBatch& batch);
    // Asks "Delete batch commencing <start>?"; on Yes deletes the file and
    // reloads the batch list.  True when deleted.
    bool DeleteBatch(const TBatch& batch);
    // Every batch file of the airspace, in folder order: each Code*.bch of
    // two lines or more, but for those of another airspace whose code
    // begins with this one or the other way round: a file named by another
    // airspace's code and its first day, or one whose name begins with a
    // longer code of another airspace, unless it is named by this
    // airspace's code and its first day.
    std::vector<std::unique_ptr<TBatch>> LoadBatches();
    void ToggleShowBatches();
    // Writes the model file of a batch: the columns with a model name, under
    // that name.  False, after the warning "No batch series are marked for
    // export", when there are none.
    bool SaveBatchAsModel(const TBatch& batch, const QString& path);
    // BatchDir + Code + the start's day number + ".bch".
    QString BatchFilePath(TDateTime start) const;
    // Code + the start as yyyy-mm-dd + ".mdl", the name offered for a model.
    QString ModelFileName(const TBatch& batch) const;
    // The batch that starts on that date, or null.
    const TBatch* FindBatch(TDateTime start) const;
    void SortBatchesNewestFirst();

    // Name: the definition without its "(...)" part; also the airspace's
    // section in site.ini and qkuser.ini.  Code: the text in the
    // parentheses, upper-cased; prefix of series names ("#") and batch files.
    QString Name;
    QString Code;
    bool ReportReady = false;
    QStringList PropertyNames;
    QStringList ReportCols;
    std::vector<std::unique_ptr<TDataSeries>> SeriesList;
    int32_t BatchDays = 0;
    std::vector<std::unique_ptr<TReportDI>> ReportItems;
    std::vector<std::unique_ptr<TDataItem>> ChartItems;
    TDateTime BatchStart = 0;
    TDateTime DayStart = 0;  // time of day at which a report day begins
    TDateTime RangeStart = 0, RangeEnd = 0;
    std::vector<TChartLine> ChartLines;
    std::vector<TView> Views;
    QStringList ChartGroups;
    TDateTime LastDay = 0;  // the last day boundary of the logged data
    bool ModelLoaded = false;
    std::vector<std::unique_ptr<TBatch>> Batches;
    std::array<int32_t, kMaxColumns> ColWidths;
    // What the window's report grid shows (FillGrid).
    TReportGrid Grid;

private:
    class TExprSide : public TExprAirspace {
    public:
        explicit TExprSide(TAirspace& airspace) : airspace_(airspace) {}
        std::string Code() const override;
        std::string Name() const override;
        const TExprSite& Site() const override;
        TDataSeries* FindSeries(std::string_view name) override;
        std::string ReadProperty(std::string_view name, std::string_view defaultValue) const override;
        TAirspace& Owner() const { return airspace_; }

    private:
        TAirspace& airspace_;
    };

    void LoadReportColumns();
    void WriteGridFile() const;
    void WriteBatchFile(const QString& path) const;
    std::unique_ptr<TBatch> ReadBatchFile(const QString& path, const QString& name);
    // Whether a batch file of this name whose first day is `start` is this
    // airspace's (see LoadBatches).
    bool OwnsBatchFile(const QString& name, TDateTime start) const;
    QString CaptionOfBatch() const;

    TSite& site_;
    TExprSide expr_{*this};
};

}  // namespace faldmark
