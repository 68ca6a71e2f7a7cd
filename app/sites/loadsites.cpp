#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "sites/sitekeys.h"
#include "sites/sites.h"

namespace faldmark {
namespace {

// Old layout: one value per site under "Sites" holding the full path of the
// site folder.  Each becomes the key "Sites\<folder name>" in one change, so
// an entry is converted whole or not at all.
void ConvertOldEntries(const RegistryFile& registry) {
    TIniReg sites(kSitesKey, registry);
    for (const QString& valueName : sites.GetValueNames()) {
        const QString stored = ToSlashes(sites.ReadString(valueName, QString()));
        QString path = stored.toLower();
        if (path.isEmpty()) continue;
        // The entries come from Windows, where case did not matter; here a
        // folder that exists keeps the spelling it has on disk.
        if (const QString onDisk = ResolvePathIgnoringCase(path); DirectoryExists(onDisk)) path = onDisk;
        while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = path.mid(slash + 1);
        const QString parent = path.left(slash + 1);
        if (!IsPlainFileName(name)) throw Error(QStringLiteral("No site folder name in %1").arg(stored));

        const QString siteIni = FindFileIgnoringCase(parent + name, QStringLiteral("site.ini"));
        const QString siteId = FileExists(siteIni) ? TIniFile(siteIni).ReadString(QStringLiteral("Site"),
                                                                                   QStringLiteral("SiteID"), QString())
                                                   : QString();
        const QString oldSection = TIniReg::SectionOf(kSitesKey);
        const QString newSection = TIniReg::SectionOf(kSitesKey + u'\\' + name);
        registry.Modify([&](RegDocument& doc) {
            doc.SetValue(newSection, RegValue::MakeString(QStringLiteral("Path"), parent));
            doc.SetValue(newSection, RegValue::MakeDWord(QStringLiteral("ServerIndex"), 0));
            doc.SetValue(newSection, RegValue::MakeString(QStringLiteral("SiteID"), siteId));
            doc.DeleteValue(oldSection, valueName);
        });
    }
}

void RegisterDemoSite(const TProgramFolders& folders, const RegistryFile& registry) {
    const QString section = TIniReg::SectionOf(kSitesKey + u'\\' + QLatin1String(kDemoSiteName));
    registry.Modify([&](RegDocument& doc) {
        doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), folders.MainLogDir));
        doc.SetValue(section, RegValue::MakeDWord(QStringLiteral("ServerIndex"), 0));
        doc.SetValue(section, RegValue::MakeString(QStringLiteral("SiteID"), QLatin1String(kDemoSiteID)));
    });
    try {
        EnsureFolder(folders.MainLogDir + QLatin1String(kDemoSiteName));
    } catch (const Error& e) {
        ReportError(e.Message(), kErrorHandled);
    }
}

// The list is read again after every change of the sites; a site that stays
// hidden is told of in the error log once a run, not at every reading.
void ReportOncePerRun(const QString& message) {
    static QSet<QString> reported;
    if (reported.contains(message)) return;
    reported.insert(message);
    ReportError(message, kErrorHandled);
}

// Rewrites the first column of the site's CSV, batch and model files with
// ISO dates, once; a failure leaves the flag unset so that the next start
// tries again.
void CheckDateFormats(TRegSite& site) {
    try {
        if (site.Reg.ReadBool(QStringLiteral("DateFormatChecked"), false)) return;
    } catch (const RegistryError& e) {
        ReportOncePerRun(QStringLiteral("The dates of site %1 are not checked: %2").arg(site.Name, e.Message()));
        return;
    }
    try {
        ConvertDatesInFolder(FindFileIgnoringCase(site.Folder, QStringLiteral("csvdata")), QStringLiteral("csv"));
        ConvertDatesInFolder(FindFileIgnoringCase(site.Folder, QStringLiteral("batches")), QStringLiteral("bch"));
        ConvertDatesInFolder(FindFileIgnoringCase(site.Folder, QStringLiteral("mdldata")), QStringLiteral("mdl"));
        site.Reg.WriteBool(QStringLiteral("DateFormatChecked"), true);
    } catch (const std::exception&) {
    }
}

}  // namespace

TSiteList LoadSites(const TProgramFolders& folders, const RegistryFile& registry, bool* conversionFailed) {
    if (conversionFailed) *conversionFailed = false;
    try {
        ConvertOldEntries(registry);
    } catch (const std::exception&) {
        ReportError(QStringLiteral("Faldmark error occurred while converting registry site entries to version 2 format"),
                    kErrorFatal);
        if (conversionFailed) *conversionFailed = true;
        return {};
    }

    QStringList names = TIniReg(kSitesKey, registry).GetKeyNames();
    if (names.isEmpty() && !folders.MainLogDir.isEmpty()) {
        RegisterDemoSite(folders, registry);
        names = {QLatin1String(kDemoSiteName)};
    }

    // Every site's identifier, so that a dropped file goes to the site with
    // the longest identifier its name begins with.
    QStringList siteIds;
    for (const QString& name : names) {
        try {
            siteIds << TIniReg(QStringLiteral("Sites\\") + name, registry).ReadString(QStringLiteral("SiteID"), QString());
        } catch (const Error&) {
            // Reported below, when the site itself is read.
        }
    }

    // Mostly nothing was dropped: one look at the drop folder for all sites
    // instead of one per site.
    const QString dropFolder = !folders.DropFolder.isEmpty() && DirectoryExists(folders.DropFolder) &&
                                       !FindFiles(WithSlash(folders.DropFolder), QStringLiteral("*")).isEmpty()
                                   ? folders.DropFolder
                                   : QString();
    TSiteList sites;
    for (const QString& name : names) {
        try {
            sites.push_back(std::make_unique<TRegSite>(name, dropFolder, registry, siteIds));
        } catch (const ESiteFolderMissing& e) {
            ReportOncePerRun(e.Message());
        } catch (const Error& e) {
            // A value stored with another type, a site.ini that cannot be read.
            ReportOncePerRun(QStringLiteral("Site %1 is not listed: %2").arg(name, e.Message()));
        }
    }
    for (auto& site : sites) CheckDateFormats(*site);

    // Each display name made once, not at every comparison.
    std::vector<std::pair<QString, std::unique_ptr<TRegSite>>> named;
    named.reserve(sites.size());
    for (auto& site : sites) named.emplace_back(site->DisplayName(), std::move(site));
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (size_t i = 0; i < named.size(); ++i) sites[i] = std::move(named[i].second);
    return sites;
}

TRegSite* FindSite(const TSiteList& sites, const QString& name) {
    for (const auto& site : sites)
        if (site->Name.compare(name, Qt::CaseInsensitive) == 0) return site.get();
    return nullptr;
}

}  // namespace faldmark
