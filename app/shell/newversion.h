// A newer program version left in the drop folder: a file "qkv" + four
// digits (the version number, the file version without its dots) + ".exe".
#pragma once

#include <QString>

namespace faldmark {

// Looks at the first file matching "qkv*.exe" in dropFolder.  A version not
// newer than ownVersion is deleted and an empty text returned; a newer one
// is returned by its path, for the user to be offered.  A name whose four
// characters after "qkv" are not a number throws ConvertError.
QString FindNewVersion(const QString& dropFolder, int ownVersion);

// The question asked before the new version is handed to the desktop.
extern const char* const kNewVersionQuestion;

}  // namespace faldmark
