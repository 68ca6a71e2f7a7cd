// The report's batch and model commands: the Airspace menu's "Define
// Batch...", "Update Batch", "Delete Batch" and "Show Batches", and the
// report grid's pop-up menu.  The dialogs ask, the core does the work
// (commands/batchcommands.h), the grid shows the result.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>

#include "airspace/airspace.h"
#include "commands/batchcommands.h"
#include "commands/batchdlg.h"
#include "commands/importmodeldlg.h"
#include "platform/formats.h"
#include "shell/main.h"
#include "shell/reportgrid.h"
#include "sites/site.h"

namespace faldmark {

namespace {

// Touches the action only when its state differs, so repeated updates leave unchanged actions
// alone.
void Enable(QAction* action, bool on) {
    if (action->isEnabled() != on) action->setEnabled(on);
}

}  // namespace

// The pop-up menu's Update and Delete share the handlers of the Airspace menu's Update Batch and
// Delete Batch.
void TForm1::ConnectBatchCommands() {
    connect(actions_.NewBatch1, &QAction::triggered, this, &TForm1::NewBatch1Click);
    connect(actions_.UpdateBatch1, &QAction::triggered, this, &TForm1::UpdateBatch1Click);
    connect(actions_.Update1, &QAction::triggered, this, &TForm1::UpdateBatch1Click);
    connect(actions_.DeleteBatch1, &QAction::triggered, this, &TForm1::DeleteBatch1Click);
    connect(actions_.Delete1, &QAction::triggered, this, &TForm1::DeleteBatch1Click);
    connect(actions_.HistoricalBatch1, &QAction::triggered, this, &TForm1::HistoricalBatch1Click);
    connect(actions_.SetBatchStart1, &QAction::triggered, this, &TForm1::SetBatchStart1Click);
    connect(actions_.ModelData1, &QAction::triggered, this, &TForm1::ModelData1Click);
    connect(actions_.SaveAsModel1, &QAction::triggered, this, &TForm1::SaveAsModel1Click);
}

// Rows 1 to Views.size() are the views, row r holding Views[r-1]; with three views, row 2 is
// Views[1]. Set Batch Start is on only for the current-batch view. The batch commands follow
// SelectedBatchIndex, which checks the current airspace rather than the one passed in.
void TForm1::UpdateBatchCommands(TAirspace* airspace) {
    const bool shown = airspace && grid_->Airspace() == airspace;
    const int row = shown ? grid_->SelectedRow() : 0;
    bool currentBatchRow = false;
    if (shown && row >= 1 && row <= static_cast<int>(airspace->Views.size()))
        currentBatchRow = airspace->Views[static_cast<size_t>(row - 1)].Kind == TView::kCurrentBatch;
    const bool batchRow = SelectedBatchIndex() >= 0;
    Enable(actions_.NewBatch1, airspace != nullptr);
    Enable(actions_.HistoricalBatch1, airspace != nullptr);
    Enable(actions_.SetBatchStart1, currentBatchRow);
    for (QAction* a : {actions_.UpdateBatch1, actions_.Update1, actions_.DeleteBatch1, actions_.Delete1,
                       actions_.SaveAsModel1})
        Enable(a, batchRow);
}

// Batch rows follow the views: with ViewRows 3, row 5 gives index 1. An index past the end of
// Batches gives -1, as do a view row and an airspace the grid is not showing.
int TForm1::SelectedBatchIndex() const {
    TAirspace* airspace = CurrentAirspace();
    if (!airspace || grid_->Airspace() != airspace) return -1;
    const int row = grid_->SelectedRow();
    if (!grid_->IsBatchRow(row)) return -1;
    const int index = row - grid_->ViewRows() - 1;
    return index < static_cast<int>(airspace->Batches.size()) ? index : -1;
}

// The dialog is kept between uses. Formats are set again each time, so a preference change shows.
// The grid is redrawn only when the core reports that the batch was defined.
void TForm1::NewBatch1Click() {
    TAirspace* airspace = CurrentAirspace();
    if (!airspace) return;
    if (!newBatchDlg_) newBatchDlg_ = new TNewBatchDlg(this);
    newBatchDlg_->SetUserFormats(ScreenFormats());
    if (newBatchDlg_->exec() != QDialog::Accepted) return;
    TDateTime start = 0, end = 0;
    if (!newBatchDlg_->Dates(start, end)) return;
    if (DefineBatchAndShowRows(*airspace, start, end)) grid_->ShowReport(airspace);
}

// Does nothing when no batch row is selected or the core reports no change.
void TForm1::UpdateBatch1Click() {
    TAirspace* airspace = CurrentAirspace();
    const int index = SelectedBatchIndex();
    if (airspace && index >= 0 && UpdateBatchAt(*airspace, index)) grid_->ShowReport(airspace);
}

void TForm1::DeleteBatch1Click() {
    TAirspace* airspace = CurrentAirspace();
    const int index = SelectedBatchIndex();
    if (airspace && index >= 0 && DeleteBatchAt(*airspace, index)) grid_->ShowReport(airspace);
}

void TForm1::HistoricalBatch1Click() {
    TAirspace* airspace = CurrentAirspace();
    if (!airspace) return;
    airspace->ToggleShowBatches();
    grid_->ShowReport(airspace);
}

// PresentReport rather than ShowReport: the chart tabs and the date boxes are rebuilt as well as
// the grid.
void TForm1::SetBatchStart1Click() {
    TAirspace* airspace = CurrentAirspace();
    if (!airspace) return;
    if (!batchStartDlg_) batchStartDlg_ = new TBatchStartDlg(this);
    const TFormatSettings& user = ScreenFormats();
    batchStartDlg_->SetUserFormats(user);
    batchStartDlg_->edBatchStart->setText(CurrentBatchStartText(*airspace, user));
    if (batchStartDlg_->exec() != QDialog::Accepted) return;
    TDateTime day = 0;
    if (!batchStartDlg_->Start(day)) return;
    grid_->viewport()->repaint();
    airspace->ChangeBatchStart(day);
    PresentReport(*airspace);
}

// Needs an open site. With no model files it says so and shows no dialog.
void TForm1::ModelData1Click() {
    TAirspace* airspace = CurrentAirspace();
    if (!site_ || !airspace) return;
    const QStringList files = ModelFiles(*site_);
    if (files.isEmpty()) {
        ShowMessage(QStringLiteral("No model data is available for this site"), MessageKind::Information);
        return;
    }
    if (!importModelDlg_) importModelDlg_ = new TImportModelDlg(this);
    importModelDlg_->SetFiles(files);
    if (importModelDlg_->exec() != QDialog::Accepted) return;
    // After loading, the grid is switched to show the model before the report is presented again.
    LoadModelFile(*airspace, importModelDlg_->ModelFile());
    grid_->SetShowModel(true);
    PresentReport(*airspace);
}

// SelectedBatchIndex has already bounds-checked the index against Batches.
void TForm1::SaveAsModel1Click() {
    TAirspace* airspace = CurrentAirspace();
    const int index = SelectedBatchIndex();
    if (!airspace || index < 0) return;
    const TBatch& batch = *airspace->Batches[static_cast<size_t>(index)];
    QFileDialog dialog(this, QStringLiteral("Save As Model"), OfferedModelPath(*airspace, batch),
                       QStringLiteral("Model Data Files (*.mdl)"));
    dialog.setObjectName(QStringLiteral("SaveAsModelDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Appends ".mdl" when the chosen name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("mdl"));
    // The dialog is Qt's own rather than the platform's, so it is a widget that carries the object
    // name set above.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    airspace->SaveBatchAsModel(batch, dialog.selectedFiles().first());
}

}  // namespace faldmark
