// What a download run reads from the settings when it starts: the maker's
// hosts, the HTTP client's settings, the stored credentials, the password
// of the server's shared files, Diag and Qkr, and the program's folders.
#pragma once

#include <QByteArray>
#include <QString>

#include "download/downloadhosts.h"
#include "download/ftpbyhttp.h"
#include "platform/registryfile.h"

namespace faldmark {

struct TDownloadSettings {
    DownloadHosts hosts;
    HttpClientSettings http;
    // The stored credentials (settings UserN and UserP); the password is a
    // secret, never logged or shown.
    QString userName;
    QString password;
    // The password of the server index, the access files and the shared
    // templates (setting FilePassword).
    QByteArray filePassword;
    // Setting Diag: with its lowest bit every request attempt is logged and
    // the client's state shown.
    int diag = 0;
    // Setting Qkr: the statistics report is posted only when it is on.
    bool sendReport = false;
    // The report's recipient mailbox (setting ReportRecipient).
    QString reportRecipient;
    QString mainLogDir;  // ends in "/"
    QString dropFolder;  // ends in "/"

    static TDownloadSettings Read(const RegistryFile& registry = RegistryFile());
};

}  // namespace faldmark
