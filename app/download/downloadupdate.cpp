// The program update of a download run: the server folder of the default
// server holds the newest program as "qkv" + four digits + ".exe".  A newer
// one is offered; taken, it is stored in the drop folder and the window
// offers to open that folder.  Nothing downloaded is ever run.
#include <QFile>

#include "download/downloadrun.h"
#include "download/servername.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/screen.h"

namespace faldmark {
namespace {

const QString kSettings = QStringLiteral("Settings");
// One setting for the version last fetched: written by the fetch and read
// by the offer, so that one version is offered once.
const QString kLastDownloaded = QStringLiteral("QKLastDownloadedVersion");

// "qkv1234.exe" gives 1234; -1 when the name carries no number there.
int UpdateVersion(const QString& localName) {
    QString digits = localName.mid(3);
    digits.remove(4, 4);
    bool ok = false;
    const int v = digits.toInt(&ok);
    return ok ? v : -1;
}

const TListItem* FirstUpdateFile(const THTMLDir& items, bool atStart) {
    const QString marker = LocalToServerName(QStringLiteral("qkv"));
    for (const TListItem& item : items.Items()) {
        if (item.kind != TListItem::File) continue;
        if (atStart ? item.name.startsWith(marker) : item.name.contains(marker)) return &item;
    }
    return nullptr;
}

}  // namespace

void TDownloadRun::CheckServerVersion() {
    SelectServer(servers_.DefaultServer());
    try {
        client_.ChangeDir(serverFolder_);
        client_.List();
    } catch (const FtpCancelledError&) {
        throw;
    } catch (const Error&) {
        return;  // no listing, no check
    }
    const TListItem* file = FirstUpdateFile(client_.Items(), false);
    if (!file) return;
    const int version = UpdateVersion(ServerToLocalName(file->name));
    if (version >= 0 && version != VersionNumber()) TIniReg(kSettings).WriteInteger(QStringLiteral("QKServerVersion"), version);
}

void TDownloadRun::OfferUpdate() {
    const TIniReg settings(kSettings, RegistryFile(), TIniReg::kReadOnly);
    const int own = VersionNumber();
    const int server = settings.ReadInteger(QStringLiteral("QKServerVersion"), 0);
    const int fetched = settings.ReadInteger(kLastDownloaded, 0);
    if (server <= 0 || server == fetched || own >= server) return;
    if (Screen().Ask(QStringLiteral("Faldmark update %1 is now available. Download now?").arg(server),
                     TScreen::Buttons::YesNo) != TScreen::Answer::Yes)
        return;
    FetchUpdate();
}

void TDownloadRun::FetchUpdate() {
    emit stepText(QStringLiteral("Connecting to server..."));
    QString stored;
    try {
        if (dialer_) dialer_->DialIfNeeded();
        if (cancelled_) throw FtpCancelledError();
        client_.ResetCounters();
        SelectServer(servers_.DefaultServer());
        client_.ChangeDir(serverFolder_);
        client_.List();
        const TListItem* file = FirstUpdateFile(client_.Items(), true);
        if (file) {
            const QString local = ServerToLocalName(file->name);
            if (!IsPlainFileName(local)) throw Error(QStringLiteral("the update's name is not a plain file name: ") + PrintableName(local));
            LogMessage(QStringLiteral("Downloading latest version of Faldmark"), QStringLiteral(" "), 0);
            EnsureFolder(settings_.dropFolder);
            stored = WithSlash(settings_.dropFolder) + local;
            client_.Get(file->name, stored);
            TIniReg(kSettings).WriteInteger(kLastDownloaded, UpdateVersion(local));
        }
    } catch (const std::exception& e) {
        stored.clear();
        LogMessage(QStringLiteral("Error :  the update could not be fetched - ") + QString::fromUtf8(e.what()), QStringLiteral(" "), 0);
    }
    if (dialer_) dialer_->HangUpIfNeeded();
    if (!stored.isEmpty()) emit updateFetched(stored);
}

}  // namespace faldmark
