/*
 * Implements the settings accessor on one key of the registry file. The constructor fixes the
 * key's path once, in three forms: below the root, with the hive in front, and in the folded
 * lookup form. Every read goes through file_.Read() and FindValueByLookupForm with that
 * precomputed form. Every write or delete passes a lambda to file_.Modify that changes the
 * document. Typed reads return the default when the value is missing and throw through WrongType
 * on a kind mismatch; booleans ride on dwords, and doubles on 8 little-endian bytes.
 */
#include "platform/inireg.h"

#include <QtEndian>
#include <cstring>

#include "platform/error.h"

namespace faldmark {
namespace {

const QString kDefaultRoot = QStringLiteral("Software\\Vostrel Apps\\Faldmark\\");

// Shared by SetRoot, Root, every constructor and SectionOf. Changing it does not move accessors
// already built, because each fixes its paths in its constructor.
QString& RootPrefix() {
    static QString root = kDefaultRoot;
    return root;
}

}  // namespace

const QString TIniReg::kProgramKey = kDefaultRoot;

void TIniReg::SetRoot(const QString& prefix) { RootPrefix() = prefix; }
const QString& TIniReg::Root() { return RootPrefix(); }

// keyPath_ is normalized after the join, so the separator doubled by a root ending in a backslash
// collapses: root "X\" plus "Settings" gives "X\\Settings" and then "X\Settings". fullPath_ and
// lookupForm_ are derived from it here and never change afterwards.
TIniReg::TIniReg(const QString& keyName, const RegistryFile& file, Creation creation)
    : file_(file),
      keyPath_(RegDocument::NormalizePath(Root() + u'\\' + keyName)),
      fullPath_(RegistryFile::kHive + u'\\' + keyPath_),
      lookupForm_(RegDocument::LookupForm(fullPath_)) {
    // A read-only accessor neither checks for nor creates its key, so building one never changes
    // the document.
    if (creation == kReadOnly) return;
    const QString& full = FullPath();
    // The check through Read first means Modify is called only when the key is really missing.
    if (!file_.Read()->KeyExists(full)) file_.Modify([&](RegDocument& doc) { doc.CreateKey(full); });
}

// Builds the same string the constructor stores in fullPath_, without constructing an accessor.
QString TIniReg::SectionOf(const QString& keyName) {
    return RegistryFile::kHive + u'\\' + RegDocument::NormalizePath(Root() + u'\\' + keyName);
}

QString TIniReg::SubPath(const QString& name) const { return FullPath() + u'\\' + name; }

QStringList TIniReg::GetKeyNames() const { return file_.Read()->SubKeyNames(FullPath()); }
QStringList TIniReg::GetValueNames() const { return file_.Read()->ValueNames(FullPath()); }
bool TIniReg::ValueExists(const QString& name) const {
    // The path's lookup form was made once in the constructor, so only the value name is folded on
    // each call.
    return file_.Read()->FindValueByLookupForm(lookupForm_, name) != nullptr;
}

void TIniReg::DeleteKey(const QString& name) {
    // SubPath("") is FullPath() plus a trailing backslash, which DeleteKey would normalize back to
    // FullPath() and so remove this key with all its sub-keys. The same holds for names made only
    // of backslashes.
    if (RegDocument::NormalizePath(name).isEmpty()) return;  // never the accessor's own key
    QString path = SubPath(name);
    file_.Modify([&](RegDocument& doc) { doc.DeleteKey(path); });
}

void TIniReg::DeleteValue(const QString& name) {
    const QString& path = FullPath();
    file_.Modify([&](RegDocument& doc) { doc.DeleteValue(path, name); });
}

// Stores the double's in-memory bit pattern as 8 little-endian bytes whatever the host's byte
// order. ReadFloat reverses this and accepts exactly 8 bytes.
void TIniReg::WriteFloat(const QString& name, double value) {
    QByteArray bytes(8, '\0');
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    qToLittleEndian(bits, bytes.data());
    const QString& path = FullPath();
    file_.Modify([&](RegDocument& doc) { doc.SetValue(path, RegValue::MakeBinary(name, bytes)); });
}

void TIniReg::WriteInteger(const QString& name, int value) {
    const QString& path = FullPath();
    // A negative int is stored as its unsigned 32-bit pattern, e.g. -1 as ffffffff, and
    // ReadInteger casts it back to the same int.
    file_.Modify([&](RegDocument& doc) { doc.SetValue(path, RegValue::MakeDWord(name, static_cast<quint32>(value))); });
}

void TIniReg::WriteString(const QString& name, const QString& value) {
    const QString& path = FullPath();
    file_.Modify([&](RegDocument& doc) { doc.SetValue(path, RegValue::MakeString(name, value)); });
}

void TIniReg::WriteBinary(const QString& name, const QByteArray& bytes) {
    const QString& path = FullPath();
    file_.Modify([&](RegDocument& doc) { doc.SetValue(path, RegValue::MakeBinary(name, bytes)); });
}

void TIniReg::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

// Declared noreturn, so the typed reads continue past their kind check only when the kind matched.
void TIniReg::WrongType(const RegValue& v, const char* wanted) const {
    // The settings file, its section and the value, so that it can be found
    // and mended by hand.
    throw RegistryError(QStringLiteral("Invalid data type for '%1': %2 is stored under %3 in %4, %5 was expected")
                            .arg(v.name, v.KindName(), FullPath(), file_.Path(), QLatin1String(wanted)));
}

double TIniReg::ReadFloat(const QString& name, double def) const {
    // Read is called once, and its result is held while v, a pointer into that document, is used.
    const auto doc = file_.Read();
    const RegValue* v = doc->FindValueByLookupForm(lookupForm_, name);
    if (!v) return def;
    // A binary value of any other length, such as 4 bytes, is refused as well, since the
    // conversion below needs exactly 8.
    if (v->kind != RegValue::Binary || v->bytes.size() != 8) WrongType(*v, "a floating-point number of 8 bytes");
    quint64 bits = qFromLittleEndian<quint64>(v->bytes.constData());
    double out;
    std::memcpy(&out, &bits, 8);
    return out;
}

int TIniReg::ReadInteger(const QString& name, int def) const {
    const auto doc = file_.Read();
    const RegValue* v = doc->FindValueByLookupForm(lookupForm_, name);
    if (!v) return def;
    if (v->kind != RegValue::DWord) WrongType(*v, "a number");
    // A stored ffffffff reads back as -1.
    return static_cast<int>(v->dword);
}

QString TIniReg::ReadString(const QString& name, const QString& def) const {
    const auto doc = file_.Read();
    const RegValue* v = doc->FindValueByLookupForm(lookupForm_, name);
    if (!v) return def;
    if (v->kind != RegValue::String) WrongType(*v, "a string");
    return v->text;
}

QByteArray TIniReg::ReadBinary(const QString& name, const QByteArray& def) const {
    const auto doc = file_.Read();
    const RegValue* v = doc->FindValueByLookupForm(lookupForm_, name);
    if (!v) return def;
    if (v->kind != RegValue::Binary) WrongType(*v, "a binary value");
    return v->bytes;
}

// The default goes in as 0 or 1, so a missing value returns def unchanged, while a stored 2 reads
// as true.
bool TIniReg::ReadBool(const QString& name, bool def) const { return ReadInteger(name, def ? 1 : 0) != 0; }

}  // namespace faldmark
