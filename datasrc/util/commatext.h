// Comma text: the field rules of the platform's string list, used for CSV
// lines, data-source definitions and every other comma-separated text.
//
// Reading: characters of code 1-32 before a field are skipped; a field that
// begins with a double quote runs to the matching quote (two quotes inside
// stand for one; an unterminated quote takes the rest); any other field runs
// to the next comma or character of code 1-32.  After a field, characters of
// code 1-32 are skipped and a comma is consumed with the blanks after it.  A
// comma that is the very last character adds a final empty field.  A NUL ends
// the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rillog {

// Splits without allocating per field: fields are views into the text or
// into the splitter's own scratch buffer (quoted fields), valid until the
// next Split() or until the text goes away.
class CommaSplitter {
public:
    // maxFields stops after that many fields: the first fields come out the
    // same as from a full split.
    void Split(std::string_view text, size_t maxFields = SIZE_MAX);
    size_t size() const { return fields_.size(); }
    std::string_view operator[](size_t i) const { return fields_[i]; }
    const std::vector<std::string_view>& fields() const { return fields_; }

private:
    std::vector<std::string_view> fields_;
    std::string scratch_;
};

std::vector<std::string> SplitCommaText(std::string_view text);

// A field is quoted when it is empty as the only field, or holds a character
// of code 32 or less, a comma or a double quote (doubled inside the quotes).
std::string QuoteIfNeeded(std::string_view field);
std::string JoinCommaText(const std::vector<std::string>& fields);

}  // namespace rillog
