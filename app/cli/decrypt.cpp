// faldmark-cli decrypt [--password P | --password-file F | --password -] IN OUT:
// decrypts a protected file (the ciphertext followed by the plain length)
// into OUT.  The password is the setting "FilePassword" of the files fetched
// from the server unless given.  A password on the command line stands in
// the process list for every user to read; from a file or standard input
// (its first line) it does not.  Content whose padding is not sound is still
// written (as the stored length says), with a warning on stderr.
#include <QFile>
#include <cstdio>

#include "cli/commands.h"
#include "platform/arguments.h"
#include "platform/encr.h"
#include "platform/error.h"
#include "shell/secure.h"

namespace faldmark::cli {
namespace {

// The first line of the file, or of standard input for "-", without its
// line end.
QByteArray FirstLine(const QString& file) {
    const bool standardInput = file == QStringLiteral("-");
    const QString name = standardInput ? QStringLiteral("standard input") : file;
    QFile in(standardInput ? QString() : file);
    const bool opened = standardInput ? in.open(stdin, QIODevice::ReadOnly) : in.open(QIODevice::ReadOnly);
    if (!opened) throw Error(QStringLiteral("Cannot read the password from %1: %2").arg(name, in.errorString()));
    QByteArray line = in.readLine();
    if (in.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the password from %1: %2").arg(name, in.errorString()));
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) throw Error(QStringLiteral("No password in the first line of %1").arg(name));
    return line;
}

}  // namespace

int Decrypt(const QStringList& words) {
    TArguments args;
    QString problem;
    const QString kPassword = QStringLiteral("--password"), kPasswordFile = QStringLiteral("--password-file");
    if (!SplitArguments(words, {}, {kPassword, kPasswordFile}, args, problem)) return Usage(problem);
    if (args.Has(kPassword) && args.Has(kPasswordFile))
        return Usage(QStringLiteral("give --password or --password-file, not both"));
    if (args.Positional.size() != 2) return Usage(QStringLiteral("decrypt needs IN and OUT"));

    QByteArray password;
    // Read as the command line is, so that each way gives the same bytes.
    if (args.Has(kPasswordFile))
        password = QString::fromLocal8Bit(FirstLine(args.Value(kPasswordFile))).toLatin1();
    else if (args.Value(kPassword) == QStringLiteral("-"))
        password = QString::fromLocal8Bit(FirstLine(QStringLiteral("-"))).toLatin1();
    else if (args.Has(kPassword))
        password = args.Value(kPassword).toLatin1();
    else
        password = ServerFilePassword();
    bool sound = true;
    TCrypt crypt(password);
    crypt.DecryptFile(args.Positional[0], args.Positional[1], false, false, &sound);
    // Like the files' own reader, unsound padding is no failure here (the
    // stored length decides), but the content is likely not what was sealed.
    if (!sound && !password.isEmpty())
        std::fprintf(stderr,
                     "faldmark-cli: warning: the padding of %s is not sound: the password may be wrong or the file "
                     "damaged; %s was written as its stored length says\n",
                     qPrintable(args.Positional[0]), qPrintable(args.Positional[1]));
    return 0;
}

}  // namespace faldmark::cli
