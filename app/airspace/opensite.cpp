#include "airspace/opensite.h"

#include <QFileInfo>

#include "airspace/airspace.h"
#include "logmgr/logoptions.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "sites/sitemanager.h"
#include "util/datetime.h"

namespace faldmark {

QString RegisteredSiteFolder(const QString& name) {
    for (const TAddedSite& site : RegisteredSites())
        if (site.Name.compare(name, Qt::CaseInsensitive) == 0) return ToSlashes(site.Folder());
    return QString();
}

std::unique_ptr<TOpenSite> OpenSite(const QString& site) {
    QString folder = ToSlashes(site);
    // A site.ini that is there but cannot be read is the site's, and says so
    // when the site opens.
    if (!DirectoryExists(folder) || !QFileInfo::exists(FindFileIgnoringCase(WithSlash(folder), QStringLiteral("site.ini")))) {
        const QString registered = RegisteredSiteFolder(site);
        if (registered.isEmpty()) {
            if (DirectoryExists(folder)) throw Error(QStringLiteral("No site.ini file found in %1").arg(folder));
            throw Error(QStringLiteral("No site folder or registered site named %1").arg(site));
        }
        folder = registered;
    }

    const TIniReg settings(QStringLiteral("Settings"), RegistryFile(), TIniReg::kReadOnly);
    LogOptions() = TLogOptions::FromSettings();
    // The command line reads a site; it leaves the log files as they are.
    LogOptions().CleanupOnClose = false;
    auto open = std::make_unique<TOpenSite>();
    const int interval = settings.ReadInteger(QStringLiteral("ReportInterval"), 900);
    // An interval that does not divide a day into rows is no grid.
    open->State.ReportInterval = interval > 0 && interval <= 86400 ? interval : 900;

    const QString shared = ReadMainLogDir() + QStringLiteral("qkt.dat");
    if (FileExists(shared)) open->SharedTemplates = std::make_unique<TIniFile>(shared);
    open->Site = std::make_unique<TSite>(folder, open->State, open->SharedTemplates.get());
    TSite& s = *open->Site;
    // What the data sources said is the reason there is no data, when they
    // said anything (a missing data file, a bad source line).
    if (s.LogMgr->GetWidth() == 0)
        throw Error(QStringLiteral("The site %1 has no data").arg(s.Folder) +
                    (s.LogMgr->Errors().isEmpty() ? QString() : QStringLiteral(": ") + s.LogMgr->Errors().join(QStringLiteral("; "))));
    if (s.LogMgr->EndTime() - s.LogMgr->StartTime() < 1)
        throw Error(QStringLiteral("The site %1 has less than one day of data").arg(s.Folder));
    s.CreateAirspaces();
    return open;
}

TAirspace* FindAirspace(TSite& site, const QString& nameOrCode) {
    const QString wanted = nameOrCode.trimmed();
    if (wanted.isEmpty()) return nullptr;
    for (const auto& a : site.Airspaces)
        if (a->Name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return a.get();
    for (const auto& a : site.Airspaces)
        if (!a->Code.isEmpty() && a->Code.compare(wanted, Qt::CaseInsensitive) == 0) return a.get();
    return nullptr;
}

TAirspace& SelectAirspace(TSite& site, const QString& nameOrCode) {
    if (site.Airspaces.empty()) throw Error(QStringLiteral("The site %1 has no airspaces").arg(site.Folder));
    TAirspace* found =
        nameOrCode.trimmed().isEmpty() ? site.Airspaces.front().get() : FindAirspace(site, nameOrCode);
    if (!found) {
        QStringList known;
        for (const auto& a : site.Airspaces) known << a->Name.trimmed() + (a->Code.isEmpty() ? QString() : " (" + a->Code + ")");
        throw Error(QStringLiteral("No airspace %1 in the site; it has: %2").arg(nameOrCode, known.join(QStringLiteral(", "))));
    }
    found->MakeCurrent();
    return *found;
}

bool ParseDate(const QString& text, double& day) { return rillog::ParseIsoDate(text.trimmed().toStdString(), day); }

}  // namespace faldmark
