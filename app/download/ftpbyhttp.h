// The download run's HTTP client: an FTP-like shape (set host, change
// folder, list, get a file) over plain web folders, with retries, a
// time-out, cancellation, counters and progress events.
//
// A request blocks its caller while a local event loop turns, so that a
// window keeps painting and a Cancel button is answered during the wait;
// SetCancel aborts the request under way at once.
//
// Whatever a server does, a transfer is bounded: the body is read as it
// arrives and refused as soon as it passes its size limit (a file is streamed
// into a temporary file, a page kept in memory up to its limit), an answer
// must keep up a minimum rate after the read time-out's grace, and redirects
// are followed only to the same scheme, host and port.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "download/htmldir.h"
#include "platform/atomicfile.h"
#include "platform/error.h"

class QNetworkReply;

namespace faldmark {

// A request refused because the run was cancelled.
class FtpCancelledError : public Error {
public:
    FtpCancelledError() : Error(QStringLiteral("Http: Operation cancelled")) {}
};

// A request that got no good answer after its attempts.  Reason() says why
// in the words of the last attempt ("404 Not Found", "time-out: ...",
// "Connection refused", "more than N bytes") with the address asked.
class HttpError : public Error {
public:
    explicit HttpError(const QString& reason)
        : Error(QStringLiteral("Http: Server Error: ") + reason), reason_(reason) {}
    const QString& Reason() const { return reason_; }

private:
    QString reason_;
};

// The client's settings under "Settings": HTTPTimeOut (seconds),
// HTTPGetRetries, ProxyServer, ProxyPort, ProxyAuth, ProxyUser, ProxyPwd.
struct HttpClientSettings {
    int timeoutSeconds = 20;
    int retries = 5;
    QString proxyServer;  // empty: no proxy
    int proxyPort = 8080;
    bool proxyAuth = false;  // basic authentication with user and password
    QString proxyUser;
    QString proxyPassword;  // a secret: never logged or shown
};
HttpClientSettings ReadHttpClientSettings();

struct HttpCounters {
    quint32 retries = 0;   // attempts made again after a failed one
    quint32 requests = 0;
    quint32 failures = 0;  // requests without a 2xx answer after all attempts
    quint32 timeouts = 0;  // answers 408
    quint32 bytes = 0;     // body bytes of successful requests
};

class TFtpByHttp : public QObject {
    Q_OBJECT
public:
    // Limits of one answer's body: a page or file kept in memory, and a
    // file streamed to disk (a program update).
    static constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
    // Below this many bytes a second (after the read time-out's grace) an
    // answer is given up as a time-out: a slow dial-up line still does more.
    static constexpr qint64 kDefaultMinimumRate = 512;

    explicit TFtpByHttp(QObject* parent = nullptr);
    ~TFtpByHttp() override;

    void ApplySettings(const HttpClientSettings& settings);
    void SetRetries(int retries) { retries_ = retries < 0 ? 0 : retries; }
    int Retries() const { return retries_; }
    // The longest wait for the next bytes of an answer.
    void SetReadTimeout(int milliseconds) { readTimeoutMs_ = milliseconds; }
    int ReadTimeout() const { return readTimeoutMs_; }
    // Bytes a second an answer must average once the read time-out has
    // passed; 0: no such check.
    void SetMinimumRate(qint64 bytesPerSecond) { minimumRate_ = bytesPerSecond < 0 ? 0 : bytesPerSecond; }

    // A host name with an optional ":port"; written with "https://" in
    // front it is fetched over TLS, else over plain HTTP.
    void SetHost(const QString& host) { host_ = host; }
    const QString& Host() const { return host_; }
    // A path starting with "/" replaces the folder, any other is appended.
    void ChangeDir(const QString& path);
    const QString& Folder() const { return folder_; }
    const QString& Url() const { return url_; }
    // A listing page kept in each folder, read before the folder's own index
    // page; empty: only the folder's index page.
    void SetListingPage(const QString& name) { listingPage_ = name; }
    const QString& ListingPage() const { return listingPage_; }

    // Reads the current folder's listing into Items(); failures of the
    // folder's index page throw Error.
    void List();
    const THTMLDir& Items() const { return items_; }
    // Fetches name (relative to the folder, or from the host's root when it
    // starts with "/") into localFile, streamed into a temporary file beside
    // it and renamed over it only when whole (a name from a server: a link in
    // its place is replaced, never followed).  Throws HttpError (or the
    // writer's Error) on failure.
    void Get(const QString& name, const QString& localFile, qint64 maxBytes = kMaxFileBytes);
    // Posts a form body (application/x-www-form-urlencoded) to a full
    // address, once, counted like any request; throws Error without a 2xx
    // answer.  Like every request it is refused once the cancel flag is set
    // (nothing goes out after Cancel); timeoutMs, when positive, bounds its
    // wait instead of the read time-out.
    void PostForm(const QString& url, const QByteArray& body, int timeoutMs = 0);
    // Fetches name like Get and returns its body, kept in memory only.
    const QByteArray& Fetch(const QString& name, qint64 maxBytes = kMaxPageBytes);
    // Asks for name now without waiting for it, so that the server works on
    // the next file while the caller handles this one: the next request, when
    // it is Fetch of the same name, takes this answer as its first attempt;
    // any other request drops it.  At most one is kept.
    void Prefetch(const QString& name, qint64 maxBytes = kMaxPageBytes);
    // Requests every script address of the last listing, ignoring answers
    // and failures; the URL is kept.
    void RequestScripts();
    // The body of the last answer kept in memory (Fetch, List).
    const QByteArray& Body() const { return body_; }
    int LastResponseCode() const { return responseCode_; }

    // While set every request fails with FtpCancelledError; setting it
    // aborts the request under way.
    void SetCancel(bool cancel);
    bool Cancelled() const { return cancel_; }

    void ResetCounters() { counters_ = HttpCounters(); }
    const HttpCounters& Counters() const { return counters_; }

signals:
    void transferStart();
    void transferEnd();
    // After every attempt: the URL, the attempt number from 0 and the
    // response code (0 when there was no answer).
    void getAttempt(const QString& url, int attempt, int code);
    // An attempt without a good answer, as it happens: the reason with the
    // address ("time-out: ...").
    void attemptFailed(const QString& reason);
    void workBegin(qint64 expectedBytes);
    void work(qint64 bytesSoFar);
    void statusText(const QString& text);

private:
    void SetUrl(const QString& name);
    // Where an answer's body goes: appended to body_ (no sink) or streamed
    // to the sink; at most maxBytes either way.
    struct Target {
        qint64 maxBytes = kMaxPageBytes;
        AtomicWriter* sink = nullptr;
    };
    class Transfer;
    // url_ as it is asked: blanks as "%20", "http://" when no scheme.
    QString FullUrl() const;
    // GETs url_ with retries; a sink is made anew for each attempt by
    // makeSink and committed after a good answer.
    void Request(qint64 maxBytes = kMaxPageBytes, const std::function<std::unique_ptr<AtomicWriter>()>& makeSink = {});
    // One GET (or POST of postBody); the response code, 0 without a whole
    // answer (failure_ then says why).
    int Attempt(const QString& url, const Target& target, const QByteArray* postBody = nullptr, int timeoutMs = 0);

    QNetworkAccessManager manager_;
    QNetworkReply* current_ = nullptr;
    QString host_;
    QString folder_ = QStringLiteral("/");
    QString url_;
    QString listingPage_;
    QByteArray body_;
    THTMLDir items_;
    bool cancel_ = false;
    int retries_ = 5;
    int readTimeoutMs_ = 10000;
    qint64 minimumRate_ = kDefaultMinimumRate;
    int responseCode_ = 0;
    QString failure_;  // why the last attempt failed
    bool finalFailure_ = false;  // and another attempt would fail the same way
    std::exception_ptr writeError_;  // the sink's failure, thrown as it is
    qint64 received_ = 0;  // body bytes of the last attempt
    std::unique_ptr<Transfer> pending_;  // asked ahead by Prefetch
    HttpCounters counters_;
};

}  // namespace faldmark
