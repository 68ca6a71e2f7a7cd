#include "web/auth/passwordstore.h"

#include <exception>

#include "platform/inireg.h"

namespace webauth {
namespace {

const QString kKey = QStringLiteral("Settings\\Web");
const QString kValue = QStringLiteral("PasswordHash");

}  // namespace

std::string StoredPasswordHash() {
    try {
        const faldmark::TIniReg reg(kKey, faldmark::RegistryFile(), faldmark::TIniReg::kReadOnly);
        return reg.ReadString(kValue, QString()).toStdString();
    } catch (const std::exception&) {
        // An unreadable file or a value of another type is no password: the
        // server then refuses what needs one.
        return {};
    }
}

bool StorePasswordHash(const std::string& hash) {
    try {
        faldmark::TIniReg reg(kKey);
        reg.WriteString(kValue, QString::fromStdString(hash));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace webauth
