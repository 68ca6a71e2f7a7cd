// Names on the download servers are the local names passed through a fixed
// character mapping; these turn one into the other.
#pragma once

#include <QString>

namespace faldmark {

// Lower-cases the name and maps each character from the local alphabet to
// the server alphabet; a name with a character outside the local alphabet
// is returned unchanged (as given, not lower-cased).
QString LocalToServerName(const QString& name);
// The inverse: server alphabet to local alphabet, the same rules.
QString ServerToLocalName(const QString& name);

}  // namespace faldmark
