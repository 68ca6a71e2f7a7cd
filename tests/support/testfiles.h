// File helpers the Qt-side tests share: paths from TempDir into QString,
// a file's whole bytes, text or lines, whether a path exists.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    QFile f(Q(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// The file's bytes, text (UTF-8) or non-empty lines; empty when it cannot
// be read.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline QString ReadText(const QString& path) { return QString::fromUtf8(ReadAll(path)); }
inline QStringList FileLines(const QString& path) { return ReadText(path).split(u'\n', Qt::SkipEmptyParts); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }
