/*
 * Builds the HTML every page is made of: Html escapes text for element content and quoted
 * attributes, Page wraps a body in the shared frame with its trail of links and an optional
 * log-out form, and StyleSheet returns the CSS served at /style.css. Page escapes the title and
 * every trail entry itself but inserts the body as given, so each caller escapes what it puts into
 * the body.
 */
#include "web/html.h"

namespace faldmark::web {

QString Html(const QString& text) {
    // Qt's escape leaves the apostrophe alone; attributes may quote with it.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

// Any trail entry with an empty href is written as plain text rather than a link, not only the
// last; entries after the first are preceded by a separator.
QByteArray Page(const QString& title, const TTrail& trail, const QString& body, bool loggedIn) {
    QString nav;
    for (size_t i = 0; i < trail.size(); ++i) {
        if (i > 0) nav += QStringLiteral(" <span class=\"sep\">/</span> ");
        const auto& [text, href] = trail[i];
        // For {{"Sites", "/"}, {"Demo1", ""}} this gives <a href="/">Sites</a>, the separator
        // span, then <span>Demo1</span>.
        nav += href.isEmpty() ? QStringLiteral("<span>%1</span>").arg(Html(text))
                              : QStringLiteral("<a href=\"%1\">%2</a>").arg(Html(href), Html(text));
    }
    // Logging out is a POST to /logout, so it is a form with a button rather than a link; without
    // loggedIn the header holds only the trail.
    const QString logout = loggedIn ? QStringLiteral(
                                          "<form class=\"logout\" method=\"post\" action=\"/logout\">"
                                          "<button type=\"submit\">Log out</button></form>")
                                    : QString();
    // The multi-argument arg fills %1 to %4 in one pass, so a "%2" inside the title or the body is
    // left as it is instead of being substituted again; nav, logout and body are already HTML and
    // go in unescaped.
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                           "<title>%1</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n"
                           "<body><header><nav>%2</nav>%3</header>\n<main>\n%4\n</main></body></html>\n")
                .arg(Html(title), nav, logout, body))
        .toUtf8();
}

// A fixed literal: its class names (periods, on, empty, n, row, problem, note, card, scroll) are
// the ones the page builders write into their HTML.
QByteArray StyleSheet() {
    return QByteArrayLiteral(R"css(
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.35 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; color: #1c1c1c; background: #f4f4f0; }
header { display: flex; align-items: center; justify-content: space-between; gap: 8px; padding: 8px 12px; background: #2f4f3a; color: #fff; }
header a, header span { color: #fff; }
header .sep { opacity: .6; }
nav { overflow-wrap: anywhere; }
form.logout { margin: 0; }
main { padding: 10px; max-width: 1200px; margin: 0 auto; }
h1 { font-size: 1.25em; margin: .3em 0 .6em; }
h2 { font-size: 1.1em; margin: 0 0 .4em; }
.card { background: #fff; border: 1px solid #d4d4cc; border-radius: 6px; padding: 10px; margin-bottom: 12px; }
.scroll { overflow-x: auto; -webkit-overflow-scrolling: touch; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 4px 7px; border-bottom: 1px solid #e3e3dc; white-space: nowrap; }
th { text-align: left; background: #ecece4; font-weight: 600; }
td.n { text-align: right; }
td.empty { background: #f2f0cd; }
th.row { background: #ecece4; }
.today { font-weight: bold; }
.old { color: #808080; }
.above { color: #5f8f00; }
.below { color: #d00000; }
.model { color: #0000ff; font-size: .9em; }
.periods, .pager, .groups { display: flex; flex-wrap: wrap; gap: 6px; margin: 6px 0 10px; padding: 0; list-style: none; }
.periods a, .pager a, .groups a, button { display: inline-block; padding: 6px 10px; border: 1px solid #9aa79a; border-radius: 4px; background: #fff; color: #1c3a26; text-decoration: none; font: inherit; }
.periods a.on { background: #2f4f3a; color: #fff; }
.problem { color: #8a1c1c; }
.note { color: #555; font-size: .9em; }
.chart svg { width: 100%; height: auto; display: block; background: #fff; }
form.login label { display: block; margin: 8px 0 4px; }
form.login input { font: inherit; padding: 6px; width: 100%; max-width: 320px; }
form.login button { margin-top: 10px; }
dl.csv dt { font-weight: 600; margin-top: 6px; }
)css");
}

}  // namespace faldmark::web
