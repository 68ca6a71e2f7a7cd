/*
 * Runs an airspace's batch and model commands: reading and writing batch dates, defining, updating
 * and deleting batches, and loading model files. Dates are read in the user's format first and the
 * default format second. They are written in the user's format only when that text reads back to
 * the same day. A successful batch change re-sorts the batches newest first and refills the grid;
 * a failed one leaves both as they were.
 */
#include "commands/batchcommands.h"

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "airspace/reportswitches.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "logmgr/logmgr.h"
#include "sites/site.h"

namespace faldmark {

namespace {

// After a define, update or delete the list is in folder order.
void ShowBatchesNewestFirst(TAirspace& airspace) {
    airspace.SortBatchesNewestFirst();
    airspace.FillGrid();
}

const TBatch* BatchAt(const TAirspace& airspace, int index) {
    // Any index outside the list, negative ones included, gives nullptr, which the callers turn
    // into false.
    if (index < 0 || index >= static_cast<int>(airspace.Batches.size())) return nullptr;
    return airspace.Batches[static_cast<size_t>(index)].get();
}

}  // namespace

bool ReadBatchDate(const QString& text, const TFormatSettings& user, TDateTime& day) {
    const QString trimmed = text.trimmed();
    if (TryStrToDate(trimmed, user, day)) return true;
    // The default record is the ISO one: yyyy-mm-dd.
    return TryStrToDate(trimmed, TFormatSettings(), day);
}

QString BatchDateText(TDateTime day, const TFormatSettings& user) {
    const QString text = DateToStr(day, user);
    TDateTime back = 0;
    // Only the whole day has to survive the round trip, so a time of day in day does not push the
    // text to the default format.
    if (TryStrToDate(text, user, back) && WholeDays(back) == WholeDays(day)) return text;
    return DateToStr(day, TFormatSettings());
}

std::optional<QString> CheckedBatchDate(const QString& text, const TFormatSettings& user) {
    TDateTime day = 0;
    // The text is returned as typed, surrounding blanks included, when the user's format reads it;
    // only a text read by the default format is rewritten.
    if (TryStrToDate(text.trimmed(), user, day)) return text;
    if (!ReadBatchDate(text, user, day)) return std::nullopt;
    return BatchDateText(day, user);
}

bool DefineBatchAndShowRows(TAirspace& airspace, TDateTime start, TDateTime end) {
    if (!airspace.DefineBatch(start, end)) return false;
    // Sorted before either branch, so whichever call shows the rows shows them newest first.
    airspace.SortBatchesNewestFirst();
    if (!ReportSwitches().ShowBatches)
        airspace.ToggleShowBatches();
    else
        airspace.FillGrid();
    return true;
}

bool UpdateBatchAt(TAirspace& airspace, int index) {
    const TBatch* batch = BatchAt(airspace, index);
    if (!batch || !airspace.UpdateBatch(*batch)) return false;
    ShowBatchesNewestFirst(airspace);
    return true;
}

bool DeleteBatchAt(TAirspace& airspace, int index) {
    const TBatch* batch = BatchAt(airspace, index);
    if (!batch || !airspace.DeleteBatch(*batch)) return false;
    ShowBatchesNewestFirst(airspace);
    return true;
}

QString CurrentBatchStartText(const TAirspace& airspace, const TFormatSettings& user) {
    for (const TView& view : airspace.Views)
        if (view.Kind == TView::kCurrentBatch) return BatchDateText(view.Start, user);
    // The first view of kind kCurrentBatch wins; with none, the airspace's own BatchStart is
    // offered.
    return BatchDateText(airspace.BatchStart, user);
}

QStringList ModelFiles(const TSite& site) { return FindFiles(site.ModelDir, QStringLiteral("*.mdl")); }

void LoadModelFile(TAirspace& airspace, const QString& fileName) {
    // A blank site-file field: the model is CSV data of the model folder
    // (named by its path: its spelling on disk may differ from "mdldata").
    QString folder = airspace.Site().ModelDir;
    if (folder.endsWith(u'/')) folder.chop(1);
    auto model = airspace.Site().SingleSourceLogMgr(QuoteIfNeeded(folder) + u',' + QuoteIfNeeded(fileName) +
                                                    QStringLiteral(", ,csv"));
    airspace.LoadModel(*model);
}

QString OfferedModelPath(const TAirspace& airspace, const TBatch& batch) {
    return airspace.Site().ModelDir + airspace.ModelFileName(batch);
}

}  // namespace faldmark
