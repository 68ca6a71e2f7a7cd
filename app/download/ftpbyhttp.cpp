#include "download/ftpbyhttp.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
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
    if (cancel && current_) current_->abort();
}

namespace {

constexpr qint64 kReadChunk = 64 * 1024;
constexpr int kMaxRedirects = 5;
constexpr int kRateCheckMs = 250;

int PortOf(const QUrl& url) {
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

QString HostOf(const QUrl& url) { return url.host() + u':' + QString::number(PortOf(url)); }

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortOf(a) == PortOf(b);
}

// "host:port/path": what was asked, for messages.
QString Asked(const QUrl& url) { return HostOf(url) + url.path(QUrl::FullyDecoded); }

QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'g', 3); }

}  // namespace

int TFtpByHttp::Attempt(const QString& url, const Target& target, const QByteArray* postBody, int timeoutMs) {
    body_.clear();
    failure_.clear();
    finalFailure_ = false;
    writeError_ = nullptr;
    received_ = 0;
    const QUrl address(url);
    const int readTimeout = timeoutMs > 0 ? timeoutMs : readTimeoutMs_;
    QNetworkRequest request{address};
    request.setTransferTimeout(readTimeout);
    // Every redirect is looked at before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    if (postBody) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = postBody ? manager_.post(request, *postBody) : manager_.get(request);
    // Qt stops reading the socket while this much waits unread: the body
    // never gathers in memory beyond it.
    reply->setReadBufferSize(kReadChunk);
    current_ = reply;
    QString stopReason;
    auto stop = [&](const QString& why, bool final) {
        if (!stopReason.isEmpty()) return;
        stopReason = why;
        finalFailure_ = final;
        reply->abort();
    };
    auto good = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2; };
    auto readBody = [&] {
        while (stopReason.isEmpty() && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kReadChunk);
            if (chunk.isEmpty()) break;
            received_ += chunk.size();
            if (received_ > target.maxBytes) {
                stop(QStringLiteral("the answer is larger than %1 bytes (%2)").arg(target.maxBytes).arg(Asked(address)), true);
                return;
            }
            if (!target.sink) {
                body_ += chunk;
            } else if (good()) {
                try {
                    target.sink->Write(chunk);
                } catch (const Error& e) {
                    writeError_ = std::current_exception();
                    stop(e.Message(), true);
                }
            }
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > target.maxBytes)
            stop(QStringLiteral("the answer of %1 bytes is larger than %2 bytes (%3)")
                     .arg(length.toLongLong())
                     .arg(target.maxBytes)
                     .arg(Asked(address)),
                 true);
    });
    connect(reply, &QNetworkReply::redirected, this, [&](const QUrl& to) {
        const QUrl next = address.resolved(to);
        if (SameOrigin(address, next)) {
            emit reply->redirectAllowed();
            return;
        }
        stop(QStringLiteral("redirected from %1 to another server (%2): refused")
                 .arg(Asked(address), next.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
             true);
    });
    connect(reply, &QNetworkReply::readyRead, this, readBody);
    bool begun = false;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, &begun](qint64 received, qint64 total) {
        if (!begun && total > 0) {
            begun = true;
            emit workBegin(total);
        }
        emit work(received);
    });
    // A trickle that keeps the read time-out from firing is still a
    // time-out: after the read time-out's grace the answer must average the
    // minimum rate.
    QElapsedTimer clock;
    clock.start();
    QTimer rateCheck;
    rateCheck.setInterval(kRateCheckMs);
    connect(&rateCheck, &QTimer::timeout, this, [&] {
        const qint64 elapsed = clock.elapsed();
        if (minimumRate_ <= 0 || elapsed <= readTimeout) return;
        if (received_ < (elapsed - readTimeout) * minimumRate_ / 1000)
            stop(QStringLiteral("time-out: %1 sent %2 bytes in %3 s, slower than %4 bytes/s")
                     .arg(Asked(address))
                     .arg(received_)
                     .arg(Seconds(elapsed))
                     .arg(minimumRate_),
                 false);
    });
    rateCheck.start();
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    rateCheck.stop();
    current_ = nullptr;
    if (reply->isOpen()) readBody();
    int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Errors below 200 are the connection's (refused, dropped, timed out,
    // aborted, the proxy's): the answer, if any began, is not whole.
    const QNetworkReply::NetworkError error = reply->error();
    if (!stopReason.isEmpty()) {
        code = 0;
        failure_ = stopReason;
    } else if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        code = 0;
        if (cancel_)
            failure_ = QStringLiteral("cancelled");
        else if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
            failure_ = QStringLiteral("time-out: nothing from %1 for %2 s").arg(Asked(address), Seconds(readTimeout));
        else
            failure_ = reply->errorString() + QStringLiteral(" (%1)").arg(Asked(address));
    } else if (code / 100 != 2) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        failure_ = QStringLiteral("%1 %2 (%3)").arg(code).arg(phrase, Asked(address));
    }
    reply->disconnect(this);
    reply->deleteLater();
    if (code == 0) body_.clear();
    return code;
}

void TFtpByHttp::Request(qint64 maxBytes, const std::function<std::unique_ptr<AtomicWriter>()>& makeSink) {
    QString url = url_;
    url.replace(u' ', QStringLiteral("%20"));
    emit transferStart();
    ++counters_.requests;
    if (!url.contains(QStringLiteral("//"))) url.prepend(QStringLiteral("http://"));
    int code = 0;
    try {
        for (int attempt = 0; attempt <= retries_; ++attempt) {
            if (cancel_) throw FtpCancelledError();
            std::unique_ptr<AtomicWriter> sink = makeSink ? makeSink() : nullptr;
            code = Attempt(url, {maxBytes, sink.get()});
            responseCode_ = code;
            emit getAttempt(url, attempt, code);
            // A file that cannot be written is not the server's fault: no
            // attempt again, and its own reason ("No space left on device").
            if (writeError_) std::rethrow_exception(writeError_);
            if (code == 408) ++counters_.timeouts;
            if (code / 100 == 2 && sink) sink->Commit();
            if (code != 0 && code != 408 && code != 504) break;
            if (!cancel_) emit attemptFailed(failure_);
            if (finalFailure_) break;
            ++counters_.retries;
        }
    } catch (...) {
        emit transferEnd();
        throw;
    }
    emit transferEnd();
    if (cancel_ && code == 0) throw FtpCancelledError();
    if (code / 100 != 2) {
        ++counters_.failures;
        throw HttpError(failure_);
    }
    counters_.bytes += quint32(received_);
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

void TFtpByHttp::Get(const QString& name, const QString& localFile, qint64 maxBytes) {
    SetUrl(name);
    Request(maxBytes, [&localFile] { return std::make_unique<AtomicWriter>(localFile, WriteRule::FromServer()); });
}

void TFtpByHttp::PostForm(const QString& url, const QByteArray& body, int timeoutMs) {
    if (cancel_) throw FtpCancelledError();
    QString address = url;
    if (!address.contains(QStringLiteral("//"))) address.prepend(QStringLiteral("http://"));
    emit transferStart();
    ++counters_.requests;
    const int code = Attempt(address, {}, &body, timeoutMs);
    responseCode_ = code;
    emit getAttempt(address, 0, code);
    emit transferEnd();
    if (code / 100 != 2) {
        ++counters_.failures;
        throw HttpError(failure_);
    }
    counters_.bytes += quint32(received_);
}

const QByteArray& TFtpByHttp::Fetch(const QString& name, qint64 maxBytes) {
    SetUrl(name);
    Request(maxBytes);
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
