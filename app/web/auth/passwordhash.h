// The web server's password as a salted, memory-hard hash (libsodium's
// Argon2id through crypto_pwhash_str).  The stored string carries its own
// salt and cost figures, so a hash made with other limits still verifies.
#pragma once

#include <string>
#include <string_view>

namespace webauth {

// The encoded hash of pw ("$argon2id$v=19$m=...").  Throws std::runtime_error
// when libsodium cannot start or runs out of memory.
std::string HashPassword(std::string_view pw);

// Whether stored was made from pw; false for an empty or malformed
// stored hash.
bool VerifyPassword(std::string_view stored, std::string_view pw);

}  // namespace webauth
