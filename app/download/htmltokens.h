// An HTML page as tokens in document order, read by libxml2's tolerant HTML
// parser: each token a tag (upper-case name, attributes with upper-case
// names and values without quotes) or a text (character data with character
// references decoded, UTF-8).  End tags end a text but give no token;
// comments and the document type give nothing.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <span>
#include <utility>
#include <vector>

namespace faldmark {

// Receives the tokens as they are read; the views last for the call only.
class HtmlTokenSink {
public:
    struct Attribute {
        QByteArrayView name;   // upper case
        QByteArrayView value;  // UTF-8, empty for an attribute without value
    };
    virtual ~HtmlTokenSink() = default;
    virtual void Tag(QByteArrayView name, std::span<const Attribute> attributes) = 0;
    // Adjacent pieces of character data come as one text.
    virtual void Text(QByteArrayView utf8) = 0;
};

void TokenizeHtml(const QByteArray& page, HtmlTokenSink& sink);

// The same tokens as values.
struct HtmlToken {
    enum Kind { Tag, Text };
    Kind kind = Text;
    QString name;  // Tag: upper-case tag name
    std::vector<std::pair<QString, QString>> attributes;  // Tag: upper-case name, value
    QString text;  // Text
};
std::vector<HtmlToken> TokenizeHtml(const QByteArray& page);

}  // namespace faldmark
