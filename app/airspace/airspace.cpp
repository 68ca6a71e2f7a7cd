// Creation of an airspace, its batch start, report columns and views.
#include "airspace/airspace.h"

#include "airspace/daytime.h"
#include "expr/evalstate.h"
#include "expr/exprerror.h"
#include "expr/parse.h"
#include "logmgr/logmgr.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "sites/site.h"
#include "util/textutil.h"

namespace faldmark {

namespace {

// Section of site.ini whose ReportCols, SetStart and Charts entries are used when the airspace's
// own section leaves them blank.
const QString kSite = QStringLiteral("Site");

// The comma-separated names of a list such as "ReportCols", empty ones left out.
QStringList NameList(const QString& text) {
    QStringList names;
    if (text.trimmed().isEmpty()) return names;
    // Each piece is trimmed, so "A, B" gives "A" and "B"; any empty piece that Split returns is
    // kept, and LoadReportColumns skips such names.
    for (const QString& piece : Split(text, u',')) names << piece.trimmed();
    return names;
}

}  // namespace

TAirspace::TAirspace(TSite& site, const QString& definition) : site_(site) {
    Name = RemoveBracketed(definition, false);
    Code = Bracketed(definition, false).toUpper();
    // Every width starts at 5 until ApplyColWidths sets the first columns.
    ColWidths.fill(5);

    const TIniFile& ini = *site_.SiteIni;
    QString cols = ini.ReadString(Name, QStringLiteral("ReportCols"), QString());
    // The airspace's own ReportCols wins; only a blank value falls back to the Site section.
    if (cols.trimmed().isEmpty()) cols = ini.ReadString(kSite, QStringLiteral("ReportCols"), QString());
    ReportCols = NameList(cols);

    TDateTime dayStart = 0;
    // SetStart is read as a time of day, e.g. "06:00" gives 0.25; text that does not parse, or a
    // value outside [0, 1), becomes midnight.
    if (!TryStrToTime(ini.ReadString(kSite, QStringLiteral("SetStart"), QStringLiteral("00:00")), IsoFormats(),
                      dayStart) ||
        dayStart < 0 || dayStart >= 1)
        dayStart = 0;
    DayStart = dayStart;

    // DayStart must be set first: with a log end of 45323.2 and DayStart 0.25, LastDay is
    // 45322.25.
    LastDay = LastDayBoundary(site_.LogMgr->EndTime(), DayStart);

    const QString liveStart = QStringLiteral("LiveBatchStart");
    // A stored LiveBatchStart day number wins over the default of 30 days before LastDay; both go
    // through SetBatchStart, which needs LastDay and DayStart.
    if (site_.UserIni->ValueExists(Name, liveStart))
        SetBatchStart(site_.UserIni->ReadInteger(Name, liveStart, WholeDays(LastDay - 30)));
    else
        SetBatchStart(WholeDays(LastDay - 30));

    QString charts = ini.ReadString(Name, QStringLiteral("Charts"), QString());
    if (charts.trimmed().isEmpty()) charts = ini.ReadString(kSite, QStringLiteral("Charts"), QString());
    ChartGroups = NameList(charts);
    // With no chart groups in either section, the single group "Charts1" is used.
    if (ChartGroups.isEmpty()) ChartGroups << QStringLiteral("Charts1");

    // Columns are created before the views; BuildViews needs BatchStart from SetBatchStart above.
    LoadReportColumns();
    BuildViews();
}

TAirspace::~TAirspace() {
    TEvalState& state = State();
    // Cleared only when it points at this airspace, so another airspace made current stays
    // current.
    if (state.CurrentAirspace == &expr_) state.CurrentAirspace = nullptr;
    state.Parser().SetOwner(nullptr);  // the parser keeps no pointer to a freed airspace
}

TEvalState& TAirspace::State() const { return site_.State(); }

void TAirspace::MakeCurrent() { State().CurrentAirspace = &expr_; }

TAirspace* TAirspace::Current(const TEvalState& state) {
    // A current airspace that is not a TExprSide gives null.
    auto* side = dynamic_cast<TExprSide*>(state.CurrentAirspace);
    return side ? &side->Owner() : nullptr;
}

void TAirspace::SetBatchStart(TDateTime day) {
    // Example with DayStart 0.25 and a log starting at 45000.5: 45000.25 is earlier than the log,
    // so the boundary of the log's day is tried, is still earlier, and BatchStart becomes
    // 45001.25.
    BatchStart = WholeDays(day) + DayStart;
    const TDateTime start = site_.LogMgr->StartTime();
    if (Later(start, BatchStart)) {
        BatchStart = WholeDays(start) + DayStart;
        if (Later(start, BatchStart)) BatchStart += 1;
    }
    // BatchDays is negative when BatchStart lies after LastDay.
    BatchDays = WholeDays(LastDay - BatchStart);
}

void TAirspace::LoadReportColumns() {
    const QString section = QStringLiteral("Report Columns");
    for (const QString& name : ReportCols) {
        if (name.isEmpty()) continue;
        // `from` remembers which file supplied the definition, so an error below can tell where it
        // is written.
        const TIniFile* from = site_.SiteIni.get();
        QString definition = from->ReadString(section, name, QString());
        if (definition.isEmpty() && site_.Templates()) {
            from = site_.Templates();
            definition = from->ReadString(section, name, QString());
        }
        if (definition.isEmpty()) {
            ReportError(QStringLiteral("Cannot find report column ") + name, kErrorHandled);
            continue;
        }
        std::unique_ptr<TReportDI> item;
        try {
            item = std::make_unique<TReportDI>(*this, definition, name);
        } catch (const std::exception& e) {
            // A broken parameter block or table series: the column is left
            // out, and the log tells where it is defined.
            ReportError(from->Where(section, name) + QStringLiteral(", ") + QString::fromUtf8(e.what()), kErrorHandled);
            continue;
        }
        // A column that was created but marked Failed is left out too.
        if (!item->Failed) ReportItems.push_back(std::move(item));
    }
}

void TAirspace::AddSeries(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // A series already in the list is not added again; names the log manager does not know are
        // skipped, and the stored name is the log manager's own spelling.
        if (FindSeries(name)) continue;
        const int index = site_.LogMgr->IndexOfName(QString::fromStdString(name));
        if (index < 0) continue;
        SeriesList.push_back(std::make_unique<TDataSeries>(site_.LogMgr->Names()[index].toStdString()));
    }
}

void TAirspace::AddProperties(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const QString property = QString::fromStdString(name);
        // Each property name is kept once; the comparison is case-sensitive.
        if (!PropertyNames.contains(property)) PropertyNames << property;
    }
}

TDataSeries* TAirspace::FindSeries(std::string_view name) const {
    for (const auto& s : SeriesList)
        if (rillog::SameText(s->Name, name)) return s.get();
    return nullptr;
}

void TAirspace::BuildViews() {
    Views.clear();
    // Same boundary formula as LastDay, taken from the log's current end time.
    const TDateTime end = LastDayBoundary(site_.LogMgr->EndTime(), DayStart);
    // Order matters: ReportRange reads Views[3] as the 30-day view.
    for (int n : {1, 7, 14, 30}) {
        TView view;
        view.Kind = TView::kPeriod;
        view.Start = end - n;
        view.End = end;
        view.Name = QString::number(n);
        // A period reaching before the batch start is cut to it and renamed by its length: with
        // the batch starting 5 days before the end, the 7-, 14- and 30-day views are all named
        // "5".
        if (Later(BatchStart, view.Start)) {
            view.Start = BatchStart;
            view.Name = QString::number(WholeDays(end - BatchStart));
        }
        Views.push_back(std::move(view));
    }
    // The current-batch view is added only when the batch start is not before the log start; its
    // Cells stay empty until ComputeReport.
    if (!Later(site_.LogMgr->StartTime(), BatchStart)) {
        TView current;
        current.Kind = TView::kCurrentBatch;
        current.Name = QStringLiteral("Current ") + site_.BatchType;
        current.Start = BatchStart;
        current.End = end;
        Views.push_back(std::move(current));
    }
}

QString TAirspace::ViewCell(const QString& columnName, int viewIndex) const {
    for (size_t i = 0; i < ReportItems.size(); ++i) {
        if (ReportItems[i]->Name != columnName) continue;
        // The view index is checked only after the column is found, so an unknown column and a bad
        // view both give an empty string.
        if (viewIndex < 0 || viewIndex >= static_cast<int>(Views.size())) return QString();
        // Cells are indexed by the column's position in ReportItems; value() gives an empty string
        // for a missing cell.
        return Views[static_cast<size_t>(viewIndex)].Cells.value(static_cast<qsizetype>(i));
    }
    return QString();
}

void TAirspace::ApplyColWidths(int defaultWidth, int columns) {
    // With a default of 64, column 0 gets 128 and the rest 64; stored GridCols entries then
    // override by position, an entry that is not a number keeps the default, and entries past n
    // are ignored.
    const int n = std::min(columns, kMaxColumns);
    for (int c = 0; c < n; ++c) ColWidths[static_cast<size_t>(c)] = c == 0 ? 2 * defaultWidth : defaultWidth;
    const QString stored = site_.UserIni->ReadString(Name, QStringLiteral("GridCols"), QString());
    if (stored.isEmpty()) return;
    const QStringList widths = stored.split(u',');
    for (int c = 0; c < n && c < widths.size(); ++c) {
        bool ok = false;
        const int w = widths[c].trimmed().toInt(&ok);
        if (ok) ColWidths[static_cast<size_t>(c)] = w;
    }
}

void TAirspace::SaveColWidths(int columns) {
    QStringList widths;
    // The same column count is written, so ApplyColWidths with that count reads each width back.
    for (int c = 0; c < std::min(columns, kMaxColumns); ++c) widths << QString::number(ColWidths[static_cast<size_t>(c)]);
    site_.UserIni->WriteString(Name, QStringLiteral("GridCols"), widths.join(u','));
}

// TExprSide forwards each call to the owning airspace.
std::string TAirspace::TExprSide::Code() const { return airspace_.Code.toStdString(); }

std::string TAirspace::TExprSide::Name() const { return airspace_.Name.toStdString(); }

const TExprSite& TAirspace::TExprSide::Site() const { return airspace_.site_; }

TDataSeries* TAirspace::TExprSide::FindSeries(std::string_view name) { return airspace_.FindSeries(name); }

std::string TAirspace::TExprSide::ReadProperty(std::string_view name, std::string_view defaultValue) const {
    // The property is read from the airspace's own site.ini section; name and default are taken as
    // UTF-8.
    return airspace_.site_.SiteIni
        ->ReadString(airspace_.Name, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                     QString::fromUtf8(defaultValue.data(), static_cast<qsizetype>(defaultValue.size())))
        .toStdString();
}

}  // namespace faldmark
