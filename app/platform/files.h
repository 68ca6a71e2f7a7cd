// File names and folders of QStrings, by the rules of util/files.h: masks
// and names from Windows machines match ignoring case; "\" is a separator.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

QString ToSlashes(const QString& path);
bool MatchesMask(const QString& name, const QString& mask);
// Names of the entries of folder matching mask, sorted ignoring case.
QStringList FindFiles(const QString& folder, const QString& mask);
// The path of name inside folder whatever the case of the name on disk; the
// plain joined path when nothing matches.
QString FindFileIgnoringCase(const QString& folder, const QString& name);
bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);

}  // namespace faldmark
