// An HTML page as tokens in document order, read the tolerant way browsers
// read tag soup: each token a tag (upper-case name, attributes with
// upper-case names and values without quotes) or a text (character data
// with character references decoded, UTF-8).  End tags end a text but give
// no token; comments, the document type and processing instructions give
// nothing; the insides of <script> and <style> are text as written.
//
// A page that is not valid UTF-8 is read as Windows-1252.  No byte ends the
// reading early: a NUL is a character like any other, and a tag left open
// at the end of the page is dropped.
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
    // Adjacent pieces of character data (also across a comment) come as one
    // text.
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
