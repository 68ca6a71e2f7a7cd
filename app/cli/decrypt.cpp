// faldmark-cli decrypt [--password P] IN OUT: decrypts a protected file (the
// ciphertext followed by the plain length) into OUT.  The password is the
// setting "FilePassword" of the files fetched from the server unless given.
#include "cli/commands.h"
#include "shell/encr.h"
#include "shell/secure.h"

namespace faldmark::cli {

int Decrypt(const QStringList& arguments) {
    QStringList args = arguments;
    QByteArray password;
    bool passwordGiven = false;
    if (!args.isEmpty() && args.first() == QStringLiteral("--password")) {
        if (args.size() < 2) return Usage(QStringLiteral("--password needs a value"));
        args.removeFirst();
        password = args.takeFirst().toLatin1();
        passwordGiven = true;
    }
    if (args.size() != 2) return Usage(QStringLiteral("decrypt needs IN and OUT"));
    if (!passwordGiven) password = ServerFilePassword();
    TCrypt(password).DecryptFile(args[0], args[1], false, false);
    return 0;
}

}  // namespace faldmark::cli
