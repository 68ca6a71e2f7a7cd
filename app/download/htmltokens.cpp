#include "download/htmltokens.h"

#include <libxml/HTMLparser.h>

#include <climits>
#include <memory>

namespace faldmark {
namespace {

// The tokens so far; a text token is open for more character data until a
// tag (start or end) comes between.
struct Collector {
    std::vector<HtmlToken> tokens;
    bool textOpen = false;
};

QString FromXml(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    auto* collector = static_cast<Collector*>(context);
    collector->textOpen = false;
    HtmlToken token;
    token.kind = HtmlToken::Tag;
    token.name = FromXml(name).toUpper();
    for (const xmlChar** a = attributes; a && a[0]; a += 2)
        token.attributes.emplace_back(FromXml(a[0]).toUpper(), FromXml(a[1]));
    collector->tokens.push_back(std::move(token));
}

void EndElement(void* context, const xmlChar*) { static_cast<Collector*>(context)->textOpen = false; }

void Characters(void* context, const xmlChar* text, int length) {
    auto* collector = static_cast<Collector*>(context);
    const QString piece = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    // The parser hands long texts over in pieces: they are one token.
    if (collector->textOpen) {
        collector->tokens.back().text += piece;
    } else {
        HtmlToken token;
        token.text = piece;
        collector->tokens.push_back(std::move(token));
        collector->textOpen = true;
    }
}

}  // namespace

std::vector<HtmlToken> TokenizeHtml(const QByteArray& page) {
    Collector collector;
    if (page.isEmpty()) return {};
    htmlSAXHandler sax{};
    sax.startElement = StartElement;
    sax.endElement = EndElement;
    sax.characters = Characters;
    sax.ignorableWhitespace = Characters;  // blanks and newlines count lines
    sax.cdataBlock = Characters;           // the insides of <script> and <style>
    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> parser(
        htmlCreatePushParserCtxt(&sax, &collector, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE), htmlFreeParserCtxt);
    if (!parser) return {};
    // No network, no messages on stderr: a listing page is untrusted input
    // that only has to give what it can.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    const char* data = page.constData();
    qsizetype left = page.size();
    while (left > 0) {
        const int chunk = int(std::min<qsizetype>(left, INT_MAX / 2));
        htmlParseChunk(parser.get(), data, chunk, 0);
        data += chunk;
        left -= chunk;
    }
    htmlParseChunk(parser.get(), nullptr, 0, 1);
    return std::move(collector.tokens);
}

}  // namespace faldmark
