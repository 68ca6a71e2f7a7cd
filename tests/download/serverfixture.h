// Download tests' fixtures: the loopback test server process and a server
// tree as the maker's servers hold it (every name through the server name
// mapping, every file encrypted, an Apache-style index page per folder).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "download/accessfile.h"
#include "download/servername.h"
#include "platform/inireg.h"
#include "platform/encr.h"
#include "tempdir.h"

namespace dltest {

// The first line of every server index file.
inline const QString kIndexHeader = QStringLiteral("*** Vostrel-Tovan server-index ***");
// The site key the tests' sites are given unless a test needs another.
inline const QByteArray kSiteKey = "sitekey1";

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "download_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return *QCoreApplication::instance();
}

// The settings a download run reads from the settings file that
// FALDMARK_REGISTRY names: host as index server, main host and report
// address; with a main logging directory, also the user and no retries.
inline void WriteServerSettings(const QString& host) {
    faldmark::TIniReg settings(QStringLiteral("Settings"));
    settings.WriteString(QStringLiteral("IndexServers"), host);
    settings.WriteString(QStringLiteral("MainHost"), host);
    settings.WriteString(QStringLiteral("ReportURL"), QStringLiteral("http://%1/qk_report.php").arg(host));
}
inline void WriteDownloadSettings(const QString& host, const QString& mainLogDir, const QString& user,
                                  const QString& password) {
    WriteServerSettings(host);
    faldmark::TIniReg settings(QStringLiteral("Settings"));
    settings.WriteString(QStringLiteral("MainLogDir"), mainLogDir);
    settings.WriteString(QStringLiteral("UserN"), user);
    settings.WriteString(QStringLiteral("UserP"), password);
    settings.WriteInteger(QStringLiteral("HTTPGetRetries"), 0);
}

// The test server on a free loopback port, stopped (stdin closed) when this goes.
class Server {
public:
    explicit Server(const QString& root, QStringList extra = {}) {
        App();
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments(QStringList{QStringLiteral(FALDMARK_DOWNLOAD_TESTSERVER), root, QStringLiteral("--lifetime"),
                                          QStringLiteral("120")} +
                              extra);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~Server() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    int Port() const { return port_; }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    QProcess process_;
    int port_ = 0;
};

// A server tree below root: folders are given by their local names
// ("qk/farm1/data"), stored under their server names.
class ServerTree {
public:
    explicit ServerTree(QString root) : root_(std::move(root)) {}
    const QString& Root() const { return root_; }

    // The server path of a folder, "/" at both ends: its first part (the
    // server folder, "tovan") as given, the others (site, "data") mapped.
    static QString Path(const QString& localFolder) {
        QString path = QStringLiteral("/");
        const QStringList parts = localFolder.split(u'/', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i)
            path += (i == 0 ? parts[i] : faldmark::LocalToServerName(parts[i])) + u'/';
        return path;
    }

    // Stores plain encrypted with key (empty: the protected form without a
    // cipher) as folder + the server name of name, listed with that date.
    void Add(const QString& localFolder, const QString& name, const QByteArray& plain, const QByteArray& key,
             const QString& listedDate = QStringLiteral("27-Jul-2004 09:30")) {
        AddRaw(localFolder, faldmark::LocalToServerName(name), faldmark::TCrypt(key).EncryptToProtected(plain), listedDate);
    }
    void AddRaw(const QString& localFolder, const QString& serverName, const QByteArray& bytes,
                const QString& listedDate = QStringLiteral("27-Jul-2004 09:30")) {
        const QString folder = Path(localFolder);
        QDir().mkpath(root_ + folder);
        // A name too long for a file system is stored as the test server
        // looks it up.
        const QString stored = serverName.toUtf8().size() > 255
                                   ? QStringLiteral("long-") + QString::fromLatin1(QCryptographicHash::hash(
                                                                    serverName.toUtf8(), QCryptographicHash::Md5).toHex())
                                   : serverName;
        QFile f(root_ + folder + stored);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        auto& entries = listings_[folder];
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == serverName) {
                entries.erase(it);
                break;
            }
        entries.emplace_back(serverName, listedDate + QStringLiteral("  %1").arg(bytes.size()));
        WriteListing(folder);
    }
    void Remove(const QString& localFolder, const QString& name) {
        const QString folder = Path(localFolder);
        const QString serverName = faldmark::LocalToServerName(name);
        QFile::remove(root_ + folder + serverName);
        auto& entries = listings_[folder];
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == serverName) {
                entries.erase(it);
                break;
            }
        WriteListing(folder);
    }
    // A site's access file for these users, below serverFolder.
    void Access(const QString& serverFolder, const QString& site, const std::vector<faldmark::TAccessRecord>& records,
                const QByteArray& filePassword = "tobnaqelfrum") {
        Add(serverFolder + u'/' + site, QStringLiteral("acc.dat"), faldmark::MakeAccessFile(records), filePassword);
    }
    void Index(const QStringList& lines, const QByteArray& filePassword = "tobnaqelfrum") {
        Add(QStringLiteral("tovan"), QStringLiteral("tovan.dat"), lines.join(u'\n').toUtf8() + '\n', filePassword);
    }

private:
    void WriteListing(const QString& folder) {
        QByteArray page = "<html><body><h1>Index of " + folder.toUtf8() +
                          "</h1><pre><a href=\"?C=N;O=D\">Name</a> <a href=\"?C=M;O=A\">Last modified</a>\n"
                          "<hr><a href=\"/\">Parent Directory</a>\n";
        for (const auto& [name, text] : listings_[folder])
            page += "<a href=\"" + name.toUtf8() + "\">" + name.toUtf8() + "</a>   " + text.toUtf8() + "\n";
        page += "</pre></body></html>\n";
        QFile f(root_ + folder + QStringLiteral("index.html"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(page);
    }

    QString root_;
    std::map<QString, std::vector<std::pair<QString, QString>>> listings_;
};

}  // namespace dltest
