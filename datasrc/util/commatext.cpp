#include "util/commatext.h"


namespace rillog {
namespace {

inline bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

void CommaSplitter::Split(std::string_view text, size_t maxFields) {
    fields_.clear();
    // Quoted fields are unescaped into scratch_; reserving the whole text up
    // front means it never reallocates, so earlier views stay valid.
    scratch_.clear();
    if (scratch_.capacity() < text.size()) scratch_.reserve(text.size() + 16);

    const char* p = text.data();
    const char* end = p + text.size();
    // A NUL ends the text, as it would in the platform's string handling:
    // the blank and field loops stop at it, and so does this one.
    while (p < end && IsBlank(static_cast<unsigned char>(*p))) ++p;
    while (p < end && *p != '\0' && fields_.size() < maxFields) {
        if (*p == '"') {
            ++p;
            size_t from = scratch_.size();
            while (p < end && *p != '\0') {
                if (*p == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        scratch_.push_back('"');
                        p += 2;
                        continue;
                    }
                    ++p;  // closing quote
                    break;
                }
                scratch_.push_back(*p++);
            }
            fields_.emplace_back(scratch_.data() + from, scratch_.size() - from);
        } else {
            const char* start = p;
            while (p < end && static_cast<unsigned char>(*p) > 32 && *p != ',') ++p;
            fields_.emplace_back(start, static_cast<size_t>(p - start));
        }
        while (p < end && IsBlank(static_cast<unsigned char>(*p))) ++p;
        if (p < end && *p == ',') {
            if (p + 1 == end || p[1] == '\0') fields_.emplace_back();
            do {
                ++p;
            } while (p < end && IsBlank(static_cast<unsigned char>(*p)));
        }
    }
}

std::vector<std::string> SplitCommaText(std::string_view text) {
    CommaSplitter splitter;
    splitter.Split(text);
    return {splitter.fields().begin(), splitter.fields().end()};
}

std::string QuoteIfNeeded(std::string_view field) {
    bool needs = false;
    for (unsigned char c : field) {
        if (c <= 32 || c == ',' || c == '"') {
            needs = true;
            break;
        }
    }
    if (!needs) return std::string(field);
    std::string out;
    out.reserve(field.size() + 2);
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string JoinCommaText(const std::vector<std::string>& fields) {
    if (fields.size() == 1 && fields[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back(',');
        out += QuoteIfNeeded(fields[i]);
    }
    return out;
}

}  // namespace rillog
