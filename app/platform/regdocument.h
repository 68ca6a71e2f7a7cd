// The registry file's contents: REGEDIT4 text, one section per key (its full
// path below the hive), one line per value.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Vostrel Apps\Faldmark\Settings]
//   "MainLogDir"="/home/anna/Faldmark/Data/"
//   "UseLogTime"=dword:00000000
//   "ViewEnd"=hex:00,00,00,00,00,00,f0,bf
//
// Key and value names compare ignoring case and keep the spelling they were
// first written with; keys and values are found through hash tables on the
// case-folded names, so a lookup does not grow with the file.  A key exists when it has a section or a key below it
// has one, as a registry key exists when it has sub-keys.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace faldmark {

struct RegValue {
    enum Kind { String, DWord, Binary, Other };
    QString name;        // empty for the key's default value ("@")
    Kind kind = String;
    QString text;        // String
    int stringType = 1;  // String: 1 REG_SZ, 2 REG_EXPAND_SZ
    quint32 dword = 0;   // DWord
    QByteArray bytes;    // Binary
    QString raw;         // Other: the text after "=", written back unchanged

    static RegValue MakeString(const QString& name, const QString& text);
    static RegValue MakeDWord(const QString& name, quint32 value);
    static RegValue MakeBinary(const QString& name, const QByteArray& bytes);
    // The registry's name of the kind, for messages ("a string", ...).
    QString KindName() const;
};

struct RegKey {
    QString path;
    std::vector<RegValue> values;  // file order
    QHash<QString, size_t> valueIndex;  // case-folded name -> place in values
};

class RegDocument {
public:
    // The lines of the file's text, without their line ends (TextFile).
    // Throws RegistryError naming the file and line for text that is not a
    // REGEDIT4 file.
    void Parse(const QStringList& lines, const QString& fileName);
    QString Serialize(const QString& eol) const;

    bool KeyExists(const QString& path) const;
    void CreateKey(const QString& path);
    // Removes the key with every key below it; false when there was none.
    bool DeleteKey(const QString& path);
    // Names of the keys one level below path, in file order.
    QStringList SubKeyNames(const QString& path) const;
    QStringList ValueNames(const QString& path) const;

    const RegValue* FindValue(const QString& path, const QString& name) const;
    // The form a key's path is looked up by (normalized, its names folded).
    // An accessor that reads many values of one key makes it once, rather
    // than have every look-up fold the path again.
    static QString LookupForm(const QString& path);
    const RegValue* FindValueByLookupForm(const QString& lookupForm, const QString& name) const;
    // Replaces the value of that name (keeping its spelling) or appends it;
    // creates the key when needed.
    void SetValue(const QString& path, const RegValue& value);
    bool DeleteValue(const QString& path, const QString& name);

    static QString NormalizePath(const QString& path);

private:
    std::vector<RegKey> keys_;               // file order
    QHash<QString, size_t> keyIndex_;        // case-folded path -> place in keys_
    // Case-folded path -> the names one level below it, in file order; kept
    // up to date by every change, so that a document shared between threads
    // is never written by a reader.
    QHash<QString, QStringList> children_;
    QSet<QString> namedPaths_;  // case-folded paths already named under their parent

    const RegKey* FindByLookupForm(const QString& lookupForm) const;
    RegKey* FindNormalized(const QString& path);
    const RegKey* FindNormalized(const QString& path) const;
    void AddChildren(const QString& path);
    void SetValueIn(RegKey& key, RegValue value);
    void ReindexKeys();
};

}  // namespace faldmark
