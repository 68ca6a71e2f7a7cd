/*
 * An HTTP client offering folder-style calls (ChangeDir, List, Get, Fetch, PostForm) on top of
 * QNetworkAccessManager. Host, folder and url_ together make the address of the next request.
 * Request turns it into one or more attempts, each run by a Transfer that owns one QNetworkReply,
 * waits for it in a local event loop and keeps to the size, redirect and rate limits.
 * Transfer::Finish copies its results (body, failure text, byte count, write error) into the
 * client's fields, which Request then reads to decide on another attempt and to update counters_.
 * Prefetch starts a Transfer ahead that the next Request of the same address takes as its first
 * attempt.
 */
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

// Each setting falls back to the struct's default when absent; the proxy texts default to empty.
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

// The prefetched transfer is destroyed first, while the manager and the client's other members
// still exist, since its destructor aborts and releases its reply.
TFtpByHttp::~TFtpByHttp() { pending_.reset(); }

void TFtpByHttp::ApplySettings(const HttpClientSettings& settings) {
    // The read time-out is kept in milliseconds; zero or negative seconds give 10000, and e.g. 30
    // gives 30000.
    SetReadTimeout(settings.timeoutSeconds > 0 ? settings.timeoutSeconds * 1000 : 10000);
    SetRetries(settings.retries);
    // A blank proxy server means a direct connection; otherwise an HTTP proxy is used, with
    // credentials only when ProxyAuth is on.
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

// An absolute path replaces the folder and a relative one is appended to it; e.g. with folder
// "/a/", "b/" gives "/a/b/", while "/c/" gives "/c/".
void TFtpByHttp::ChangeDir(const QString& path) {
    const QString p = WithSlash(path);
    folder_ = p.startsWith(u'/') ? p : folder_ + p;
    url_ = host_ + folder_;
}

// A name with a leading slash is taken from the host's root, any other relative to the current
// folder; an empty name addresses the folder itself, which List uses for the folder's own index.
void TFtpByHttp::SetUrl(const QString& name) { url_ = name.startsWith(u'/') ? host_ + name : host_ + folder_ + name; }

// Clearing the flag only lets requests go out again; setting it aborts the reply under way, whose
// Finish then reports "cancelled", and drops any prefetched transfer.
void TFtpByHttp::SetCancel(bool cancel) {
    cancel_ = cancel;
    if (!cancel) return;
    if (current_) current_->abort();
    pending_.reset();
}

namespace {

constexpr qint64 kReadChunk = 64 * 1024;
constexpr int kMaxRedirects = 5;
// How often, in milliseconds, the rate check runs.
constexpr int kRateCheckMs = 250;

// The URL's port, or 443 for https and 80 for any other scheme when it names none, so an explicit
// default port and an omitted one compare equal.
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

// Milliseconds as seconds with three significant digits, e.g. 10000 gives "10" and 1234 gives
// "1.23".
QString Seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'g', 3); }

}  // namespace

// One request on its way: its reply and the reading of its body under the
// limits.  Made and waited for by Attempt, or made ahead by Prefetch and
// taken by the Fetch of the same address.
class TFtpByHttp::Transfer {
public:
    // A per-request time-out above zero replaces the client's read time-out.
    Transfer(TFtpByHttp& client, const QString& url, const Target& target, const QByteArray* postBody, int timeoutMs)
        : client_(client), url_(url), address_(url), target_(target),
          readTimeout_(timeoutMs > 0 ? timeoutMs : client.readTimeoutMs_) {
        QNetworkRequest request{address_};
        // Qt aborts the reply when no data moves for this long; Finish treats either error code
        // this can produce as a time-out.
        request.setTransferTimeout(readTimeout_);
        // Every redirect is looked at before it is followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
        if (postBody)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply_ = postBody ? client.manager_.post(request, *postBody) : client.manager_.get(request);
        // Qt stops reading the socket while this much waits unread: the body
        // never gathers in memory beyond it.
        reply_->setReadBufferSize(kReadChunk);
        // The reply's signals use timer_ as their context, so they are cut when the Transfer goes.
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, &timer_, [this] { CheckLength(); });
        QObject::connect(reply_, &QNetworkReply::redirected, &timer_, [this](const QUrl& to) { CheckRedirect(to); });
        QObject::connect(reply_, &QNetworkReply::readyRead, &timer_, [this] { ReadBody(); });
        // Progress reaches the client's signals only once Finish has begun waiting, so a
        // prefetched transfer stays silent until it is taken; workBegin is sent once, at the first
        // known total.
        QObject::connect(reply_, &QNetworkReply::downloadProgress, &timer_, [this](qint64 received, qint64 total) {
            if (!waited_) return;
            if (!begun_ && total > 0) {
                begun_ = true;
                emit client_.workBegin(total);
            }
            emit client_.work(received);
        });
        QObject::connect(reply_, &QNetworkReply::finished, &timer_, [this] {
            if (loop_) loop_->quit();
        });
        // A trickle that keeps the read time-out from firing is still a
        // time-out: after the read time-out's grace the answer must average
        // the minimum rate.
        clock_.start();
        timer_.setInterval(kRateCheckMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { CheckRate(); });
        timer_.start();
    }
    // Disconnects before aborting, because an abort emits finished and other signals that would
    // call into a Transfer being destroyed; deleteLater defers the delete to the event loop.
    ~Transfer() {
        QObject::disconnect(reply_, nullptr, &timer_, nullptr);
        if (!reply_->isFinished()) reply_->abort();
        reply_->deleteLater();
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const QString& Url() const { return url_; }
    QNetworkReply* Reply() const { return reply_; }

    // Waits for the whole answer and hands it to the client (body_ when
    // there is no sink, failure_, received_, ...); the response code, 0
    // without a whole answer.
    int Finish() {
        waited_ = true;
        // A reply that has already finished, such as a completed prefetch, needs no wait.
        if (!reply_->isFinished()) {
            QEventLoop loop;
            loop_ = &loop;
            loop.exec();
            loop_ = nullptr;
        }
        timer_.stop();
        if (reply_->isOpen()) ReadBody();
        int code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Errors below 200 are the connection's (refused, dropped, timed
        // out, aborted, the proxy's): the answer, if any began, is not whole.
        const QNetworkReply::NetworkError error = reply_->error();
        QString failure;
        // A Stop of this Transfer (size, redirect, rate, write) wins over the network error its
        // abort caused; connection errors come next, then a status outside 2xx; e.g. a 404 keeps
        // code 404 with failure "404 Not Found (host:80/path)".
        if (!stopReason_.isEmpty()) {
            code = 0;
            failure = stopReason_;
        } else if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
            code = 0;
            // The cancel flag tells an abort by Cancel from a time-out, since both end as aborted
            // replies.
            if (client_.cancel_)
                failure = QStringLiteral("cancelled");
            else if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
                failure = QStringLiteral("time-out: nothing from %1 for %2 s").arg(Asked(address_), Seconds(readTimeout_));
            else
                failure = reply_->errorString() + QStringLiteral(" (%1)").arg(Asked(address_));
        } else if (code / 100 != 2) {
            const QString phrase = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            failure = QStringLiteral("%1 %2 (%3)").arg(code).arg(phrase, Asked(address_));
        }
        client_.failure_ = failure;
        client_.finalFailure_ = finalFailure_;
        client_.writeError_ = writeError_;
        client_.received_ = received_;
        // Without a whole answer the body is dropped, so a caller never parses part of one.
        client_.body_ = code == 0 ? QByteArray() : std::move(body_);
        return code;
    }

    void Abort() { reply_->abort(); }

private:
    // Only the first reason counts; final marks failures that another attempt would not cure
    // (size, redirect, write), while the rate time-out is not final.
    void Stop(const QString& why, bool final) {
        if (!stopReason_.isEmpty()) return;
        stopReason_ = why;
        finalFailure_ = final;
        reply_->abort();
    }
    bool Good() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2; }
    // Reads at most kReadChunk at a time. The size limit counts every byte received, error pages
    // included: with maxBytes 1000, chunks of 600 and 600 stop at 1200. The sink is written only
    // for a 2xx answer, while body_ gathers any answer.
    void ReadBody() {
        while (stopReason_.isEmpty() && reply_->bytesAvailable() > 0) {
            const QByteArray chunk = reply_->read(kReadChunk);
            if (chunk.isEmpty()) break;
            received_ += chunk.size();
            if (received_ > target_.maxBytes) {
                Stop(QStringLiteral("the answer is larger than %1 bytes (%2)").arg(target_.maxBytes).arg(Asked(address_)),
                     true);
                return;
            }
            if (!target_.sink) {
                body_ += chunk;
            } else if (Good()) {
                try {
                    target_.sink->Write(chunk);
                } catch (const Error& e) {
                    writeError_ = std::current_exception();
                    Stop(e.Message(), true);
                }
            }
        }
    }
    // Stops before the body arrives when the announced length already exceeds the limit; with no
    // header, ReadBody enforces the limit.
    void CheckLength() {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > target_.maxBytes)
            Stop(QStringLiteral("the answer of %1 bytes is larger than %2 bytes (%3)")
                     .arg(length.toLongLong())
                     .arg(target_.maxBytes)
                     .arg(Asked(address_)),
                 true);
    }
    // A relative target is resolved against the address; only the same scheme, host and port are
    // allowed. Under UserVerifiedRedirectPolicy Qt waits for redirectAllowed, and a refusal aborts
    // the reply.
    void CheckRedirect(const QUrl& to) {
        const QUrl next = address_.resolved(to);
        if (SameOrigin(address_, next)) {
            emit reply_->redirectAllowed();
            return;
        }
        Stop(QStringLiteral("redirected from %1 to another server (%2): refused")
                 .arg(Asked(address_), next.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
             true);
    }
    // Once the read time-out has passed, the bytes received must keep up with the minimum rate
    // over the time since; e.g. with a 10000 ms read time-out and 1000 bytes/s, at 15000 ms at
    // least 5000 bytes are needed. A rate of zero or less turns the check off.
    void CheckRate() {
        const qint64 elapsed = clock_.elapsed();
        const qint64 rate = client_.minimumRate_;
        if (rate <= 0 || elapsed <= readTimeout_) return;
        if (received_ < (elapsed - readTimeout_) * rate / 1000)
            Stop(QStringLiteral("time-out: %1 sent %2 bytes in %3 s, slower than %4 bytes/s")
                     .arg(Asked(address_))
                     .arg(received_)
                     .arg(Seconds(elapsed))
                     .arg(rate),
                 false);
    }

    TFtpByHttp& client_;
    QString url_;
    QUrl address_;
    Target target_;
    int readTimeout_;
    QNetworkReply* reply_ = nullptr;
    QTimer timer_;  // the rate check; also the context of the reply's connections
    QElapsedTimer clock_;
    QEventLoop* loop_ = nullptr;
    QByteArray body_;
    QString stopReason_;
    bool finalFailure_ = false;
    std::exception_ptr writeError_;
    qint64 received_ = 0;
    bool begun_ = false;
    bool waited_ = false;
};

// current_ points at the reply only while Finish waits, so SetCancel can abort it.
int TFtpByHttp::Attempt(const QString& url, const Target& target, const QByteArray* postBody, int timeoutMs) {
    Transfer transfer(*this, url, target, postBody, timeoutMs);
    current_ = transfer.Reply();
    const int code = transfer.Finish();
    current_ = nullptr;
    return code;
}

QString TFtpByHttp::FullUrl() const {
    QString url = url_;
    url.replace(u' ', QStringLiteral("%20"));
    if (!url.contains(QStringLiteral("//"))) url.prepend(QStringLiteral("http://"));
    return url;
}

// Starts the request for name without waiting and restores url_, so the caller's next SetUrl
// decides; under cancel nothing is left pending. Its Target has no sink, so Request drops it for a
// request that writes a file.
void TFtpByHttp::Prefetch(const QString& name, qint64 maxBytes) {
    pending_.reset();
    if (cancel_) return;
    const QString kept = url_;
    SetUrl(name);
    pending_ = std::make_unique<Transfer>(*this, FullUrl(), Target{maxBytes, nullptr}, nullptr, 0);
    url_ = kept;
}

void TFtpByHttp::Request(qint64 maxBytes, const std::function<std::unique_ptr<AtomicWriter>()>& makeSink) {
    const QString url = FullUrl();
    // An answer asked for ahead is the first attempt of the same request;
    // any other is no longer wanted.
    std::unique_ptr<Transfer> ahead = std::move(pending_);
    if (ahead && (ahead->Url() != url || makeSink)) ahead.reset();
    emit transferStart();
    ++counters_.requests;
    int code = 0;
    try {
        // retries_ counts extra attempts after the first, so 2 allows at most three. Each attempt
        // gets a new sink, and only a 2xx attempt commits its own.
        for (int attempt = 0; attempt <= retries_; ++attempt) {
            if (cancel_) throw FtpCancelledError();
            std::unique_ptr<AtomicWriter> sink = makeSink ? makeSink() : nullptr;
            if (ahead) {
                current_ = ahead->Reply();
                code = ahead->Finish();
                current_ = nullptr;
                ahead.reset();
            } else {
                code = Attempt(url, {maxBytes, sink.get()});
            }
            responseCode_ = code;
            emit getAttempt(url, attempt, code);
            // A file that cannot be written is not the server's fault: no
            // attempt again, and its own reason ("No space left on device").
            if (writeError_) std::rethrow_exception(writeError_);
            if (code == 408) ++counters_.timeouts;
            if (code / 100 == 2 && sink) sink->Commit();
            // Only a connection failure (code 0), 408 or 504 is tried again; any other status ends
            // the loop. E.g. with retries 2, a 404 fails at once, while 504, 504, 200 succeeds on
            // the third attempt.
            if (code != 0 && code != 408 && code != 504) break;
            if (!cancel_) emit attemptFailed(failure_);
            // A final stop ends the attempts even though its code is 0.
            if (finalFailure_) break;
            ++counters_.retries;
        }
    } catch (...) {
        // transferEnd is emitted on every exit, so the window's transfer indicator does not stay
        // on.
        emit transferEnd();
        throw;
    }
    emit transferEnd();
    // A zero code under cancel is a cancel: FtpCancelledError instead of HttpError, and
    // counters_.failures unchanged.
    if (cancel_ && code == 0) throw FtpCancelledError();
    if (code / 100 != 2) {
        ++counters_.failures;
        throw HttpError(failure_);
    }
    counters_.bytes += quint32(received_);
}

// The listing page is tried first; if it fails or lists nothing, the folder's own address is asked
// and parsed. Only the second request's failures reach the caller, apart from a cancel.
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
    // The factory makes a writer for localFile at each attempt, and only a 2xx attempt's writer is
    // committed.
    Request(maxBytes, [&localFile] { return std::make_unique<AtomicWriter>(localFile, WriteRule::FromServer()); });
}

// One attempt with no retries and no prefetch; the form goes out as
// application/x-www-form-urlencoded.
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

// Returns a reference to body_, which stays valid until the next request replaces it.
const QByteArray& TFtpByHttp::Fetch(const QString& name, qint64 maxBytes) {
    SetUrl(name);
    Request(maxBytes);
    return body_;
}

// Each script address of the last parsed listing is requested once and its failure ignored; url_
// is restored afterwards, so the caller's address is unchanged.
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
