/*
 * Decodes HTML character references in UTF-8 text, appending the result to a std::string.
 * DecodeCharacterReferences finds each '&' and asks ReadReference for the reference's length and
 * code point. ReadReference reads numbers itself and looks names up in the two tables. AppendUtf8
 * writes the code point as UTF-8. Text between references, and any '&' that starts no readable
 * reference, is copied unchanged.
 */
#include "download/htmlentities.h"

#include <array>
#include <cstring>

namespace faldmark {
namespace {

// HTML 4's Latin-1 entities name U+00A0 ... U+00FF in this order.
constexpr std::array<const char*, 96> kLatin1 = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct Named {
    const char* name;
    char32_t code;
};
// Names outside Latin-1; Lookup tries them before kLatin1, and a miss in both returns 0, which
// ReadReference takes as no reference.
constexpr Named kOthers[] = {
    {"amp", U'&'},        {"lt", U'<'},         {"gt", U'>'},         {"quot", U'"'},       {"apos", U'\''},
    {"euro", U'\u20AC'},  {"ndash", U'\u2013'}, {"mdash", U'\u2014'}, {"lsquo", U'\u2018'}, {"rsquo", U'\u2019'},
    {"sbquo", U'\u201A'}, {"ldquo", U'\u201C'}, {"rdquo", U'\u201D'}, {"bdquo", U'\u201E'}, {"hellip", U'\u2026'},
    {"bull", U'\u2022'},  {"trade", U'\u2122'}, {"dagger", U'\u2020'}, {"permil", U'\u2030'}, {"larr", U'\u2190'},
    {"uarr", U'\u2191'},  {"rarr", U'\u2192'},  {"darr", U'\u2193'},  {"thinsp", U'\u2009'}, {"ensp", U'\u2002'},
    {"emsp", U'\u2003'}};

// The longest name in either table; ReadReference stops scanning letters just past it, so a longer
// name is never decoded.
constexpr size_t kLongestName = 6;

char32_t Lookup(const char* name, size_t length) {
    for (const Named& n : kOthers)
        if (std::strlen(n.name) == length && std::memcmp(n.name, name, length) == 0) return n.code;
    // The index gives the code point: "Agrave" at index 32 gives 0xA0 + 32 = U+00C0.
    for (size_t i = 0; i < kLatin1.size(); ++i)
        if (std::strlen(kLatin1[i]) == length && std::memcmp(kLatin1[i], name, length) == 0) return char32_t(0xA0 + i);
    return 0;
}

void AppendUtf8(char32_t c, std::string& out) {
    // Zero, values past U+10FFFF and surrogate halves have no valid UTF-8 form and become U+FFFD.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
}
bool IsAlnum(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// Reads the reference at text[at] ('&'); its length (0: none) and code.
size_t ReadReference(QByteArrayView text, qsizetype at, char32_t& code) {
    const qsizetype n = text.size();
    qsizetype i = at + 1;
    if (i < n && text[i] == '#') {
        ++i;
        // "&#x41;" and "&#65;" both give 'A'; here the closing ';' is optional, unlike for names.
        const bool hex = i < n && (text[i] | 0x20) == 'x';
        if (hex) ++i;
        const qsizetype first = i;
        uint64_t value = 0;
        for (; i < n; ++i) {
            const int digit = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
            if (digit < 0) break;
            // Once the value passes U+10FFFF it stops growing, so a long digit run cannot
            // overflow; the digits are still consumed and the code becomes U+FFFD.
            if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + uint64_t(digit);
        }
        if (i == first) return 0;
        if (i < n && text[i] == ';') ++i;
        code = value > 0x10FFFF ? 0xFFFD : char32_t(value);
        return size_t(i - at);
    }
    const qsizetype first = i;
    while (i < n && i - first <= qsizetype(kLongestName) && IsAlnum(text[i])) ++i;
    // A name needs its ';' and an entry in a table, else the '&' stays literal.
    if (i == first || i >= n || text[i] != ';') return 0;
    code = Lookup(text.data() + first, size_t(i - first));
    return code ? size_t(i + 1 - at) : 0;
}

}  // namespace

// Appends to out without clearing it; done marks the first byte not yet copied. Example:
// "a&amp;b&x" gives "a&b&x".
void DecodeCharacterReferences(QByteArrayView text, std::string& out) {
    qsizetype done = 0;
    for (qsizetype at = text.indexOf('&'); at >= 0; at = text.indexOf('&', at)) {
        char32_t code = 0;
        const size_t length = ReadReference(text, at, code);
        if (length == 0) {
            // Searching on from the next byte leaves a lone '&' as plain text, copied later with
            // the bytes around it.
            ++at;
            continue;
        }
        out.append(text.data() + done, size_t(at - done));
        AppendUtf8(code, out);
        at += qsizetype(length);
        done = at;
    }
    out.append(text.data() + done, size_t(text.size() - done));
}

}  // namespace faldmark
