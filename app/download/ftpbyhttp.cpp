#include "download/ftpbyhttp.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "platform/atomicfile.h"
#include "platform/helpers.h"
#include "platform/inireg.h"

namespace faldmark {

HttpClientSettings ReadHttpClientSettings() {
    const TIniReg reg(QStringLiteral("Settings"), RegistryFile(), TIniReg::kReadOnly);
    HttpClientSettings s;
    s.timeoutSeconds = reg.ReadInteger(QStringLiteral("HTTPTimeOut"), s.timeoutSeconds);
    s.retries = reg.ReadInteger(QStringLiteral("HTTPGetRetries"), s.retries);
    s.proxyServer = reg.ReadString(QStringLiteral("ProxyServer"), QString());
    s.proxyPort = reg.ReadInteger(QStringLiteral("ProxyPort"), s.proxyPort);
    s.proxyAuth = reg.ReadBool(QStringLiteral("ProxyAuth"), false);
    s.proxyUser = reg.ReadString(QStringLiteral("ProxyUser"), QString());
    s.proxyPassword = reg.ReadString(QStringLiteral("ProxyPwd"), QString());
    return s;
}

TFtpByHttp::TFtpByHttp(QObject* parent) : QObject(parent) {
    // No proxy unless the settings name one: the system's proxy variables
    // are not this program's settings.
    manager_.setProxy(QNetworkProxy::NoProxy);
}

TFtpByHttp::~TFtpByHttp() = default;

void TFtpByHttp::ApplySettings(const HttpClientSettings& settings) {
    SetReadTimeout(settings.timeoutSeconds > 0 ? settings.timeoutSeconds * 1000 : 10000);
    SetRetries(settings.retries);
    if (settings.proxyServer.trimmed().isEmpty()) {
        manager_.setProxy(QNetworkProxy::NoProxy);
        return;
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, settings.proxyServer.trimmed(), quint16(settings.proxyPort));
    if (settings.proxyAuth) {
        proxy.setUser(settings.proxyUser);
        proxy.setPassword(settings.proxyPassword);
    }
    manager_.setProxy(proxy);
}

void TFtpByHttp::ChangeDir(const QString& path) {
    const QString p = WithSlash(path);
    folder_ = p.startsWith(u'/') ? p : folder_ + p;
    url_ = host_ + folder_;
}

void TFtpByHttp::SetUrl(const QString& name) { url_ = name.startsWith(u'/') ? host_ + name : host_ + folder_ + name; }

void TFtpByHttp::SetCancel(bool cancel) {
    cancel_ = cancel;
    if (!cancel) return;
    if (current_) current_->abort();
    Disconnect();
}

void TFtpByHttp::Disconnect() {
    manager_.clearConnectionCache();
    if (!connected_) return;
    connected_ = false;
    emit disconnected();
}

void TFtpByHttp::WatchConnection(QNetworkReply* reply) {
    const QUrl url = reply->url();
    const QString host = url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port());
    opening_ = false;
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, host] {
        opening_ = true;
        emit statusText(QStringLiteral("Connecting to ") + host + QStringLiteral("..."));
    });
    connect(reply, &QNetworkReply::requestSent, this, [this, host] {
        if (!opening_) return;  // sent on a connection kept open
        opening_ = false;
        connected_ = true;
        emit connected(host);
    });
    connect(reply, &QNetworkReply::errorOccurred, this, [this, reply](QNetworkReply::NetworkError error) {
        // Below ContentAccessDenied the errors are the connection's own.
        if (error >= QNetworkReply::ContentAccessDenied) return;
        emit statusText(reply->errorString());
        if (!connected_) return;
        connected_ = false;
        emit disconnected();
    });
}

int TFtpByHttp::Attempt(const QString& url, const QByteArray* postBody, int timeoutMs) {
    body_.clear();
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs > 0 ? timeoutMs : readTimeoutMs_);
    if (postBody) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = postBody ? manager_.post(request, *postBody) : manager_.get(request);
    current_ = reply;
    WatchConnection(reply);
    bool begun = false;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, &begun](qint64 received, qint64 total) {
        if (!begun && total > 0) {
            begun = true;
            emit workBegin(total);
        }
        emit work(received);
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    current_ = nullptr;
    if (reply->isOpen()) body_ = reply->readAll();
    int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Errors below 200 are the connection's (refused, dropped, timed out,
    // aborted, the proxy's): the answer, if any began, is not whole.
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) code = 0;
    reply->disconnect(this);
    reply->deleteLater();
    if (code == 0) body_.clear();
    return code;
}

void TFtpByHttp::Request() {
    QString url = url_;
    url.replace(u' ', QStringLiteral("%20"));
    emit transferStart();
    ++counters_.requests;
    if (!url.contains(QStringLiteral("//"))) url.prepend(QStringLiteral("http://"));
    int code = 0;
    for (int attempt = 0; attempt <= retries_; ++attempt) {
        if (cancel_) {
            emit transferEnd();
            throw FtpCancelledError();
        }
        code = Attempt(url);
        responseCode_ = code;
        emit getAttempt(url, attempt, code);
        if (code == 408) ++counters_.timeouts;
        if (code != 0 && code != 408 && code != 504) break;
        ++counters_.retries;
    }
    emit transferEnd();
    if (code / 100 != 2) {
        ++counters_.failures;
        throw Error(QStringLiteral("Http: Server Error"));
    }
    counters_.bytes += quint32(body_.size());
}

void TFtpByHttp::List() {
    items_.Clear();
    if (!listingPage_.isEmpty()) {
        try {
            SetUrl(listingPage_);
            Request();
            items_.Parse(body_);
        } catch (const FtpCancelledError&) {
            throw;
        } catch (const Error&) {
            // A missing listing page: the folder's own index follows.
        }
    }
    if (items_.Count() == 0) {
        SetUrl(QString());
        Request();
        items_.Parse(body_);
    }
    emit transferEnd();
}

void TFtpByHttp::Get(const QString& name, const QString& localFile) {
    SetUrl(name);
    Request();
    WriteFileAtomically(localFile, body_);
}

void TFtpByHttp::PostForm(const QString& url, const QByteArray& body, int timeoutMs) {
    QString address = url;
    if (!address.contains(QStringLiteral("//"))) address.prepend(QStringLiteral("http://"));
    emit transferStart();
    ++counters_.requests;
    const int code = Attempt(address, &body, timeoutMs);
    responseCode_ = code;
    emit getAttempt(address, 0, code);
    emit transferEnd();
    if (code / 100 != 2) {
        ++counters_.failures;
        throw Error(QStringLiteral("Http: Server Error"));
    }
    counters_.bytes += quint32(body_.size());
}

const QByteArray& TFtpByHttp::Fetch(const QString& name) {
    SetUrl(name);
    Request();
    return body_;
}

void TFtpByHttp::RequestScripts() {
    const QString kept = url_;
    for (const QString& address : items_.ScriptAddresses()) {
        try {
            SetUrl(address);
            Request();
        } catch (const Error&) {
        }
    }
    url_ = kept;
}

}  // namespace faldmark
