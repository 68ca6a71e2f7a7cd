/*
 * Parses INI text into an ordered list of sections, each holding its key-value pairs in file
 * order, and answers lookups by scanning that list. Load reads and converts the file and then
 * calls Parse, which clears whatever was loaded before. Find, used by every lookup, returns the
 * first section whose name matches ignoring case.
 */
#include "util/inireader.h"

#include "util/files.h"
#include "util/textutil.h"

namespace rillog {

namespace {

std::string_view StripQuotes(std::string_view v) {
    // Both ends must be quotes and the size at least 2, so a lone '"' is left as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

bool IniReader::Load(const std::string& path) {
    std::string bytes;
    bool found = ReadFileBytes(path, bytes);
    // Parsed even when reading failed, which clears sections left from an earlier load.
    Parse(TextToUtf8(bytes));
    return found;
}

void IniReader::Parse(std::string_view text) {
    sections_.clear();
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        // CR LF, LF and a CR alone end a line (the blank line between the
        // CR and LF of CR LF is passed over with the other blank lines).
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // The name runs to the first ']' and text after it is ignored; without a ']', the rest
            // of the line is the name.
            std::string_view name = line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
            // A repeated section name adds a second entry, which Find never reaches.
            sections_.push_back(Section{std::string(Trim(name)), {}});
            // Taken after push_back, because a reallocation would leave an earlier pointer
            // dangling.
            current = &sections_.back();
            continue;
        }
        if (!current) continue;  // keys before the first section belong to none
        size_t eq = line.find('=');
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
        // A line such as "=x" has no key and is dropped.
        if (key.empty()) continue;
        current->keys.emplace_back(std::string(key), std::string(StripQuotes(value)));
    }
}

const IniReader::Section* IniReader::Find(std::string_view section) const {
    for (const Section& s : sections_)
        if (SameText(s.name, section)) return &s;
    return nullptr;
}

bool IniReader::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

std::string IniReader::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    if (const Section* s = Find(section))
        for (const KeyValue& kv : s->keys)
            if (SameText(kv.first, key)) return kv.second;
    return std::string(def);
}

std::vector<IniReader::KeyValue> IniReader::ReadSectionValues(std::string_view section) const {
    std::vector<KeyValue> out;
    const Section* s = Find(section);
    if (!s) return out;
    for (const KeyValue& kv : s->keys) {
        bool seen = false;
        // Each key is compared with those already kept, so the first of each name is the one
        // returned, just as ReadString would find it.
        for (const KeyValue& o : out) seen = seen || SameText(o.first, kv.first);
        if (!seen) out.push_back(kv);
    }
    return out;
}

}  // namespace rillog
