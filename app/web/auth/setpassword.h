// faldmark-web --set-password [--password-file FILE]: asks for the web
// password (twice, on the terminal, without echo) or reads it from the first
// line of a file, and stores its hash in the settings.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

namespace webauth {

// The shortest password accepted.
constexpr std::size_t kMinPasswordLength = 8;

// Returns the exit status: 0 when the hash was stored, 1 otherwise (with the
// reason on err).  Without passwordFile the password is read from /dev/tty;
// without a terminal it refuses.  The password is never printed.
int RunSetPassword(const std::optional<std::string>& passwordFile, std::ostream& out, std::ostream& err);

}  // namespace webauth
