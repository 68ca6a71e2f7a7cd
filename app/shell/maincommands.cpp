// The Site and Airspace menu commands that hand the report to other
// programs or reset the site's user settings; the texts and files come
// from the core (commands/).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>

#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "commands/editpropsdlg.h"
#include "commands/reporttext.h"
#include "commands/restoredefaults.h"
#include "platform/atomicfile.h"
#include "platform/formats.h"
#include "platform/storedstatus.h"
#include "shell/dialogquestions.h"
#include "shell/main.h"
#include "shell/reportgrid.h"
#include "sites/site.h"

namespace faldmark {

void TForm1::RestoreDefaults1Click() {
    if (!site_) return;
    if (!RestoreDefaults(*site_)) return;
    // Opened again, the airspaces read the default column widths and
    // settings from the empty file.
    SitesComboChange();
}

void TForm1::SiteCopyData1Execute() {
    // Copied as the grids show it, for a spreadsheet of the user's locale.
    const TFormatSettings& fs = ScreenFormats();
    QString text;
    TAirspace* airspace = CurrentAirspace();
    if (pageControl1_->currentWidget() == tabSite_) {
        if (!overview_) return;
        text = CopyOverviewText(*overview_, storedStatus_ ? storedStatus_->SiteName : QString(), fs);
    } else if (airspace && grid_->Airspace() == airspace) {
        text = CopyReportText(*airspace, airspace->Grid, fs);
    } else {
        return;
    }
    QApplication::clipboard()->setText(text);
}

void TForm1::SaveData1Click() {
    TAirspace* airspace = CurrentAirspace();
    if (!airspace || grid_->Airspace() != airspace) return;
    const QString path = DialogQuestions().SaveFileName(this, QStringLiteral("Save Data"),
                                                        QStringLiteral("CSV Files (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty()) return;
    const bool withBatches = airspace->Grid.BatchRows > 0;
    WriteFileAtomically(path, SaveDataText(*airspace, withBatches).toUtf8());
}

void TForm1::Properties1Click() {
    // The values are read again at the next evaluation; the report shown
    // stays as it was computed.
    if (TAirspace* airspace = CurrentAirspace()) EditProperties(*airspace, this);
}

}  // namespace faldmark
