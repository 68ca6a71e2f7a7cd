// The per-user settings store: one REGEDIT4 file standing for the registry's
// HKEY_CURRENT_USER.  $FALDMARK_REGISTRY names it, else
// ${XDG_CONFIG_HOME:-~/.config}/faldmark/registry.reg.
//
// Readers read the file as it stands (it is only ever replaced whole).  Every
// change is a read-modify-write under an exclusive flock on path + ".lock",
// written through a temporary file and renamed over the old one, so two
// processes never lose each other's writes and a killed writer leaves the
// old file or the new one.  The file and its lock are readable by their
// owner only: they hold the server credentials.
#pragma once

#include <QString>
#include <functional>

#include "platform/regdocument.h"

namespace faldmark {

class RegistryFile {
public:
    // The hive every section of the file starts with.
    static const QString kHive;

    explicit RegistryFile(const QString& path = DefaultPath());
    static QString DefaultPath();
    const QString& Path() const { return path_; }

    // The current contents; a missing file is an empty registry.  Throws
    // RegistryError for a file that cannot be read or is not REGEDIT4.
    RegDocument Read() const;
    // Applies change to the current contents and stores the result.
    void Modify(const std::function<void(RegDocument&)>& change) const;

private:
    QString path_;
};

}  // namespace faldmark
