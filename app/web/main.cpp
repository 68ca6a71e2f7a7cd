// faldmark-web: the registered sites in a browser on the farm's network,
// read-only, from the same core as the window.
//   faldmark-web [--listen ADDRESS:PORT] [--tls-cert FILE --tls-key FILE]
//   faldmark-web --set-password [--password-file FILE]
#include <QApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <cstdio>
#include <iostream>

#include "platform/arguments.h"
#include "platform/consolescreen.h"
#include "platform/formats.h"
#include "platform/offscreen.h"
#include "platform/screen.h"
#include "platform/version.h"
#include "web/auth/passwordstore.h"
#include "web/auth/setpassword.h"
#include "web/listen.h"
#include "web/webserver.h"

namespace {

// Printed to stderr after a usage problem and to stdout for --help.
const char kUsage[] =
    "Usage: faldmark-web [--listen ADDRESS:PORT] [--tls-cert FILE --tls-key FILE]\n"
    "  or:  faldmark-web --set-password [--password-file FILE]\n"
    "Serves the registered sites' overviews, reports and charts to a browser, read-only.\n"
    "  --listen ADDRESS:PORT  where to listen (127.0.0.1:8470 unless given; port 0: any free port).\n"
    "                         Any address but loopback needs a password set first.\n"
    "  --tls-cert FILE, --tls-key FILE  serve HTTPS with this certificate and key (PEM)\n"
    "  --set-password         ask for the web password twice (or read --password-file) and store its hash\n";

// Exit code 2 is for command-line mistakes; Fail below returns 1 for failures once the arguments
// were accepted.
int Usage(const QString& problem) {
    if (!problem.isEmpty()) std::fprintf(stderr, "faldmark-web: %s\n", qPrintable(problem));
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const QString& problem) {
    std::fprintf(stderr, "faldmark-web: %s\n", qPrintable(problem));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace faldmark;
    // The charts are drawn by the window's chart code, without a display.
    UseOffscreenPlatform();
    // UseOffscreenPlatform is called before the QApplication exists, which is when Qt chooses its
    // platform.
    QApplication app(argc, argv);
    // Each chart is drawn in a frame that is shown offscreen and closed
    // again: that is no reason to stop serving.
    QApplication::setQuitOnLastWindowClosed(false);
    TArguments args;
    QString problem;
    // The first list holds flags without a value, the second options that take one; anything else,
    // or a missing value, fills problem.
    if (!SplitArguments(QCoreApplication::arguments().mid(1),
                        {QStringLiteral("--set-password"), QStringLiteral("--help"), QStringLiteral("--version")},
                        {QStringLiteral("--listen"), QStringLiteral("--tls-cert"), QStringLiteral("--tls-key"),
                         QStringLiteral("--password-file")},
                        args, problem))
        return Usage(problem);
    if (!args.Positional.isEmpty()) return Usage(QStringLiteral("unexpected argument ") + args.Positional.first());
    if (args.Has(QStringLiteral("--help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.Has(QStringLiteral("--version"))) {
        std::printf("faldmark-web %s\n", FALDMARK_FILE_VERSION);
        return 0;
    }
    // Setting the password returns before any server setup, with RunSetPassword's own exit code.
    if (args.Has(QStringLiteral("--set-password"))) {
        std::optional<std::string> file;
        if (args.Has(QStringLiteral("--password-file"))) file = args.Value(QStringLiteral("--password-file")).toStdString();
        return webauth::RunSetPassword(file, std::cout, std::cerr);
    }
    // Reaching this point means --set-password was not given, so a password file has nothing to go
    // with.
    if (args.Has(QStringLiteral("--password-file"))) return Usage(QStringLiteral("--password-file goes with --set-password"));

    web::TListenAddress listen;
    // Without --listen the server binds loopback on kDefaultPort.
    listen.Address = QHostAddress(QHostAddress::LocalHost);
    if (args.Has(QStringLiteral("--listen"))) {
        const auto parsed = web::ParseListen(args.Value(QStringLiteral("--listen")));
        if (!parsed) return Usage(QStringLiteral("--listen needs ADDRESS:PORT, such as 127.0.0.1:8470"));
        // The parsed value replaces address and port together, so ":0" means loopback on any free
        // port.
        listen = *parsed;
    }
    // Either TLS option turns TLS on, and then both must be present.
    const bool tls = args.Has(QStringLiteral("--tls-cert")) || args.Has(QStringLiteral("--tls-key"));
    if (tls && !(args.Has(QStringLiteral("--tls-cert")) && args.Has(QStringLiteral("--tls-key"))))
        return Usage(QStringLiteral("--tls-cert and --tls-key go together"));

    web::TServerOptions options;
    options.PasswordHash = webauth::StoredPasswordHash();
    options.Secure = tls;
    // An empty stored hash means no password is set; only a loopback address may be served without
    // one.
    const bool loopback = listen.Address.isLoopback();
    if (!loopback && options.PasswordHash.empty())
        return Fail(QStringLiteral("listening on %1 needs a password: set one with faldmark-web --set-password")
                        .arg(listen.Address.toString()));

    // The console screen is installed and the formats set up before the server exists, so the
    // first request already meets them.
    TConsoleScreen screen(TConsoleScreen::Answers::Refuse, false);
    SetScreen(&screen);
    InitFormats();
    SetISOFormatting(true);
    SwitchToISO();

    web::TWebServer server(options);
    if (tls) {
        QFile certFile(args.Value(QStringLiteral("--tls-cert"))), keyFile(args.Value(QStringLiteral("--tls-key")));
        if (!certFile.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(certFile.fileName()));
        if (!keyFile.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(keyFile.fileName()));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        // The key is read as RSA first; reading consumed the file, so it is rewound before a
        // second try as EC.
        QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            keyFile.seek(0);
            key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        }
        // Both files are read before either is judged, so each message names the file that held
        // nothing usable.
        if (cert.isNull()) return Fail(QStringLiteral("%1 holds no PEM certificate").arg(certFile.fileName()));
        if (key.isNull()) return Fail(QStringLiteral("%1 holds no PEM private key (RSA or EC)").arg(keyFile.fileName()));
        server.sslSetup(cert, key);
    }
    // listen answers the bound port, or 0 when it failed; with port 0 requested, the answer is the
    // free port chosen, and that is what gets printed.
    const quint16 port = server.listen(listen.Address, listen.Port);
    if (port == 0)
        return Fail(QStringLiteral("cannot listen on %1 port %2").arg(listen.Address.toString()).arg(listen.Port));
    // Only a warning: serving in the clear off loopback goes on once a password is set.
    if (!loopback && !tls)
        std::fprintf(stderr,
                     "faldmark-web: warning: serving %s without TLS: the password and the pages cross the network "
                     "in the clear (use --tls-cert and --tls-key)\n",
                     qPrintable(listen.Address.toString()));
    const QString host = listen.Address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + listen.Address.toString() + u']'
                             : listen.Address.toString();
    std::printf("faldmark-web: serving %s://%s:%u/\n", tls ? "https" : "http", qPrintable(host), static_cast<unsigned>(port));
    // stdout may be fully buffered when it is a pipe; flushing lets a reader see the address
    // before exec blocks.
    std::fflush(stdout);
    return app.exec();
}
