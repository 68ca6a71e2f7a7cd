#include "servertree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "download/servername.h"
#include "farms.h"
#include "platform/encr.h"
#include "platform/inifile.h"
#include "util/datetime.h"

namespace rillog::farmgen {

namespace {

using faldmark::LocalToServerName;
using faldmark::TCrypt;

// The password of the files every user may fetch: the server index, the
// shared templates and the access files.
const QByteArray kServerFilePassword = "tobnaqelfrum";
const QString kListingPage = QStringLiteral("tovandir.html");
const char kIndexHeader[] = "*** Vostrel-Tovan server-index ***";
// The flags of the one server line: the default server, with a listing
// page in every folder.
constexpr int kServerFlags = 1 | 2;
// The access flag that grants reading the site's data.
constexpr int kReadAccess = 2;

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct TLogName {
    QString name;
    TDateTime stamp = 0;  // the download's time
    int spanDay = 0;      // the day the file's records belong to
};

// procId-yyyy-mm-dd-hhmm.qkd; a daily download runs a little after the
// midnight that ends its day.
bool ReadLogName(const QString& name, const QString& procId, TLogName& out) {
    static const QRegularExpression pattern(QStringLiteral("^(.+)-(\\d{4})-(\\d\\d)-(\\d\\d)-(\\d\\d)(\\d\\d)\\.qkd$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch() || m.captured(1).compare(procId, Qt::CaseInsensitive) != 0) return false;
    TDateTime day = 0;
    if (!EncodeDate(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), day)) return false;
    const int hour = m.captured(5).toInt(), minute = m.captured(6).toInt();
    if (hour > 23 || minute > 59) return false;
    out.name = name;
    out.stamp = day + EncodeTime(hour, minute, 0);
    out.spanDay = static_cast<int>(day) - 1;
    return true;
}

std::vector<TLogName> ReadLogNames(const QString& folder, const QString& procId) {
    std::vector<TLogName> logs;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.qkd")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        TLogName log;
        if (ReadLogName(name, procId, log)) logs.push_back(log);
    }
    std::sort(logs.begin(), logs.end(), [](const TLogName& a, const TLogName& b) { return a.stamp < b.stamp; });
    return logs;
}

QByteArray ReadWhole(const QString& path, std::string& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot read " + path.toStdString() + ": " + f.errorString().toStdString();
        return {};
    }
    return f.readAll();
}

// One file of the tree: its bytes as served and the time its listing shows.
struct TServedFile {
    QString name;  // server name
    QByteArray bytes;
    TDateTime modified = 0;
};

struct TServedFolder {
    QString path;  // from the tree's root, with a trailing "/"
    std::vector<TServedFile> files;
    std::vector<QString> folders;  // server names of the sub-folders
};

// "13-Dec-2026 18:34", as a web server's folder index shows a time.
QString ListingTime(TDateTime t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const DateParts p = DecodeDateTime(t);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(p.day, 2, 10, QChar(u'0'))
        .arg(QLatin1String(kMonths[p.month - 1]))
        .arg(p.year)
        .arg(p.hour, 2, 10, QChar(u'0'))
        .arg(p.minute, 2, 10, QChar(u'0'));
}

// A fancy folder index: sorting links in the heading, the parent folder's
// absolute link, then one line per entry with its time and size.
QByteArray ListingPage(const TServedFolder& folder, TDateTime folderTime) {
    const QString parent = folder.path.section(u'/', 0, -3, QString::SectionIncludeTrailingSep);
    QString html = QStringLiteral(
                       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n<html>\n <head>\n"
                       "  <title>Index of %1</title>\n </head>\n <body>\n<h1>Index of %1</h1>\n"
                       "<pre><img src=\"/icons/blank.gif\" alt=\"Icon \"> <a href=\"?C=N;O=D\">Name</a>"
                       "                    <a href=\"?C=M;O=A\">Last modified</a>      <a href=\"?C=S;O=A\">Size</a>"
                       "  <a href=\"?C=D;O=A\">Description</a><hr>"
                       "<img src=\"/icons/back.gif\" alt=\"[PARENTDIR]\"> <a href=\"%2\">Parent Directory</a>"
                       "                             -   \n")
                       .arg(folder.path, parent.isEmpty() ? QStringLiteral("/") : parent);
    auto line = [&html](const QString& icon, const QString& href, TDateTime time, const QString& size) {
        html += QStringLiteral("<img src=\"/icons/%1\" alt=\"[   ]\"> <a href=\"%2\">%2</a>%3 %4  %5  \n")
                    .arg(icon, href, QString(std::max<qsizetype>(1, 24 - href.size()), u' '), ListingTime(time),
                         size.rightJustified(8));
    };
    for (const QString& sub : folder.folders) line(QStringLiteral("folder.gif"), sub + u'/', folderTime, QStringLiteral("-"));
    for (const TServedFile& f : folder.files)
        line(QStringLiteral("unknown.gif"), f.name, f.modified, QString::number(f.bytes.size()));
    html += QStringLiteral("<hr></pre>\n</body></html>\n");
    return html.toUtf8();
}

bool WriteServedFile(const QString& path, const QByteArray& bytes, TDateTime modified, std::string& error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        error = "cannot write " + path.toStdString() + ": " + f.errorString().toStdString();
        return false;
    }
    // The file's own time matches its listing, so a web server's
    // Last-Modified agrees with the listing page (set after the last write
    // has reached the file).
    const QDateTime when(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(modified))),
                         QTime(0, 0).addMSecs(static_cast<int>(std::lround((modified - std::floor(modified)) * 86400000.0)) % 86400000));
    f.flush();
    f.setFileTime(when, QFileDevice::FileModificationTime);
    return true;
}

bool WriteFolder(const QString& root, const TServedFolder& folder, TDateTime folderTime, std::string& error) {
    const QString dir = root + folder.path;
    if (!QDir().mkpath(dir)) {
        error = "cannot create " + dir.toStdString();
        return false;
    }
    for (const TServedFile& f : folder.files)
        if (!WriteServedFile(dir + f.name, f.bytes, f.modified, error)) return false;
    return WriteServedFile(dir + kListingPage, ListingPage(folder, folderTime), folderTime, error);
}

// The access file: an 8-byte header, then 76-byte user records: the name
// (21 bytes, zero-padded), the length L of the encrypted access text
// (32-bit little-endian) and a 51-byte block holding it, encrypted with the
// user's password.
QByteArray AccessFile(const std::string& user, const std::string& password, int flags, const std::string& fileKey,
                      std::string& error) {
    const QByteArray text = "STATUS," + QByteArray::number(flags) + "," + QByteArray::fromStdString(fileKey);
    QByteArray sealed = TCrypt(QByteArray::fromStdString(password)).EncryptToProtected(text);
    sealed.chop(4);  // the record keeps its own length
    if (user.size() > 20 || sealed.size() > 51) {
        error = "the user name (at most 20 characters) or the file key (at most 38) is too long for the access file";
        return {};
    }
    QByteArray file("QKACC\x01\x00\x00", 8);
    QByteArray record(76, '\0');
    std::copy(user.begin(), user.end(), record.begin());
    const auto n = static_cast<uint32_t>(sealed.size());
    for (int i = 0; i < 4; ++i) record[21 + i] = static_cast<char>((n >> (8 * i)) & 0xff);
    std::copy(sealed.begin(), sealed.end(), record.begin() + 25);
    return file + record;
}

// A lookup table of the breed's targets by age in days, as the maker ships
// them beside a site's data.
QByteArray TargetsTable() {
    QByteArray text = "Age,TargetWeight,TargetTemp\r\n";
    for (int age = 0; age <= static_cast<int>(kDemoGrowDays); ++age)
        text += QByteArray::number(age) + "," + QByteArray::number(42 + 20 * age + 1.2 * age * age, 'f', 0) + "," +
                QByteArray::number(std::max(20.0, 33.0 - 0.3 * age), 'f', 1) + "\r\n";
    return text;
}

// Days since 1899-12-30 of the local file time t.
TDateTime ToDateTime(const QDateTime& t) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

bool WriteServerTree(const TServerTreeParams& params, TServerTreeSummary& summary, std::string& error) {
    const QString farmDir = QDir(Q(params.farmFolder)).absolutePath() + u'/';
    const QString root = QDir(Q(params.folder)).absolutePath();
    const QString siteName = QFileInfo(QDir(Q(params.farmFolder)).absolutePath()).fileName();
    summary.site = siteName.toStdString();

    // The local farm: the demo farm, its log files named by their downloads.
    const faldmark::TIniFile siteIni(farmDir + QStringLiteral("site.ini"));
    const QString procId = siteIni.ReadString(QStringLiteral("Site"), QStringLiteral("ProcID"), QString());
    if (!QFileInfo::exists(farmDir + QStringLiteral("site.ini")) || procId.compare(QLatin1String("1dmo"), Qt::CaseInsensitive) != 0) {
        error = params.farmFolder + " holds no demo farm (site.ini with ProcID 1dmo; make one with farmgen demo)";
        return false;
    }
    const std::vector<TLogName> localLogs = ReadLogNames(farmDir, procId);
    if (localLogs.empty()) {
        error = params.farmFolder +
                " holds no log files named by their downloads (1dmo-yyyy-mm-dd-hhmm.qkd; make the farm with "
                "farmgen demo --download-names)";
        return false;
    }
    int firstDay = localLogs.front().spanDay, lastDay = firstDay;
    for (const TLogName& log : localLogs) {
        firstDay = std::min(firstDay, log.spanDay);
        lastDay = std::max(lastDay, log.spanDay);
    }
    const int localDays = lastDay - firstDay + 1;

    // The server's files come from the same farm made longer: same start and
    // seed, so its days up to the local end are the local ones.
    QTemporaryDir work;
    if (!work.isValid()) {
        error = "cannot make a temporary folder";
        return false;
    }
    const QString workDir = work.path() + u'/';
    TDemoRecord record;
    std::unique_ptr<TFarm> farm = BuildDemoFarm(firstDay, localDays + params.daysPast, params.seed, &record);
    AddDemoReportColumns(*farm);
    AddDemoCharts(*farm);
    TFileLayout layout = DemoLayout(params.seed);
    layout.downloadNames = true;
    if (WriteFarm(*farm, workDir.toStdString(), layout, &error) < 0 || !WriteDemoReport(record, workDir.toStdString(), &error))
        return false;
    const TDateTime farmEnd = farm->start + static_cast<double>((farm->samples - 1) * farm->interval) / kSecsPerDay;

    // An earlier tree is only replaced when asked, and a folder holding
    // something else is never touched.
    QDir rootDir(root);
    if (rootDir.exists() && !rootDir.isEmpty()) {
        if (!params.replace || !rootDir.exists(QStringLiteral("tovan"))) {
            error = params.folder + " is not empty (use --replace to write over a server tree made earlier)";
            return false;
        }
        if (!rootDir.removeRecursively()) {
            error = "cannot remove the earlier server tree in " + params.folder;
            return false;
        }
    }

    TCrypt common(kServerFilePassword);
    TCrypt siteKey(QByteArray::fromStdString(params.fileKey));
    // Empty when the file is too large for a protected file.
    auto sealed = [&error](TCrypt& crypt, const QByteArray& plain, const QString& what) {
        if (plain.size() + 8 > TCrypt::kMaxCipherBytes) {
            error = what.toStdString() + " is too large for a protected file";
            return QByteArray();
        }
        return crypt.EncryptToProtected(plain);
    };
    const QString serverFolder = QStringLiteral("/") + Q(params.serverFolder) + u'/';
    const QString siteFolder = serverFolder + LocalToServerName(siteName) + u'/';
    const QString dataFolder = siteFolder + LocalToServerName(QStringLiteral("data")) + u'/';

    // The data folder: the local log files as they were fetched, the newer
    // ones, the site files of the server's version and the data files.
    TServedFolder data{dataFolder, {}, {}};
    auto add = [&](const QString& localName, const QByteArray& plain, TDateTime modified) {
        QByteArray bytes = sealed(siteKey, plain, localName);
        if (bytes.isEmpty()) return false;
        data.files.push_back({LocalToServerName(localName), bytes, modified});
        return true;
    };
    for (const TLogName& log : localLogs) {
        const QByteArray plain = ReadWhole(farmDir + log.name, error);
        if (!error.empty() || !add(log.name, plain, log.stamp)) return false;
    }
    summary.localLogs = int(localLogs.size());
    summary.lastLocalLog = localLogs.back().name.toStdString();
    summary.lastLog = summary.lastLocalLog;
    for (const TLogName& log : ReadLogNames(workDir, procId)) {
        if (log.spanDay <= lastDay) continue;
        const QByteArray plain = ReadWhole(workDir + log.name, error);
        if (!error.empty() || !add(log.name, plain, log.stamp)) return false;
        ++summary.newLogs;
        summary.lastLog = log.name.toStdString();
    }
    faldmark::TIniFile(workDir + QStringLiteral("site.ini")).WriteInteger(QStringLiteral("Site"), QStringLiteral("Version"), params.siteVersion);
    const std::pair<QString, QString> siteFiles[] = {
        {QStringLiteral("site.ini"), QStringLiteral("site%1.ini").arg(params.siteVersion)},
        {procId + QStringLiteral(".ste"), procId + QStringLiteral(".ste")}};
    for (const auto& [local, served] : siteFiles) {
        const QByteArray plain = ReadWhole(workDir + local, error);
        if (!error.empty() || !add(served, plain, farmEnd)) return false;
    }
    for (const char* sub : {"csvdata", "batches"})
        for (const QFileInfo& f : QDir(workDir + QLatin1String(sub)).entryInfoList(QDir::Files, QDir::Name)) {
            const QByteArray plain = ReadWhole(f.filePath(), error);
            if (!error.empty() || !add(f.fileName(), plain, farmEnd)) return false;
        }
    if (!add(QStringLiteral("targets.qkc"), TargetsTable(), farmEnd)) return false;
    summary.dataFiles = int(data.files.size());

    // The site's folder: its access file for the stored default user.
    TServedFolder site{siteFolder, {}, {LocalToServerName(QStringLiteral("data"))}};
    const QByteArray access = AccessFile(params.user, params.password, kReadAccess, params.fileKey, error);
    if (access.isEmpty()) return false;
    site.files.push_back({LocalToServerName(QStringLiteral("acc.dat")), sealed(common, access, QStringLiteral("acc.dat")), farmEnd});

    // The server folder: the shared templates beside the sites.
    TServedFolder server{serverFolder, {}, {LocalToServerName(siteName)}};
    const QByteArray templates = ReadWhole(workDir + QStringLiteral("qkt.dat"), error);
    if (!error.empty()) return false;
    server.files.push_back({LocalToServerName(QStringLiteral("qkt.dat")), sealed(common, templates, QStringLiteral("qkt.dat")), farmEnd});

    // The server index: this host as the one server, the default one with a
    // listing page in each folder, and the site on it.
    const QByteArray indexText = QByteArray(kIndexHeader) + "\r\n" + QByteArray::fromStdString(params.host) + "," +
                                 serverFolder.toUtf8() + "," + QByteArray::number(kServerFlags) + "\r\n\r\n0," +
                                 siteName.toUtf8() + "\r\n";
    TServedFolder index{QStringLiteral("/tovan/"), {}, {}};
    index.files.push_back({LocalToServerName(QStringLiteral("tovan.dat")), sealed(common, indexText, QStringLiteral("tovan.dat")), farmEnd});

    const QDateTime nowLocal = QDateTime::currentDateTime();
    const TDateTime now = ToDateTime(nowLocal);
    for (const TServedFolder* f : {&index, &server, &site, &data})
        if (!WriteFolder(root, *f, now, error)) return false;
    return true;
}

}  // namespace rillog::farmgen
