// Read-only view of a settings file in the REGEDIT4 text format, the form
// the Windows registry takes here:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Vostrel Apps\Faldmark\Settings]
//   "MainLogDir"="/home/anna/qklogging"
//   "ReportInterval"=dword:00000384
//
// Sections are full key paths, compared ignoring case.  Only what readers of
// the file need is understood: key names and string values ("text", with
// \\ and \" escaped).  Lines are applied top to bottom as an import would:
// a later value of the same name replaces an earlier one and "[-key]"
// removes a key with its sub-keys.  Lines that cannot be read (a damaged
// file, another value type) are passed over.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rillog {

// The settings file of this user: $FALDMARK_REGISTRY, else
// ${XDG_CONFIG_HOME:-~/.config}/faldmark/registry.reg.
std::string RegistryFilePath();

class RegReader {
public:
    // A missing or unreadable file reads as empty; false tells which.
    bool Load(const std::string& path);
    // Takes text already in UTF-8.
    void Parse(std::string_view text);

    // True when the key has a section of its own or sub-keys.
    bool KeyExists(std::string_view key) const;
    // The string value; false when the key or value is missing or is not a string.
    bool ReadString(std::string_view key, std::string_view name, std::string& out) const;
    // Names of the direct sub-keys, in the order they first appear.
    std::vector<std::string> SubKeyNames(std::string_view key) const;

private:
    struct Value {
        std::string name;
        std::string text;
        bool isString = false;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };

    Key* FindOrAdd(std::string_view path);
    void Remove(std::string_view path);

    std::vector<Key> keys_;
};

}  // namespace rillog
