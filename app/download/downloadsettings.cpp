/*
 * Builds a TDownloadSettings from the Settings section of the given registry file, opened
 * read-only, together with helpers that read the hosts, the stored user, the file password and the
 * main logging directory.
 */
#include "download/downloadsettings.h"

#include "platform/folders.h"
#include "platform/inireg.h"
#include "shell/secure.h"

namespace faldmark {

TDownloadSettings TDownloadSettings::Read(const RegistryFile& registry) {
    const TIniReg reg(QStringLiteral("Settings"), registry, TIniReg::kReadOnly);
    TDownloadSettings s;
    s.hosts = ReadDownloadHosts(registry);
    // The HTTP settings and the drop folder come from helpers that take no registry argument, so
    // they ignore the file passed in.
    s.http = ReadHttpClientSettings();
    const TStoredUser user = ReadStoredUser(registry);
    s.userName = user.name;
    s.password = user.password;
    s.filePassword = ServerFilePassword(registry);
    s.diag = reg.ReadInteger(QStringLiteral("Diag"), 0);
    // Off unless the user turned it on: the report leaves the machine.
    s.sendReport = reg.ReadBool(QStringLiteral("Qkr"), false);
    s.reportRecipient = reg.ReadString(QStringLiteral("ReportRecipient"), QStringLiteral("reports@example.net"));
    s.mainLogDir = ReadMainLogDir(registry);
    s.dropFolder = DesktopDropFolder();
    return s;
}

}  // namespace faldmark
