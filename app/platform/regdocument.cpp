/*
 * Parses and writes REGEDIT4 text and keeps it in memory as an ordered vector of keys, each
 * holding an ordered vector of values. Three indexes sit beside keys_: keyIndex_ maps a folded
 * path to its place, children_ maps a folded path to the names one level below it, and namedPaths_
 * records which paths are already listed under their parent. ReindexKeys rebuilds all three, and
 * AddChildren extends them for one new key. Each public call normalizes and folds its path before
 * using the indexes. Parse fills the document through CreateKey and SetValueIn, so repeated
 * sections or values merge, and Serialize writes keys_ back in order.
 */
#include "platform/regdocument.h"

#include <utility>

#include "platform/error.h"
#include "platform/textcodec.h"

namespace faldmark {
namespace {

const QString kHeader = QStringLiteral("REGEDIT4");

// Used only where DeleteKey compares whole paths; look-ups go through Folded instead.
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The form names are hashed in: names that compare equal ignoring case fold
// to the same text.  Key paths and value names are nearly always ASCII, where
// folding is lowering A-Z; a name without capitals is shared as it is.  Every
// look-up folds its name, and a settings file with hundreds of sites is
// looked up thousands of times at start.
QString Folded(const QString& name) {
    const QChar* p = name.constData();
    const qsizetype n = name.size();
    qsizetype firstCapital = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        // Any non-ASCII character hands the whole name to Qt's full case folding, because the fast
        // path below knows only A-Z.
        if (c >= 0x80) return name.toCaseFolded();
        if (firstCapital < 0 && c >= u'A' && c <= u'Z') firstCapital = i;
    }
    // With no capital found, the original string is returned and shares its data without a copy.
    if (firstCapital < 0) return name;
    QString out = name;
    QChar* q = out.data();
    // Starts at the first capital, since everything before it is already lower case: "abcDef" is
    // lowered from index 3.
    for (qsizetype i = firstCapital; i < n; ++i) {
        const char16_t c = q[i].unicode();
        if (c >= u'A' && c <= u'Z') q[i] = QChar(static_cast<char16_t>(c + (u'a' - u'A')));
    }
    return out;
}

// True when path names a key strictly below parent: it is longer than parent plus a separator, has
// a backslash right after parent's length, and starts with parent ignoring case. For parent "A\B",
// "a\b\C" matches, while "A\BC" and "A\B" do not.
bool IsBelow(const QString& path, const QString& parent) {
    return path.size() > parent.size() + 1 && path[parent.size()] == u'\\' &&
           path.startsWith(parent, Qt::CaseInsensitive);
}

// Only backslash and quote are escaped, and these are exactly what Quoted undoes. Control
// characters pass unchanged, which is why Serialize writes strings that hold them as hex.
QString Escape(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    return out;
}

QString HexBytes(const QByteArray& bytes) {
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) out += u',';
        // Each byte becomes two lower-case hex digits, e.g. 15 as "0f", and the bytes are joined
        // by commas without spaces.
        out += QStringLiteral("%1").arg(static_cast<unsigned char>(bytes[i]), 2, 16, QChar(u'0'));
    }
    return out;
}

// Only code units below 0x20 count, so DEL and non-ASCII control characters pass.
bool HasControl(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20) return true;
    return false;
}

// Reads the text of the file line by line, keeping the place for messages.
class Parser {
public:
    Parser(const QStringList& lines, const QString& fileName) : lines_(lines), file_(fileName) {}

    // Messages name the file, the line, the key and the value's name but
    // never quote the data: a damaged line may hold a password.
    [[noreturn]] void Fail(const QString& what) const {
        QString where = QStringLiteral("Registry file %1, line %2").arg(file_).arg(line_ + 1);
        if (!key_.isEmpty()) where += QStringLiteral(", key [%1]").arg(key_);
        if (!valueName_.isEmpty()) where += QStringLiteral(", value \"%1\"").arg(valueName_);
        throw RegistryError(where + QStringLiteral(": ") + what);
    }

    void SetKey(const QString& key) { key_ = key; }
    void SetValueName(const QString& name) { valueName_ = name; }

    bool Next(QString& out) {
        while (++line_ < lines_.size()) {
            out = lines_[line_].trimmed();
            if (!out.isEmpty() && !out.startsWith(u';')) return true;
        }
        return false;
    }

    // Joins the lines a hex value continues on ("...,\").
    void Continue(QString& value) {
        // Each trailing backslash pulls in the next trimmed line. On the file's last line the
        // backslash stays, and Bytes then refuses the item that holds it.
        while (value.endsWith(u'\\') && line_ + 1 < lines_.size()) {
            value.chop(1);
            value += lines_[++line_].trimmed();
        }
    }

    // A quoted text starting at s[i] == '"'; i ends after the closing quote.
    QString Quoted(const QString& s, qsizetype& i) const {
        // Mostly nothing is escaped: the text is taken whole.
        const qsizetype start = i + 1;
        // Fast path: it scans until a backslash or a quote, and when the quote comes first it
        // returns the text in between as one slice.
        for (qsizetype j = start; j < s.size() && s[j] != u'\\'; ++j) {
            if (s[j] == u'"') {
                i = j + 1;
                return s.mid(start, j - start);
            }
        }
        // Slow path, restarting after the opening quote: a backslash followed by a backslash or a
        // quote yields that second character. Any other backslash is kept, so a backslash followed
        // by n stays as two characters.
        QString out;
        for (++i; i < s.size(); ++i) {
            QChar c = s[i];
            if (c == u'"') {
                ++i;
                return out;
            }
            if (c == u'\\' && i + 1 < s.size() && (s[i + 1] == u'\\' || s[i + 1] == u'"')) c = s[++i];
            out += c;
        }
        // Reaching the end of the line without a closing quote is an error; Fail throws, so
        // nothing is returned.
        Fail(QStringLiteral("a quoted text is not closed"));
    }

    QByteArray Bytes(const QString& list) const {
        QByteArray out;
        // Empty items are skipped, so "hex:" gives no bytes and a trailing comma is harmless. Each
        // item must parse as hex no larger than ff, so "1ff" fails.
        for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            uint b = item.trimmed().toUInt(&ok, 16);
            if (!ok || b > 0xFF) Fail(QStringLiteral("the data holds something that is not a hex byte"));
            out.append(static_cast<char>(b));
        }
        return out;
    }

private:
    QStringList lines_;
    QString file_;
    qsizetype line_ = -1;
    QString key_;
    QString valueName_;
};

}  // namespace

RegValue RegValue::MakeString(const QString& name, const QString& text) {
    RegValue v;
    v.name = name;
    v.kind = String;
    v.text = text;
    return v;
}

RegValue RegValue::MakeDWord(const QString& name, quint32 value) {
    RegValue v;
    v.name = name;
    v.kind = DWord;
    v.dword = value;
    return v;
}

RegValue RegValue::MakeBinary(const QString& name, const QByteArray& bytes) {
    RegValue v;
    v.name = name;
    v.kind = Binary;
    v.bytes = bytes;
    return v;
}

QString RegValue::KindName() const {
    switch (kind) {
        case String: return QStringLiteral("a string");
        case DWord: return QStringLiteral("a number");
        case Binary: return QStringLiteral("binary data");
        case Other: break;
    }
    // For kind Other, raw holds the data after '=' with its type prefix, and the part before the
    // first colon, such as "hex(7)", names the type in the message.
    return QStringLiteral("a value of type %1").arg(raw.section(u':', 0, 0));
}

QString RegDocument::NormalizePath(const QString& path) {
    // Every look-up and every accessor's key passes here: one pass over the
    // path, and most come normalized already and are shared as they are.
    const QChar* p = path.constData();
    const qsizetype n = path.size();
    // A path is already normal when it neither starts nor ends with a backslash and holds no two
    // backslashes in a row; an empty path counts as normal.
    bool normal = n == 0 || (p[0] != u'\\' && p[n - 1] != u'\\');
    for (qsizetype i = 1; normal && i < n; ++i)
        if (p[i] == u'\\' && p[i - 1] == u'\\') normal = false;
    if (normal) return path;
    // The names between the separators, joined by one.
    QString out;
    out.reserve(n);
    // Splits on runs of backslashes and drops empty names, so "\A\\B\" becomes "A\B".
    for (qsizetype i = 0; i < n;) {
        while (i < n && p[i] == u'\\') ++i;
        qsizetype end = i;
        while (end < n && p[end] != u'\\') ++end;
        if (end > i) {
            if (!out.isEmpty()) out += u'\\';
            out.append(p + i, end - i);
        }
        i = end;
    }
    return out;
}

const RegKey* RegDocument::FindByLookupForm(const QString& lookupForm) const {
    auto it = keyIndex_.constFind(lookupForm);
    // The pointer refers into keys_, so it stays valid only until keys_ changes, since push_back
    // and erase may move elements.
    return it == keyIndex_.constEnd() ? nullptr : &keys_[*it];
}

const RegKey* RegDocument::FindNormalized(const QString& path) const { return FindByLookupForm(Folded(path)); }

RegKey* RegDocument::FindNormalized(const QString& path) {
    return const_cast<RegKey*>(std::as_const(*this).FindNormalized(path));
}

// Rebuilds the three indexes from keys_ in file order. This is needed after any change that shifts
// positions in keys_, because keyIndex_ stores positions.
void RegDocument::ReindexKeys() {
    keyIndex_.clear();
    children_.clear();
    namedPaths_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) {
        keyIndex_.insert(Folded(keys_[i].path), i);
        AddChildren(keys_[i].path);
    }
}

void RegDocument::AddChildren(const QString& path) {
    // Names the key under its parent, the parent under its own and so on,
    // up to the first one already named.  The path is folded once and cut
    // where the path is (simple case folding keeps the length).
    const QString folded = Folded(path);
    const bool sameLength = folded.size() == path.size();
    // When folding changes the length, prefixes of the folded string no longer line up with the
    // original, so each prefix is folded afresh.
    auto foldedLeft = [&](qsizetype n) { return sameLength ? folded.left(n) : Folded(path.left(n)); };
    qsizetype end = path.size();
    while (end > 0) {
        const QString foldedPath = foldedLeft(end);
        // Naming a path also named all its ancestors, so the first path already named ends the
        // climb.
        if (namedPaths_.contains(foldedPath)) return;
        namedPaths_.insert(foldedPath);
        const qsizetype cut = path.lastIndexOf(u'\\', end - 1);
        const qsizetype start = cut < 0 ? 0 : cut + 1;
        const QString foldedParent = cut < 0 ? QString() : foldedLeft(cut);
        // Example: a new "A\B\C" with nothing named adds "C" under "a\b", "B" under "a" and "A"
        // under the empty path, each name keeping its original spelling.
        children_[foldedParent] << path.mid(start, end - start);
        end = cut < 0 ? 0 : cut;
    }
}

// Clearing keys_ and, through ReindexKeys, the indexes first makes parsing replace earlier
// contents rather than add to them; a throw leaves the keys read up to the failing line.
void RegDocument::Parse(const QStringList& lines, const QString& fileName) {
    keys_.clear();
    ReindexKeys();
    Parser in(lines, fileName);
    QString line;
    if (!in.Next(line) || line != kHeader) in.Fail(QStringLiteral("the file does not start with REGEDIT4"));
    RegKey* key = nullptr;
    while (in.Next(line)) {
        if (line.startsWith(u'[')) {
            in.SetKey(QString());
            // Refuses a line shorter than three characters, one not closed by ']', and one
            // starting with "[-".
            if (!line.endsWith(u']') || line.size() < 3 || line[1] == u'-')
                in.Fail(QStringLiteral("a key line must be [key name]"));
            QString path = NormalizePath(line.mid(1, line.size() - 2));
            // CreateKey leaves a section seen before unchanged, so a repeated section merges into
            // the first and keeps its spelling.
            CreateKey(path);
            key = FindNormalized(path);
            in.SetKey(key->path);
            continue;
        }
        // The line is never quoted: it may be a password written by hand.
        if (!line.startsWith(u'"') && !line.startsWith(u'@'))
            in.Fail(QStringLiteral("the line is not a value (\"name\"=data or @=data)"));
        if (!key) in.Fail(QStringLiteral("a value before the first key"));
        RegValue v;
        qsizetype i = 0;
        if (line[0] == u'@')
            i = 1;
        else
            v.name = in.Quoted(line, i);
        // The default value's name is empty, so messages show "@" in its place.
        in.SetValueName(line[0] == u'@' ? QStringLiteral("@") : v.name);
        while (i < line.size() && line[i].isSpace()) ++i;
        if (i >= line.size() || line[i] != u'=') in.Fail(QStringLiteral("\"=\" missing after the value name"));
        QString data = line.mid(i + 1).trimmed();
        if (data.startsWith(u'"')) {
            qsizetype j = 0;
            v.kind = RegValue::String;
            v.text = in.Quoted(data, j);
            if (!data.mid(j).trimmed().isEmpty()) in.Fail(QStringLiteral("text after the closing quote"));
        } else if (data.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            QString digits = data.mid(6).trimmed();
            v.kind = RegValue::DWord;
            v.dword = digits.toUInt(&ok, 16);
            // toUInt in base 16 already fails above ffffffff; the length check also refuses extra
            // leading zeros, such as nine digits "000000001".
            if (!ok || digits.size() > 8) in.Fail(QStringLiteral("the data is not a dword of 8 hex digits"));
        } else if (data.startsWith(QStringLiteral("hex"), Qt::CaseInsensitive)) {
            // Continuation lines are joined before the type is split off, so the byte list may
            // span lines.
            in.Continue(data);
            qsizetype colon = data.indexOf(u':');
            if (colon < 0) in.Fail(QStringLiteral("\":\" missing after hex"));
            QString type = data.left(colon).toLower();
            QByteArray bytes = in.Bytes(data.mid(colon + 1));
            if (type == QStringLiteral("hex")) {
                v.kind = RegValue::Binary;
                v.bytes = bytes;
            } else if (type == QStringLiteral("hex(1)") || type == QStringLiteral("hex(2)")) {
                while (bytes.endsWith('\0')) bytes.chop(1);
                v.kind = RegValue::String;
                v.stringType = type == QStringLiteral("hex(1)") ? 1 : 2;
                v.text = DecodeText(bytes);
            } else if (type.startsWith(QStringLiteral("hex(")) && type.endsWith(u')')) {
                // Any other hex(n) type is kept only as its raw text, although Bytes has still
                // checked its byte list above.
                v.kind = RegValue::Other;
                v.raw = data;
            } else {
                in.Fail(QStringLiteral("the data has an unknown type"));
            }
        } else {
            in.Fail(QStringLiteral("the data has no known type"));
        }
        // A tab or other control character between the quotes is refused, as SetValue refuses it
        // in a name.
        if (HasControl(v.name)) in.Fail(QStringLiteral("the value name holds a control character"));
        // SetValueIn replaces a value repeated within one key and keeps the first spelling, so the
        // last data in the file wins.
        SetValueIn(*key, std::move(v));
        in.SetValueName(QString());
    }
}

QString RegDocument::Serialize(const QString& eol) const {
    // The header is followed by a blank line, as is each key's block below.
    QString out = kHeader + eol + eol;
    for (const RegKey& k : keys_) {
        out += u'[' + k.path + u']' + eol;
        for (const RegValue& v : k.values) {
            // An empty name is written as @, which Parse reads back as an empty name.
            out += v.name.isEmpty() ? QStringLiteral("@") : u'"' + Escape(v.name) + u'"';
            out += u'=';
            switch (v.kind) {
                case RegValue::String:
                    // Line breaks and other control characters cannot stand in
                    // a quoted REGEDIT4 text: such a string is written as bytes.
                    if (v.stringType != 1 || HasControl(v.text))
                        out += QStringLiteral("hex(%1):").arg(v.stringType) + HexBytes(v.text.toUtf8() + '\0');
                    else
                        out += u'"' + Escape(v.text) + u'"';
                    break;
                // Eight zero-padded lower-case hex digits, the most Parse accepts.
                case RegValue::DWord: out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QChar(u'0')); break;
                case RegValue::Binary: out += QStringLiteral("hex:") + HexBytes(v.bytes); break;
                // Raw already begins with its type prefix, so it is written back exactly as it was
                // read, after the line joins Continue made.
                case RegValue::Other: out += v.raw; break;
            }
            out += eol;
        }
        out += eol;
    }
    return out;
}

bool RegDocument::KeyExists(const QString& path) const {
    QString p = NormalizePath(path);
    // A key without a section still exists when children_ lists names under it: after creating
    // "A\B", "A" exists too.
    return FindNormalized(p) != nullptr || children_.contains(Folded(p));
}

void RegDocument::CreateKey(const QString& path) {
    // A key name with a line break would end its section line early and
    // leave a file nobody can read back.
    if (HasControl(path)) throw RegistryError(QStringLiteral("\"%1\" cannot be a registry key name").arg(path));
    QString p = NormalizePath(path);
    // An empty path, or one already present in any spelling, leaves the document unchanged.
    if (p.isEmpty() || FindNormalized(p)) return;
    keys_.push_back(RegKey{p, {}, {}});
    // The new key goes at the end, so its position is size()-1 and no other position moves; this
    // is why the indexes are extended here instead of rebuilt.
    keyIndex_.insert(Folded(p), keys_.size() - 1);
    AddChildren(p);
}

bool RegDocument::DeleteKey(const QString& path) {
    QString p = NormalizePath(path);
    if (p.isEmpty()) return false;
    size_t before = keys_.size();
    // Removes the key itself and every key below it, comparing without case: deleting "A\B" also
    // drops "a\b\C" but not "A\BC".
    std::erase_if(keys_, [&](const RegKey& k) { return Same(k.path, p) || IsBelow(k.path, p); });
    if (keys_.size() == before) return false;
    // Erasing moved later keys to lower positions, and children_ and namedPaths_ still list the
    // removed names, so all three indexes are rebuilt.
    ReindexKeys();
    return true;
}

QStringList RegDocument::SubKeyNames(const QString& path) const {
    // The names come in the order AddChildren first met them, which after Parse is file order.
    return children_.value(Folded(NormalizePath(path)));
}

QStringList RegDocument::ValueNames(const QString& path) const {
    QStringList names;
    if (const RegKey* k = FindNormalized(NormalizePath(path)))
        for (const RegValue& v : k->values) names << v.name;
    return names;
}

const RegValue* RegDocument::FindValue(const QString& path, const QString& name) const {
    return FindValueByLookupForm(LookupForm(path), name);
}

// Example: "\Top\\Sub\" becomes "top\sub".
QString RegDocument::LookupForm(const QString& path) { return Folded(NormalizePath(path)); }

const RegValue* RegDocument::FindValueByLookupForm(const QString& lookupForm, const QString& name) const {
    const RegKey* k = FindByLookupForm(lookupForm);
    if (!k) return nullptr;
    // Value names are looked up folded, like paths, so "Width" finds a value stored as "width".
    auto it = k->valueIndex.constFind(Folded(name));
    return it == k->valueIndex.constEnd() ? nullptr : &k->values[*it];
}

void RegDocument::SetValue(const QString& path, const RegValue& value) {
    // The check comes before CreateKey, so a refused name leaves the document unchanged.
    if (HasControl(value.name))
        throw RegistryError(QStringLiteral("\"%1\" cannot be a registry value name").arg(value.name));
    const QString p = NormalizePath(path);
    CreateKey(p);
    SetValueIn(*FindNormalized(p), value);
}

void RegDocument::SetValueIn(RegKey& key, RegValue value) {
    QString folded = Folded(value.name);
    if (auto it = key.valueIndex.constFind(folded); it != key.valueIndex.constEnd()) {
        RegValue& v = key.values[*it];
        value.name = v.name;  // the first spelling stays
        // The value also keeps its place in values, so replacing it does not change file order.
        v = std::move(value);
        return;
    }
    key.values.push_back(std::move(value));
    key.valueIndex.insert(std::move(folded), key.values.size() - 1);
}

bool RegDocument::DeleteValue(const QString& path, const QString& name) {
    RegKey* k = FindNormalized(NormalizePath(path));
    if (!k) return false;
    auto it = k->valueIndex.constFind(Folded(name));
    if (it == k->valueIndex.constEnd()) return false;
    // Erasing shifts every later value down one place, so valueIndex is rebuilt from values rather
    // than patched.
    k->values.erase(k->values.begin() + static_cast<std::ptrdiff_t>(*it));
    k->valueIndex.clear();
    for (size_t i = 0; i < k->values.size(); ++i) k->valueIndex.insert(Folded(k->values[i].name), i);
    return true;
}

}  // namespace faldmark
