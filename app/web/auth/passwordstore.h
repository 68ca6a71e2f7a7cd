// Where the web server's password hash lives: the program's settings, key
// Settings\Web, value PasswordHash (a string).  Only the hash is ever stored.
#pragma once

#include <string>

namespace webauth {

// The stored hash, or "" when no password was set (or the settings cannot be
// read).
std::string StoredPasswordHash();

// Stores hash in place of any earlier one; false when the settings file
// cannot be written.
bool StorePasswordHash(const std::string& hash);

}  // namespace webauth
