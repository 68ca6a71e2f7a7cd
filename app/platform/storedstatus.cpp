/*
 * Loads the remembered view state from the settings key when constructed and writes it back in
 * Save or, if Save was never called, in the destructor. Construction and Save each open their own
 * TIniReg over the stored RegistryFile, and the destructor reports a failed write instead of
 * throwing.
 */
#include "platform/storedstatus.h"

#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/inireg.h"

namespace faldmark {
namespace {

const QString kKey = QStringLiteral("Settings");

}  // namespace

TStoredStatus::TStoredStatus(const RegistryFile& file) : file_(file) {
    TIniReg reg(kKey, file_);
    SiteName = reg.ReadString(QStringLiteral("SiteName"), QString());
    Airspace = reg.ReadString(QStringLiteral("Airspace"), QString());
    ShowReport = reg.ReadBool(QStringLiteral("ShowReport"), true);
    ShowOverview = reg.ReadBool(QStringLiteral("ShowOverview"), true);
    ViewEnd = reg.ReadFloat(QStringLiteral("ViewEnd"), Date());
    ViewDays = reg.ReadInteger(QStringLiteral("ViewDays"), 7);
    OverviewDays = reg.ReadInteger(QStringLiteral("OverviewDays"), 0);
    IsBatch = reg.ReadBool(QStringLiteral("IsBatch"), false);
    QString charts = reg.ReadString(QStringLiteral("ChartList"), QString());
    // An empty stored value gives an empty list rather than whatever SplitCommaText makes of an
    // empty text.
    ChartList = charts.isEmpty() ? QStringList() : SplitCommaText(charts);
}

TStoredStatus::~TStoredStatus() {
    if (saved_) return;
    try {
        Save();
    } catch (const Error& e) {
        ReportError(e.Message(), kErrorHandled);
    }
}

void TStoredStatus::Save() {
    // This is set before any write, so once Save has been called, even one that throws, the
    // destructor does not try again.
    saved_ = true;
    TIniReg reg(kKey, file_);
    reg.WriteString(QStringLiteral("SiteName"), SiteName);
    reg.WriteString(QStringLiteral("Airspace"), Airspace);
    reg.WriteBool(QStringLiteral("ShowReport"), ShowReport);
    reg.WriteBool(QStringLiteral("ShowOverview"), ShowOverview);
    reg.WriteFloat(QStringLiteral("ViewEnd"), ViewEnd);
    reg.WriteInteger(QStringLiteral("ViewDays"), ViewDays);
    reg.WriteInteger(QStringLiteral("OverviewDays"), OverviewDays);
    reg.WriteBool(QStringLiteral("IsBatch"), IsBatch);
    while (ChartList.size() > kMaxChartList) ChartList.removeLast();
    // ChartList is cut in place just before this, so the object keeps the shortened list: 23
    // entries become 20, and the last 3 are dropped.
    reg.WriteString(QStringLiteral("ChartList"), JoinCommaText(ChartList));
}

}  // namespace faldmark
