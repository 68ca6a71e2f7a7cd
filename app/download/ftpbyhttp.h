// The download run's HTTP client: an FTP-like shape (set host, change
// folder, list, get a file) over plain web folders, with retries, a
// time-out, cancellation, counters and progress events.
//
// A request blocks its caller while a local event loop turns, so that a
// window keeps painting and a Cancel button is answered during the wait;
// SetCancel aborts the request under way at once.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "download/htmldir.h"
#include "platform/error.h"

class QNetworkReply;

namespace faldmark {

// A request refused because the run was cancelled.
class FtpCancelledError : public Error {
public:
    FtpCancelledError() : Error(QStringLiteral("Http: Operation cancelled")) {}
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
    explicit TFtpByHttp(QObject* parent = nullptr);
    ~TFtpByHttp() override;

    void ApplySettings(const HttpClientSettings& settings);
    void SetRetries(int retries) { retries_ = retries < 0 ? 0 : retries; }
    int Retries() const { return retries_; }
    // The longest wait for the next bytes of an answer.
    void SetReadTimeout(int milliseconds) { readTimeoutMs_ = milliseconds; }
    int ReadTimeout() const { return readTimeoutMs_; }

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
    // starts with "/") into localFile, written to a temporary file beside it
    // and renamed over it only when whole.  Throws Error on failure.
    void Get(const QString& name, const QString& localFile);
    // Posts a form body (application/x-www-form-urlencoded) to a full
    // address, once, counted like any request; throws Error without a 2xx
    // answer.  The cancel flag does not stop it (a cancelled run still
    // reports); timeoutMs, when positive, bounds its wait instead of the
    // read time-out.
    void PostForm(const QString& url, const QByteArray& body, int timeoutMs = 0);
    // Fetches name like Get and returns its body, kept in memory only.
    const QByteArray& Fetch(const QString& name);
    // Requests every script address of the last listing, ignoring answers
    // and failures; the URL is kept.
    void RequestScripts();
    // The body of the last answer.
    const QByteArray& Body() const { return body_; }
    int LastResponseCode() const { return responseCode_; }

    // While set every request fails with FtpCancelledError; setting it
    // aborts the request under way.
    void SetCancel(bool cancel);
    bool Cancelled() const { return cancel_; }
    // Closes the connections kept open between requests.
    void Disconnect();

    void ResetCounters() { counters_ = HttpCounters(); }
    const HttpCounters& Counters() const { return counters_; }

signals:
    void transferStart();
    void transferEnd();
    // After every attempt: the URL, the attempt number from 0 and the
    // response code (0 when there was no answer).
    void getAttempt(const QString& url, int attempt, int code);
    void workBegin(qint64 expectedBytes);
    void work(qint64 bytesSoFar);
    // What the client is doing ("Connecting to host:port...", why an
    // attempt failed), and its connection to a server opened (the host as
    // "name:port") and closed.
    void statusText(const QString& text);
    void connected(const QString& host);
    void disconnected();

private:
    void SetUrl(const QString& name);
    void Request();
    // One GET (or POST of postBody) into body_; the response code.
    int Attempt(const QString& url, const QByteArray* postBody = nullptr, int timeoutMs = 0);
    // Tells the reply's connection being opened, opened and lost.
    void WatchConnection(QNetworkReply* reply);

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
    int responseCode_ = 0;
    bool opening_ = false;    // the request under way opens a new connection
    bool connected_ = false;  // a connection has been opened and not lost since
    HttpCounters counters_;
};

}  // namespace faldmark
