// The names sites are kept under: the settings key that holds the registered
// sites ("Sites\<name>") and the section of a site's site.ini that names it.
#pragma once

#include <QString>

namespace faldmark {

inline const QString kSitesKey = QStringLiteral("Sites");
inline const QString kSiteSection = QStringLiteral("Site");

}  // namespace faldmark
