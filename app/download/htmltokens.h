// An HTML page as a flat list of tokens in document order, read by libxml2's
// tolerant HTML parser: each token a tag (upper-case name, attributes with
// upper-case names and values without quotes) or a text (character data with
// character references decoded).  End tags, comments and the document type
// give no token.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace faldmark {

struct HtmlToken {
    enum Kind { Tag, Text };
    Kind kind = Text;
    QString name;  // Tag: upper-case tag name
    std::vector<std::pair<QString, QString>> attributes;  // Tag: upper-case name, value
    QString text;  // Text
};

// Adjacent pieces of character data become one text token.
std::vector<HtmlToken> TokenizeHtml(const QByteArray& page);

}  // namespace faldmark
