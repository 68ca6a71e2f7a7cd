// Reading one cookie out of a request's Cookie header.  The header comes from
// anyone on the network, so the reader is tolerant and never throws.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace webauth {

// The longest Cookie header read at all.
constexpr std::size_t kMaxCookieHeader = 4096;

// The value of the first well-formed cookie called name, or nullopt: for a
// header longer than kMaxCookieHeader or holding a NUL or other control
// character, and when no well-formed pair has that name.  Pairs are split at
// ';'; blanks around names and values are ignored; one pair of double quotes
// around a value is removed.
std::optional<std::string> CookieValue(std::string_view cookieHeader, std::string_view name);

}  // namespace webauth
