// File helpers the Qt-side tests share: paths from TempDir into QString,
// a file's whole bytes, whether a path exists.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>
#include <string>

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    QFile f(Q(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }
