#include "web/auth/passwordhash.h"

#include <sodium.h>

#include <stdexcept>

#include "web/auth/sodiumstart.h"

namespace webauth {

void StartSodium() {
    static const bool started = sodium_init() >= 0;
    if (!started) throw std::runtime_error("libsodium cannot start");
}

// The interactive limits (64 MiB, 2 passes) keep a login under a quarter of a
// second on a small farm PC; the hash records them, so a stored hash made
// with other limits still verifies.
std::string HashPassword(std::string_view pw) {
    StartSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.data(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return out;
}

bool VerifyPassword(std::string_view stored, std::string_view pw) {
    StartSodium();
    // The stored hash must be a zero-terminated string shorter than STRBYTES.
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    const std::string hash(stored);
    if (hash.find('\0') != std::string::npos) return false;
    return crypto_pwhash_str_verify(hash.c_str(), pw.data(), pw.size()) == 0;
}

}  // namespace webauth
