// TIniReg: the program's settings store, an INI-shaped accessor on one key of
// the registry file (registryfile.h): typed reads with defaults, typed
// writes, lists of names.  Every call reads or changes the file through the
// registry file's checked cache, so two accessors on one key, in one process
// or two, see each other's writes at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/datetime.h"
#include "platform/registryfile.h"

namespace faldmark {

class TIniReg {
public:
    // The program key put in front of every accessor's key name;
    // kProgramKey ("Software\Vostrel Apps\Faldmark\") unless set otherwise.
    static void SetRoot(const QString& prefix);
    static const QString& Root();
    static const QString kProgramKey;

    // kCreateKey makes sure the key exists; kReadOnly leaves the file as it
    // is, for accessors that only read (a missing key reads as defaults, and
    // a write still creates it).
    enum Creation { kCreateKey, kReadOnly };

    // Binds to Root() + keyName (such as "Settings" or "Sites\Demo1").
    explicit TIniReg(const QString& keyName, const RegistryFile& file = RegistryFile(), Creation creation = kCreateKey);

    // The section name in the registry file of Root() + keyName, for changes
    // that write several keys at once through RegistryFile::Modify.
    static QString SectionOf(const QString& keyName);

    // The full path below HKEY_CURRENT_USER.
    const QString& KeyPath() const { return keyPath_; }
    const RegistryFile& File() const { return file_; }

    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;
    bool ValueExists(const QString& name) const;
    // Removes a sub-key with everything below it.
    void DeleteKey(const QString& name);
    void DeleteValue(const QString& name);

    // A double or date-time is 8 binary bytes; an integer or boolean a dword.
    void WriteFloat(const QString& name, double value);
    void WriteInteger(const QString& name, int value);
    void WriteString(const QString& name, const QString& value);
    void WriteBool(const QString& name, bool value);
    void WriteDateTime(const QString& name, TDateTime value) { WriteFloat(name, value); }
    // Any bytes, as a binary value.
    void WriteBinary(const QString& name, const QByteArray& bytes);

    // The stored value, or the default when there is none.  A value stored
    // with another type throws RegistryError "Invalid data type for 'name'".
    double ReadFloat(const QString& name, double def) const;
    int ReadInteger(const QString& name, int def) const;
    QString ReadString(const QString& name, const QString& def) const;
    // Any non-zero number reads as true.
    bool ReadBool(const QString& name, bool def) const;
    TDateTime ReadDateTime(const QString& name, TDateTime def) const { return ReadFloat(name, def); }
    QByteArray ReadBinary(const QString& name, const QByteArray& def) const;

private:
    const QString& FullPath() const { return fullPath_; }
    QString SubPath(const QString& name) const;
    [[noreturn]] void WrongType(const RegValue& v, const char* wanted) const;

    RegistryFile file_;
    QString keyPath_;
    QString fullPath_;  // the section: the hive, then keyPath_
    QString lookupForm_;  // of fullPath_ (RegDocument::LookupForm)
};

}  // namespace faldmark
