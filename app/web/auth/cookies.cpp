/*
 * Finds one cookie in a Cookie header. The whole header is rejected first if it is too long or
 * holds control characters. The header is then split into pairs at ';' and each pair at its first
 * '='. The first pair whose trimmed name equals name exactly, and whose name and value pass the
 * character checks, gives the result.
 */
#include "web/auth/cookies.h"

namespace webauth {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A cookie name is an HTTP token.
bool IsTokenChar(unsigned char c) {
    // Control characters, space, DEL and every byte above 0x7e are excluded before the separator
    // list is checked.
    if (c <= 0x20 || c >= 0x7f) return false;
    switch (c) {
        case '(': case ')': case '<': case '>': case '@': case ',': case ';': case ':': case '\\':
        case '"': case '/': case '[': case ']': case '?': case '=': case '{': case '}':
            return false;
        default:
            return true;
    }
}

// What a cookie value may hold: printable ASCII but blank, '"', ',', ';' and '\'.
bool IsValueChar(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '"' && c != ',' && c != ';' && c != '\\';
}

}  // namespace

std::optional<std::string> CookieValue(std::string_view cookieHeader, std::string_view name) {
    if (cookieHeader.size() > kMaxCookieHeader || name.empty()) return std::nullopt;
    // Tab is the only control character allowed, since Trim treats it as a blank.
    for (unsigned char c : cookieHeader)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return std::nullopt;

    std::string_view rest = cookieHeader;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(pair.substr(0, eq));
        // Names are compared case-sensitively. Because key equals name here, the token check below
        // applies to the requested name itself.
        if (key != name) continue;
        bool keyOk = !key.empty();
        for (unsigned char c : key) keyOk = keyOk && IsTokenChar(c);
        if (!keyOk) continue;

        std::string_view value = Trim(pair.substr(eq + 1));
        // Quotes are removed only when a value starts and ends with one: "\"abc\"" gives abc,
        // while a lone quote stays and then fails IsValueChar.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        bool valueOk = true;
        for (unsigned char c : value) valueOk = valueOk && IsValueChar(c);
        // A pair whose value fails the check is skipped, and the search goes on to a later pair of
        // the same name.
        if (valueOk) return std::string(value);
    }
    return std::nullopt;
}

}  // namespace webauth
