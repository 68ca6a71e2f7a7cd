#include "platform/files.h"

#include <QFile>

#include "util/files.h"

namespace faldmark {
namespace {

std::string Native(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString FromNative(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

}  // namespace

QString ToSlashes(const QString& path) {
    QString out = path;
    return out.replace(u'\\', u'/');
}

bool MatchesMask(const QString& name, const QString& mask) { return rillog::MatchesMask(Native(name), Native(mask)); }

QStringList FindFiles(const QString& folder, const QString& mask) {
    QStringList out;
    for (const std::string& n : rillog::FindFiles(Native(folder), Native(mask))) out << FromNative(n);
    return out;
}

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    return FromNative(rillog::FindFileIgnoringCase(Native(folder), Native(name)));
}

bool FileExists(const QString& path) { return rillog::FileExists(Native(path)); }
bool DirectoryExists(const QString& path) { return rillog::DirectoryExists(Native(path)); }

}  // namespace faldmark
