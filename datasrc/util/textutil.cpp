#include "util/textutil.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace rillog {

namespace {

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The lower-case partner of a letter: ASCII, Latin-1, Latin Extended-A (the
// letters of Windows-1252 and of the Central European code pages), Greek and
// Cyrillic.  Any other code point is its own.
char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;  // Y with diaeresis
    if (c == 0x17F) return 's';   // long s
    // Latin Extended-A: pairs of capital and small letter, the capital first;
    // its even or odd position changes at two places.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x191) return 0x192;  // f with hook
    // Greek
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string FoldedName(std::string_view s) {
    if (IsAscii(s)) return LowerCase(s);
    const std::string utf8 = IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // Valid UTF-8 by now: the lead byte gives the length.
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        AppendUtf8(out, FoldCodePoint(c));
        i += len;
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (FoldCase(a[i]) != FoldCase(b[i])) return false;
        return true;
    }
    return FoldedName(a) == FoldedName(b);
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

namespace {

// A value of a few decimals, as logged values are, is the double nearest to
// N / 10^d for an integer N of at most 15 digits and a small d.  Its
// general text is then N with d decimals (trailing zeros dropped): N / 10^d
// lies within half a unit in the last place of the value, far closer than
// the 15th digit, so rounding to 15 digits gives those digits, and the
// printf route is spared.  Only where the general format writes no exponent.
bool FormatShortDecimal(double v, char* out, size_t& length) {
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static constexpr uint64_t kIntScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (v == 0) {
        char* p = out;
        if (std::signbit(v)) *p++ = '-';
        *p++ = '0';
        length = static_cast<size_t>(p - out);
        return true;
    }
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e15)) return false;
    for (size_t d = 0; d < std::size(kScale); ++d) {
        const double scaled = a * kScale[d];
        if (scaled >= 1e15) return false;
        const double n = std::floor(scaled + 0.5);
        if (n / kScale[d] != a) continue;
        const uint64_t whole = static_cast<uint64_t>(n);
        char* p = out;
        if (v < 0) *p++ = '-';
        p = std::to_chars(p, out + kGeneralMax, whole / kIntScale[d]).ptr;
        uint64_t fraction = whole % kIntScale[d];
        if (fraction != 0) {
            size_t digits = d;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            *p++ = '.';
            for (size_t i = digits; i > 0; --i) {
                p[i - 1] = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            p += digits;
        }
        length = static_cast<size_t>(p - out);
        return true;
    }
    return false;
}

}  // namespace

size_t FormatGeneralTo(double v, char* out) {
    size_t length = 0;
    if (FormatShortDecimal(v, out, length)) return length;
    const std::string text = FormatGeneral(v);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

std::string FormatGeneral(double v) {
    {
        char buf[kGeneralMax];
        size_t length = 0;
        if (FormatShortDecimal(v, buf, length)) return std::string(buf, length);
    }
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

std::string FormatFixed(double v, int precision, int digits) {
    if (!std::isfinite(v)) return FormatGeneral(v);
    precision = precision < 1 ? 1 : precision > 18 ? 18 : precision;
    digits = digits < 0 ? 0 : digits > 18 ? 18 : digits;
    // 17 significant digits hold the double exactly enough; the one rounding
    // below is done on them, in decimal.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
    std::string mant;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p != '.') mant += *p;
    int intDigits = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // digits before the point
    const bool zero = v == 0;

    int keep = zero ? 0 : std::min(precision, intDigits + digits);
    if (keep < 0) {
        mant.clear();
    } else if (keep < static_cast<int>(mant.size())) {
        bool up = mant[static_cast<size_t>(keep)] >= '5';
        mant.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && mant[static_cast<size_t>(i)] == '9') mant[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++mant[static_cast<size_t>(i)];
            } else {
                mant.insert(mant.begin(), '1');
                ++intDigits;
            }
        }
    }
    const bool nonZero = mant.find_first_not_of('0') != std::string::npos;
    std::string out = v < 0 && nonZero ? "-" : "";
    auto digitAt = [&](int i) { return i >= 0 && i < static_cast<int>(mant.size()) ? mant[static_cast<size_t>(i)] : '0'; };
    if (nonZero && intDigits > precision) {
        out += mant[0];
        std::string rest = mant.substr(1);
        while (!rest.empty() && rest.back() == '0') rest.pop_back();
        if (!rest.empty()) out += "." + rest;
        return out + "E" + std::to_string(intDigits - 1);
    }
    if (!nonZero) intDigits = 1, mant.clear();
    if (intDigits <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < intDigits; ++i) out += digitAt(i);
    }
    if (digits > 0) {
        out += '.';
        for (int i = 0; i < digits; ++i) out += digitAt(intDigits + i);
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;  // a stray continuation byte or C0, C1, F5-FF
        }
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view s) {
    // Code points of 0x80-0x9F; the undefined ones stay as their Latin-1 codes.
    static const uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        uint32_t cp = (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// UTF-16 after its byte-order mark (Notepad's "Unicode"); a lone surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::string TextToUtf8(std::string_view bytes) {
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

}  // namespace rillog
