// The pages' HTML: escaping, the frame every page shares (head, style sheet
// link, the trail of links back up) and the style sheet.  Plain HTML and CSS,
// no script: a page reads the same with scripts off.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace faldmark::web {

// Text for an element or a quoted attribute: & < > " ' escaped.
QString Html(const QString& text);

// A link trail: (text, href) pairs, the last one the page itself (no link).
using TTrail = std::vector<std::pair<QString, QString>>;

// A whole page: title (escaped here), the trail and the body's HTML.
QByteArray Page(const QString& title, const TTrail& trail, const QString& body, bool loggedIn = false);

// The style sheet at /style.css.
QByteArray StyleSheet();

}  // namespace faldmark::web
