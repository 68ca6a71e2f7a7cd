// TIniFile: the INI file class of every INI file of the system (site.ini,
// qkuser.ini, qkt.dat, qkfiles.dat, iis.ini), with the Windows profile
// semantics those files were written for:
//
// - sections and keys compare ignoring case; the first match wins;
// - keys keep their file order; blanks around names and values are trimmed;
//   one pair of enclosing double quotes is stripped from a value read;
// - a line without "=" inside a section is a key with an empty value;
//   ";" lines are comments, kept but never keys;
// - a write changes the key's line in place, or adds the key after the last
//   line of its section, or a new section at the end of the file; every
//   other line, comment, the encoding and the line ends stay as they were.
//
// Several programs may use one file at once.  Each write is a
// read-modify-write under an exclusive lock (a flock on the file written +
// ".lock", beside a link's target where the name is a link):
// the file is read again, changed and replaced at once through a temporary
// file, so no writer loses another's change.  Reads take no lock; they use
// the lines read last while the file's identity and stamp are unchanged and
// the file is older than the stamp's precision could tell from a newer one,
// and compare the contents otherwise, so they never miss another writer's
// change.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <vector>

#include "platform/filestamp.h"
#include "platform/textfile.h"

namespace faldmark {

class TIniFile {
public:
    // Written under rule (atomicfile.h): WriteRule::SiteFile() for the files
    // of a site folder, which are then read under their name on disk
    // whatever its case.
    explicit TIniFile(const QString& fileName, const WriteRule& rule = WriteRule::UserFile());

    // While one lives, the reads of the file use what its first read found:
    // one look at the file for a reader that takes several values together
    // (a listing of hundreds of sites), where each read would otherwise
    // check the file again.  Writes are made as always.
    class OneLook {
    public:
        explicit OneLook(const TIniFile& ini) : ini_(ini) {
            if (ini_.looks_.open++ == 0) ini_.lookedAt_ = false;
        }
        ~OneLook() { --ini_.looks_.open; }
        OneLook(const OneLook&) = delete;
        OneLook& operator=(const OneLook&) = delete;

    private:
        const TIniFile& ini_;
    };
    const QString& FileName() const { return fileName_; }
    // "<file> [section] key": where a value came from, for the message of a
    // value that cannot be used.
    QString Where(const QString& section, const QString& key) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names in file order, each once.
    QStringList ReadSections() const;
    // Key names of the section in file order.
    QStringList ReadSection(const QString& section) const;
    // "key=value" for each key name of the section, the value as ReadString
    // gives it.
    QStringList ReadSectionValues(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // ReadInteger(def ? 1 : 0) != 0, as the profile functions read it.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // "." as the decimal separator whatever the locale.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Throw Error for names or values that would break the file (line breaks,
    // "]" in a section name, "=" in a key name, empty names) and when the
    // file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Whether key can be written as a key name (WriteString refuses others):
    // not empty after trimming, no line break or "=", not starting with "["
    // or ";" (a section or a comment line).
    static bool IsKeyName(const QString& key);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void DeleteKey(const QString& section, const QString& key);
    // Removes the section's header and every line up to the next section.
    void EraseSection(const QString& section);

private:
    struct Key {
        QString name;
        qsizetype line;
    };
    struct Section {
        QString name;
        qsizetype header;
        qsizetype end;  // one past its last line
        std::vector<Key> keys;
    };
    using Stamp = FileStamp;

    void Refresh() const;
    // Reads the file whatever its stamp says; parses it when it changed.
    void Reload() const;
    void Index() const;
    // Locks, reads the file again, applies edit to the lines and stores them
    // when edit returns true.
    void Change(const std::function<bool()>& edit);
    // These read the file when it changed; the ...Loaded ones use the lines
    // as they are.
    const Section* FindSection(const QString& section) const;
    const Key* FindKey(const QString& section, const QString& key) const;
    const Section* FindSectionLoaded(const QString& section) const;
    const Key* FindKeyLoaded(const QString& section, const QString& key) const;
    QString ValueAt(qsizetype line) const;
    Stamp CurrentStamp() const;
    static Stamp StampOf(const struct stat& st);

    QString fileName_;
    WriteRule rule_;
    mutable TextFile file_;
    mutable QByteArray bytes_;  // the file as last read or written
    mutable std::vector<Section> sections_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    // The file was changed so recently that a newer file could carry the same
    // stamp: the next read compares the contents.
    mutable bool recent_ = true;
    // The OneLook objects living on this object; a copy starts with none, so
    // that it checks its file again at its own next read.
    struct LookCount {
        int open = 0;
        LookCount() = default;
        LookCount(const LookCount&) {}
        LookCount& operator=(const LookCount&) { return *this; }
    };
    mutable LookCount looks_;
    mutable bool lookedAt_ = false;  // the file was read since the first of them began
};

}  // namespace faldmark
