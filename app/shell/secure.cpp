#include "shell/secure.h"

#include <QFile>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "shell/encr.h"

namespace faldmark {
namespace {

const QString kSettings = QStringLiteral("Settings");

QString SiteKey(const QString& name) { return QStringLiteral("Sites\\") + name; }

// The stored Path of a site, or "" when it has none.
QString StoredPath(const RegDocument& doc, const QString& siteName) {
    const RegValue* v = doc.FindValue(TIniReg::SectionOf(SiteKey(siteName)), QStringLiteral("Path"));
    return v && v->kind == RegValue::String ? v->text : QString();
}

QByteArray ReadPackage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Cannot open file %1: %2").arg(path, f.errorString()));
    // A site data package holds at most a few hundred files of 35,000 bytes;
    // anything far larger is no package.
    constexpr qint64 kMaxPackageBytes = 64 * 1024 * 1024;
    if (f.size() > kMaxPackageBytes)
        throw Error(QStringLiteral("%1 is larger than %2 bytes: no package").arg(path).arg(kMaxPackageBytes));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file %1: %2").arg(path, f.errorString()));
    return data;
}

void DeletePackage(const QString& path) {
    QFile f(path);
    if (!f.remove()) throw Error(QStringLiteral("Cannot delete file %1: %2").arg(path, f.errorString()));
}

// The sub-folder of the site for a package file, by its extension.
QString FolderForExtension(const QString& name) {
    const QString upper = name.toUpper();
    if (upper.endsWith(QStringLiteral(".CSV"))) return QStringLiteral("csvdata");
    if (upper.endsWith(QStringLiteral(".BCH"))) return QStringLiteral("batches");
    if (upper.endsWith(QStringLiteral(".QKC"))) return QStringLiteral("qkcdata");
    return QString();
}

}  // namespace

const QString TSecure::kInitFileName = QStringLiteral("qkinit.dat");
const QString TSecure::kSiteDataFileName = QStringLiteral("qksitedata.dat");

QByteArray InitFilePassword(const RegistryFile& registry) {
    return TIniReg(kSettings, registry, TIniReg::kReadOnly).ReadString(QStringLiteral("InitFilePassword"), QStringLiteral("pazutkenoc38f")).toLatin1();
}

QByteArray ServerFilePassword(const RegistryFile& registry) {
    return TIniReg(kSettings, registry, TIniReg::kReadOnly).ReadString(QStringLiteral("FilePassword"), QStringLiteral("tobnaqelfrum")).toLatin1();
}

TSecure::TSecure(const TProgramFolders& folders, const RegistryFile& registry) : registry_(registry) {
    TIniReg settings(kSettings, registry_);
    UserP = settings.ReadString(QStringLiteral("UserP"), QStringLiteral("wabeskint"));
    UserN = settings.ReadString(QStringLiteral("UserN"), QStringLiteral("DemoUser"));
    if (folders.MainLogDir.isEmpty()) return;

    const QString initFile = FindFileIgnoringCase(folders.ProgramFolder, kInitFileName);
    if (!folders.ProgramFolder.isEmpty() && FileExists(initFile)) {
        try {
            ProcessInitFile(folders.MainLogDir, initFile);
        } catch (const std::exception& e) {
            ReportError(QStringLiteral("Error occurred during processing initialization file") + initFile +
                            QStringLiteral(" - ") + QString::fromStdString(e.what()),
                        kErrorAbort);
        }
    }
    for (const QString& folder : {folders.MainLogDir, folders.DropFolder}) {
        if (folder.isEmpty()) continue;
        const QString siteData = FindFileIgnoringCase(folder, kSiteDataFileName);
        if (!FileExists(siteData)) continue;
        try {
            ProcessSiteData(siteData, folders.MainLogDir);
        } catch (const std::exception& e) {
            ReportError(QStringLiteral("Faldmark Error occurred during processing of site data file ") +
                            WithSlash(folder) + kSiteDataFileName + QStringLiteral(" - ") +
                            QString::fromStdString(e.what()),
                        kErrorAbort);
        }
    }
}

TInitPackage TSecure::ProcessInitFile(const QString& base, const QString& file) {
    // Decrypted into memory: the credentials never touch the disk in clear.
    const TInitPackage package = ParseInitPackage(TCrypt(InitFilePassword(registry_)).DecryptToMemory(file, false));

    // Folders first, then every setting in one change: a failure leaves the
    // settings as they were.
    const RegDocument before = *registry_.Read();
    for (const TInitSite& site : package.Sites) {
        QString path = StoredPath(before, site.Name);
        if (path.isEmpty()) path = base;
        EnsureFolder(ToSlashes(path) + site.Name);
    }
    registry_.Modify([&](RegDocument& doc) {
        const QString settings = TIniReg::SectionOf(kSettings);
        doc.SetValue(settings, RegValue::MakeString(QStringLiteral("UserN"), package.UserName));
        doc.SetValue(settings, RegValue::MakeString(QStringLiteral("UserP"), package.Password));
        for (const TInitSite& site : package.Sites) {
            const QString section = TIniReg::SectionOf(SiteKey(site.Name));
            QString path = StoredPath(doc, site.Name);
            if (path.isEmpty()) path = base;
            doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), path));
            doc.SetValue(section, RegValue::MakeString(QStringLiteral("SiteID"), site.SiteID));
            doc.SetValue(section, RegValue::MakeDWord(QStringLiteral("ServerIndex"), static_cast<quint32>(site.ServerIndex)));
        }
    });
    UserN = package.UserName;
    UserP = package.Password;
    DeletePackage(file);
    return package;
}

TSiteDataPackage TSecure::ProcessSiteData(const QString& file, const QString& base) {
    const TSiteDataPackage package = ParseSiteDataPackage(ReadPackage(file));

    const QString section = TIniReg::SectionOf(SiteKey(package.SiteName));
    QString path;
    registry_.Modify([&](RegDocument& doc) {
        path = StoredPath(doc, package.SiteName);
        if (path.isEmpty()) {
            path = base;
            doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), path));
        }
        doc.SetValue(section, RegValue::MakeString(QStringLiteral("SiteID"), package.SiteID));
        doc.SetValue(section, RegValue::MakeDWord(QStringLiteral("ServerIndex"), static_cast<quint32>(package.ServerIndex)));
    });
    const QString siteFolder = WithSlash(ToSlashes(path) + package.SiteName);
    EnsureFolder(siteFolder);

    for (const TPackageFile& f : package.Files) {
        QString folder, name = f.Name;
        if (name.compare(QStringLiteral("qkt.dat"), Qt::CaseInsensitive) == 0) {
            // The shared templates file, under the name the program opens.
            folder = WithSlash(base);
            name = QStringLiteral("qkt.dat");
        } else {
            const QString sub = FolderForExtension(f.Name);
            folder = sub.isEmpty() ? siteFolder : WithSlash(FindFileIgnoringCase(siteFolder, sub));
        }
        EnsureFolder(folder);
        WriteFileAtomically(FindFileIgnoringCase(folder, name), f.Content);
    }
    DeletePackage(file);
    return package;
}

}  // namespace faldmark
