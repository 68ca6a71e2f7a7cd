/*
 * Implements TIniFile on top of TextFile. Reads keep the parsed lines, their raw bytes and the
 * file's stamp. Index turns the lines into sections holding their keys and line numbers. Every
 * lookup goes through Refresh, which rereads only when the stamp is not to be trusted. Writes go
 * through Change, which locks, rereads, lets an edit lambda change the lines and replaces the file
 * atomically before indexing again.
 */
#include "platform/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "util/textutil.h"

namespace faldmark {
namespace {

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

}  // namespace

TIniFile::TIniFile(const QString& fileName, const WriteRule& rule) : fileName_(fileName), rule_(rule) {
    // In a site folder the file is read under the name it has on disk, the
    // one its writes replace.
    if (rule_.oneFilePerCase) {
        const QFileInfo info(fileName);
        fileName_ = FindFileIgnoringCase(info.path(), info.fileName());
    }
}

QString TIniFile::Where(const QString& section, const QString& key) const {
    return QStringLiteral("%1 [%2] %3").arg(fileName_, section.trimmed(), key.trimmed());
}

TIniFile::Stamp TIniFile::StampOf(const struct stat& st) { return FileStamp::Of(st); }

TIniFile::Stamp TIniFile::CurrentStamp() const {
    struct stat st;
    // A missing or unreadable file gives the default stamp with exists false, equal to the stamp
    // kept after reading a missing file.
    if (::stat(QFile::encodeName(fileName_).constData(), &st) != 0) return Stamp{};
    return StampOf(st);
}

namespace {

// File times are kept at the precision of the file system (a clock tick, two
// seconds on FAT): a file changed within this much of being read may be
// followed by another with the same stamp.
constexpr long long kStampPrecisionNs = 2'000'000'000LL;

long long NowNs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

void TIniFile::Refresh() const {
    // While a OneLook is open and the file has been read since it began, the lines held are used
    // without even a stat.
    if (looks_.open > 0 && lookedAt_) return;
    // The file is reread when never loaded, when the last read came within the stamp precision of
    // its modification, or when identity, size or times differ.
    if (!(loaded_ && !recent_ && CurrentStamp() == stamp_)) Reload();
    lookedAt_ = looks_.open > 0;
}

void TIniFile::Reload() const {
    // The stamp comes from the file read, so a file replaced meanwhile is
    // never taken for the one read.
    Stamp now;
    QByteArray bytes;
    const int fd = ::open(QFile::encodeName(fileName_).constData(), O_RDONLY | O_CLOEXEC);
    // A missing file is not an error: it reads as empty bytes with now.exists false.
    if (fd < 0 && errno != ENOENT)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(fileName_, QString::fromLocal8Bit(std::strerror(errno))));
    if (fd >= 0) {
        struct stat st;
        int err = ::fstat(fd, &st) == 0 ? 0 : errno;
        if (!err) {
            now = StampOf(st);
            // The buffer starts at the size fstat reported. The loop grows it 4096 bytes at a time
            // if the file grew, reads until end of file, retries reads interrupted by a signal,
            // and is cut to the bytes actually read.
            bytes.resize(static_cast<qsizetype>(st.st_size));
            qsizetype got = 0;
            for (;;) {
                if (got == bytes.size()) bytes.resize(got + 4096);  // grown since the fstat
                const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) err = errno;
                if (n <= 0) break;
                got += n;
            }
            bytes.resize(got);
        }
        ::close(fd);
        if (err) throw Error(QStringLiteral("Cannot read %1: %2").arg(fileName_, QString::fromLocal8Bit(std::strerror(err))));
    }
    // With the same bytes and existence, the parsed lines and index are still right, so only the
    // stamp and recent flag change; existence is compared so an empty file and a missing one
    // differ.
    const bool same = loaded_ && bytes == bytes_ && stamp_.exists == now.exists;
    stamp_ = now;
    // A file modified 0.5 s before now, or a missing one, keeps recent_ true, so its next read
    // compares contents again.
    recent_ = !now.exists || NowNs() - now.mtimeNs < kStampPrecisionNs;
    if (same) return;
    bytes_ = bytes;
    file_.Parse(bytes_);
    // A missing file gets the default TextFormat, whatever Parse made of the empty bytes.
    if (!now.exists) file_.format = TextFormat{};
    loaded_ = true;
    Index();
}

void TIniFile::Index() const {
    sections_.clear();
    const QStringList& lines = file_.lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString t = lines[i].trimmed();
        if (t.startsWith(u'[')) {
            // A new header ends the previous section at its own line; the last section runs to the
            // end of the file.
            if (!sections_.empty()) sections_.back().end = i;
            qsizetype close = t.indexOf(u']');
            QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            sections_.push_back(Section{name, i, lines.size(), {}});
            continue;
        }
        // Lines before the first header belong to no section and are never keys; blank and ";"
        // lines are skipped.
        if (sections_.empty() || t.isEmpty() || t.startsWith(u';')) continue;
        qsizetype eq = t.indexOf(u'=');
        sections_.back().keys.push_back(Key{(eq < 0 ? t : t.left(eq)).trimmed(), i});
    }
}

const TIniFile::Section* TIniFile::FindSection(const QString& section) const {
    Refresh();
    return FindSectionLoaded(section);
}

const TIniFile::Section* TIniFile::FindSectionLoaded(const QString& section) const {
    QString name = section.trimmed();
    for (const Section& s : sections_)
        if (Same(s.name, name)) return &s;
    return nullptr;
}

const TIniFile::Key* TIniFile::FindKey(const QString& section, const QString& key) const {
    Refresh();
    return FindKeyLoaded(section, key);
}

const TIniFile::Key* TIniFile::FindKeyLoaded(const QString& section, const QString& key) const {
    const Section* s = FindSectionLoaded(section);
    if (!s) return nullptr;
    QString name = key.trimmed();
    for (const Key& k : s->keys)
        if (Same(k.name, name)) return &k;
    return nullptr;
}

QString TIniFile::ValueAt(qsizetype line) const {
    const QString& text = file_.lines[line];
    qsizetype eq = text.indexOf(u'=');
    if (eq < 0) return QString();
    QString v = text.mid(eq + 1).trimmed();
    // Only one pair of enclosing quotes is stripped; a lone "\"" stays, since the size must be at
    // least 2.
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) v = v.mid(1, v.size() - 2);
    return v;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return FindKey(section, key) != nullptr;
}

QStringList TIniFile::ReadSections() const {
    Refresh();
    QStringList names;
    for (const Section& s : sections_)
        if (!names.contains(s.name, Qt::CaseInsensitive)) names << s.name;
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList names;
    if (const Section* s = FindSection(section))
        for (const Key& k : s->keys) names << k.name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const {
    QStringList out;
    // ReadString finds the first key of each name, so a duplicated key shows the first one's value
    // on every line.
    for (const QString& key : ReadSection(section)) out << key + u'=' + ReadString(section, key, QString());
    return out;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const Key* k = FindKey(section, key);
    return k ? ValueAt(k->line) : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    QString v = ReadString(section, key, QString()).trimmed();
    if (v.isEmpty()) return def;
    bool ok = false;
    qlonglong n;
    bool negative = v.startsWith(u'-');
    // The sign is taken off before the base is chosen, so "-$1F" reads as -31; a second sign in
    // body gives def.
    QString body = (negative || v.startsWith(u'+')) ? v.mid(1) : v;
    if (body.startsWith(u'$'))
        n = body.mid(1).toLongLong(&ok, 16);
    else if (body.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        n = body.mid(2).toLongLong(&ok, 16);
    else
        n = body.toLongLong(&ok, 10);
    if (!ok || body.startsWith(u'-') || body.startsWith(u'+')) return def;
    if (negative) n = -n;
    // The range check runs on the 64-bit value, so "2147483648" gives def while "-2147483648"
    // gives INT32_MIN.
    if (n < INT32_MIN || n > INT32_MAX) return def;
    return static_cast<int>(n);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const {
    QString v = ReadString(section, key, QString());
    double out;
    // ParseNumber decides the syntax; anything it rejects, the empty text included, gives def.
    return rillog::ParseNumber(v.toStdString(), out) ? out : def;
}

void TIniFile::Change(const std::function<bool()>& edit) {
    // Every writer of the file, by whatever name or link, takes the one lock
    // beside the file written.
    const QString target = WriteTarget(fileName_, rule_);
    // The lock is held for the whole read-modify-write and released when lock leaves scope, also
    // when edit or the write throws.
    FileLock lock(target, rule_);
    RemoveAbandonedTemps(target);
    // Read again under the lock, so edit works on the lines another writer may just have stored,
    // and the Loaded lookups inside edit see a fresh index.
    Reload();
    if (!edit()) return;
    const QByteArray bytes = file_.Bytes();
    WriteFileAtomically(fileName_, bytes, rule_);
    bytes_ = bytes;
    // recent_ is set so the next read compares contents, since another writer within the stamp
    // precision could leave this same stamp.
    stamp_ = CurrentStamp();
    recent_ = true;
    Index();
}

bool TIniFile::IsKeyName(const QString& key) {
    const QString name = key.trimmed();
    return !name.isEmpty() && !HasLineBreak(name) && !name.contains(u'=') && !name.startsWith(u'[') &&
           !name.startsWith(u';');
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QString sec = section.trimmed(), name = key.trimmed();
    if (sec.isEmpty() || HasLineBreak(sec) || sec.contains(u']'))
        throw Error(QStringLiteral("%1: \"%2\" cannot be a section name").arg(fileName_, section));
    if (!IsKeyName(name))
        throw Error(QStringLiteral("%1: \"%2\" cannot be a key name").arg(fileName_, key));
    if (HasLineBreak(value))
        throw Error(QStringLiteral("%1: the value of %2 in [%3] holds a line break").arg(fileName_, key, section));

    Change([&] {
        const Section* s = FindSectionLoaded(sec);
        QStringList& lines = file_.lines;
        if (!s) {
            lines << u'[' + sec + u']' << name + u'=' + value;
        } else if (const Key* k = FindKeyLoaded(sec, name)) {
            // An unchanged line returns false, so nothing is written and the file's stamp stays as
            // it was.
            if (lines[k->line] == k->name + u'=' + value) return false;
            lines[k->line] = k->name + u'=' + value;
        } else {
            // After the section's last non-blank line, so the blank lines that
            // part it from the next section stay after it.
            qsizetype at = s->end;
            while (at > s->header + 1 && lines[at - 1].trimmed().isEmpty()) --at;
            lines.insert(at, name + u'=' + value);
        }
        return true;
    });
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
    WriteString(section, key, QString::fromStdString(rillog::FormatGeneral(value)));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    Change([&] {
        const Key* k = FindKeyLoaded(section, key);
        if (!k) return false;
        file_.lines.removeAt(k->line);
        return true;
    });
}

void TIniFile::EraseSection(const QString& section) {
    Change([&] {
        const Section* s = FindSectionLoaded(section);
        if (!s) return false;
        // Everything from the header up to the next header goes, comments and blank lines
        // included; a later section of the same name stays.
        file_.lines.remove(s->header, s->end - s->header);
        return true;
    });
}

}  // namespace faldmark
