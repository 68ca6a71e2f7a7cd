// The batch and model commands of an airspace's report as the window runs
// them: the dates its batch dialogs accept, a batch defined, updated or
// deleted with the batch rows shown newest first afterwards, and model
// files loaded from and saved to the site's model folder.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/datetime.h"

namespace faldmark {

class TAirspace;
class TBatch;
class TSite;

// The text a batch date edit keeps when it loses the focus: a date in the
// user's format stays as typed, a date written yyyy-mm-dd becomes the same
// date as BatchDateText writes it; anything else gives nothing (the edit keeps
// the focus).
std::optional<QString> CheckedBatchDate(const QString& text, const TFormatSettings& user);
// A day as the batch dialogs show it: in the user's format, or yyyy-mm-dd
// when that format does not read back (one with month names).
QString BatchDateText(TDateTime day, const TFormatSettings& user);
// The date of a text CheckedBatchDate accepts.
bool ReadBatchDate(const QString& text, const TFormatSettings& user, TDateTime& day);

// "Define Batch": DefineBatch, then the batch rows are shown (switched on as
// "Show Batches" does when they were hidden), newest first.  False after
// DefineBatch's warning.
bool DefineBatchAndShowRows(TAirspace& airspace, TDateTime start, TDateTime end);
// "Update Batch" and "Delete Batch" for the batch at that index of the
// airspace's batch list; the list is newest first again afterwards.  False
// when nothing changed (no such batch, a warning, the question not answered
// Yes).
bool UpdateBatchAt(TAirspace& airspace, int index);
bool DeleteBatchAt(TAirspace& airspace, int index);
// What "Set Batch Start" offers: the current batch's start in the user's
// format.
QString CurrentBatchStartText(const TAirspace& airspace, const TFormatSettings& user);

// The model files (*.mdl) of the site's model folder, by name.
QStringList ModelFiles(const TSite& site);
// Loads the model values of a model file of the site's model folder into the
// airspace and presents its report.
void LoadModelFile(TAirspace& airspace, const QString& fileName);
// The path "Save As Model" offers: the model folder, the airspace's code and
// the batch's start yyyy-mm-dd, ".mdl".
QString OfferedModelPath(const TAirspace& airspace, const TBatch& batch);

}  // namespace faldmark
