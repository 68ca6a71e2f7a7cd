/*
 * Builds an ordered list of registry keys, each with its named values, by applying REGEDIT4 lines
 * in order, and answers lookups by scanning that list. Parse tracks the current key by its path,
 * creates keys through FindOrAdd so no two paths differ only in case, and applies "[-key]" lines
 * through Remove. Paths are compared after CleanPath trims them, and IsBelow is the prefix test
 * shared by removal, KeyExists and SubKeyNames.
 */
#include "util/regreader.h"

#include <cstdlib>

#include "util/files.h"
#include "util/textutil.h"

namespace rillog {

namespace {

// A key path without blanks and backslashes at its ends.
std::string_view CleanPath(std::string_view path) {
    path = Trim(path);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return path;
}

// Whether path lies below parent; then rest is what follows "parent\".
bool IsBelow(std::string_view path, std::string_view parent, std::string_view& rest) {
    // The character after parent must be a backslash, so "A\BC" is not below "A\B". "A\B\C" below
    // "a\b" gives rest "C".
    if (path.size() <= parent.size() + 1 || path[parent.size()] != '\\') return false;
    if (!SameText(path.substr(0, parent.size()), parent)) return false;
    rest = path.substr(parent.size() + 1);
    return true;
}

// Reads a quoted text at the start of s (\\ and \" escaped); on success s is
// left after the closing quote.
bool ReadQuoted(std::string_view& s, std::string& out) {
    out.clear();
    if (s.empty() || s.front() != '"') return false;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        // A backslash takes the next character literally; a backslash that is last in s is kept as
        // it is.
        if (c == '\\' && i + 1 < s.size()) c = s[++i];
        out.push_back(c);
    }
    return false;  // no closing quote: a damaged line
}

}  // namespace

std::string RegistryFilePath() {
    const char* file = std::getenv("FALDMARK_REGISTRY");
    // Example: with no FALDMARK_REGISTRY, no XDG_CONFIG_HOME and HOME=/home/u, the result is
    // /home/u/.config/faldmark/registry.reg. With no home found, the base is the relative
    // ".config".
    if (file && *file) return file;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and is ignored.
    std::string base = (config && *config == '/') ? std::string(config) : WithSlash(HomeFolder()) + ".config";
    return WithSlash(base) + "faldmark/registry.reg";
}

bool RegReader::Load(const std::string& path) {
    std::string bytes;
    bool found = ReadFileBytes(path, bytes);
    // Parsed even on failure, which clears keys from an earlier load.
    Parse(TextToUtf8(bytes));
    return found;
}

RegReader::Key* RegReader::FindOrAdd(std::string_view path) {
    for (Key& k : keys_)
        if (SameText(k.path, path)) return &k;
    // A header creates its key even when it has no values, so KeyExists finds it.
    keys_.push_back(Key{std::string(path), {}});
    return &keys_.back();
}

void RegReader::Remove(std::string_view path) {
    std::erase_if(keys_, [&](const Key& k) {
        std::string_view rest;
        // Removes the key and every key below it, matching ignoring case.
        return SameText(k.path, path) || IsBelow(k.path, path, rest);
    });
}

void RegReader::Parse(std::string_view text) {
    keys_.clear();
    std::string current;  // empty: values are passed over
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            current.clear();
            if (line.back() != ']') continue;  // damaged header: its values are not trusted
            std::string_view path = line.substr(1, line.size() - 2);
            if (!path.empty() && path.front() == '-') {
                // The '-' is dropped before CleanPath, so "[-  A\B\]" removes A\B.
                Remove(CleanPath(path.substr(1)));
                continue;
            }
            path = CleanPath(path);
            if (path.empty()) continue;
            // The key is kept as its stored path text, and each value line looks it up again by
            // that text.
            current = FindOrAdd(path)->path;
            continue;
        }
        if (current.empty()) continue;
        Value v;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);  // the key's default value has the empty name
        } else if (!ReadQuoted(rest, v.name)) {
            continue;
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') continue;
        rest = Trim(rest.substr(1));
        // An unquoted value, such as dword:..., is stored with isString false, and it still
        // replaces an earlier value of the same name.
        if (!rest.empty() && rest.front() == '"') {
            // Any text after the closing quote makes the line unreadable, and it is skipped.
            if (!ReadQuoted(rest, v.text) || !Trim(rest).empty()) continue;
            v.isString = true;
        }
        Key* key = FindOrAdd(current);
        bool replaced = false;
        for (Value& old : key->values) {
            if (SameText(old.name, v.name)) {
                old = v;
                replaced = true;
                break;
            }
        }
        if (!replaced) key->values.push_back(std::move(v));
    }
}

bool RegReader::KeyExists(std::string_view key) const {
    key = CleanPath(key);
    std::string_view rest;
    for (const Key& k : keys_)
        if (SameText(k.path, key) || IsBelow(k.path, key, rest)) return true;
    return false;
}

bool RegReader::ReadString(std::string_view key, std::string_view name, std::string& out) const {
    key = CleanPath(key);
    for (const Key& k : keys_) {
        // FindOrAdd keeps paths unique ignoring case, so the first matching key is the only one.
        if (!SameText(k.path, key)) continue;
        for (const Value& v : k.values) {
            if (!SameText(v.name, name)) continue;
            if (!v.isString) return false;
            out = v.text;
            return true;
        }
        return false;
    }
    return false;
}

std::vector<std::string> RegReader::SubKeyNames(std::string_view key) const {
    key = CleanPath(key);
    std::vector<std::string> names;
    for (const Key& k : keys_) {
        std::string_view rest;
        if (!IsBelow(k.path, key, rest)) continue;
        // Only the first part after the key counts: "A\B\C\D" under "A\B" gives "C", even when
        // "A\B\C" has no section of its own.
        std::string_view name = rest.substr(0, rest.find('\\'));
        if (name.empty()) continue;
        bool seen = false;
        for (const std::string& n : names) seen = seen || SameText(n, name);
        if (!seen) names.emplace_back(name);
    }
    return names;
}

}  // namespace rillog
