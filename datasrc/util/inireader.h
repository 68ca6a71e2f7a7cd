// Read-only INI text with the profile semantics of the Windows machines the
// files come from: sections and keys compare ignoring case and the first
// match wins; blanks around names and values are trimmed; one pair of
// enclosing double quotes is stripped from a value; a line without "=" is a
// key with an empty value; lines starting with ";" are comments.  Lines end
// in CR LF or LF, and the file is UTF-8 or Windows-1252 (read as UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rillog {

class IniReader {
public:
    using KeyValue = std::pair<std::string, std::string>;

    // A missing or unreadable file reads as empty; false tells which.
    bool Load(const std::string& path);
    // Takes text already in UTF-8.
    void Parse(std::string_view text);

    bool SectionExists(std::string_view section) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // The keys of the section with their values, in file order.  A key
    // that comes again is left out: a lookup by name would never see it.
    std::vector<KeyValue> ReadSectionValues(std::string_view section) const;

private:
    struct Section {
        std::string name;
        std::vector<KeyValue> keys;
    };
    const Section* Find(std::string_view section) const;

    std::vector<Section> sections_;
};

}  // namespace rillog
