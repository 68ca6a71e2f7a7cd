#include "util/textutil.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace rillog {

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldCase(c);
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

namespace {

// Plain decimals ("-12.75") of up to 15 digits are read exactly as
// mantissa / 10^k, both exact doubles, so the one division rounds correctly.
// Anything else goes the long way.
bool ParseSimpleDecimal(std::string_view s, double& out) {
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                    1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s.data();
    const char* end = p + s.size();
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    const char* first = p;
    uint64_t mant = 0;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) mant = mant * 10 + static_cast<unsigned>(*p++ - '0');
    size_t intDigits = static_cast<size_t>(p - first);
    size_t frac = 0;
    if (p < end && *p == '.') {
        const char* f = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10) mant = mant * 10 + static_cast<unsigned>(*p++ - '0');
        frac = static_cast<size_t>(p - f);
    }
    // Up to 15 digits in all keep the mantissa exact (below 2^53).
    if (p != end || intDigits + frac == 0 || intDigits + frac > 15) return false;
    double v = static_cast<double>(mant) / kPow10[frac];
    out = neg ? -v : v;
    return true;
}

}  // namespace

bool ParseNumber(std::string_view s, double& out) {
    if (ParseSimpleDecimal(s, out)) return true;
    s = Trim(s);
    if (s.empty()) return false;
    size_t i = 0;
    if (s[0] == '+') {
        i = 1;
        if (s.size() > 1 && s[1] == '-') return false;
    }
    std::string_view body = s.substr(i);
    if (body.empty()) return false;
    // from_chars would take "inf", "nan" and friends: a number starts with a
    // digit or a point, after an optional minus.
    size_t j = body[0] == '-' ? 1 : 0;
    if (j >= body.size() || !((body[j] >= '0' && body[j] <= '9') || body[j] == '.')) return false;
    double v;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return false;
    out = v;
    return true;
}

bool ParseInt(std::string_view s, long long& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

std::string FormatGeneral(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[48];
    double a = std::fabs(v);
    if (a >= 1e-5 && a < 1e-4) {
        // Fixed notation down to 0.00001, where %G would switch to exponents.
        std::snprintf(buf, sizeof buf, "%.19f", v);
        std::string out = buf;
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
        return out;
    }
    std::snprintf(buf, sizeof buf, "%.15G", v);
    // %G writes exponents as E+05; the general format writes E5 / E-5.
    char* e = std::strchr(buf, 'E');
    if (e) {
        char* p = e + 1;
        bool neg = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        while (*p == '0' && p[1]) ++p;
        std::string out(buf, e + 1);
        if (neg) out += '-';
        out += p;
        return out;
    }
    return buf;
}

}  // namespace rillog
