#include "download/htmltokens.h"

#include <libxml/HTMLparser.h>

#include <climits>
#include <memory>
#include <string>

namespace faldmark {
namespace {

QByteArrayView View(const xmlChar* text) {
    return text ? QByteArrayView(reinterpret_cast<const char*>(text)) : QByteArrayView();
}

// Gathers character data until a tag (start or end) comes between, and keeps
// its buffers between tags so that a long page allocates little.
struct Collector {
    HtmlTokenSink* sink = nullptr;
    QByteArray text;
    bool textOpen = false;
    std::string name;
    std::vector<std::string> attributeNames;
    std::vector<HtmlTokenSink::Attribute> attributes;

    void FlushText() {
        if (!textOpen) return;
        textOpen = false;
        sink->Text(text);
        text.clear();
    }
};

void Upper(QByteArrayView in, std::string& out) {
    out.assign(in.data(), size_t(in.size()));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    auto* c = static_cast<Collector*>(context);
    c->FlushText();
    Upper(View(name), c->name);
    c->attributes.clear();
    size_t n = 0;
    for (const xmlChar** a = attributes; a && a[0]; a += 2, ++n) {
        if (c->attributeNames.size() <= n) c->attributeNames.emplace_back();
        Upper(View(a[0]), c->attributeNames[n]);
    }
    // The views are taken once the names stay put (the list may have grown).
    n = 0;
    for (const xmlChar** a = attributes; a && a[0]; a += 2, ++n)
        c->attributes.push_back({QByteArrayView(c->attributeNames[n]), View(a[1])});
    c->sink->Tag(QByteArrayView(c->name), c->attributes);
}

void EndElement(void* context, const xmlChar*) { static_cast<Collector*>(context)->FlushText(); }

void Characters(void* context, const xmlChar* text, int length) {
    auto* c = static_cast<Collector*>(context);
    c->text.append(reinterpret_cast<const char*>(text), length);
    c->textOpen = true;
}

class TokenList : public HtmlTokenSink {
public:
    std::vector<HtmlToken> tokens;
    void Tag(QByteArrayView name, std::span<const Attribute> attributes) override {
        HtmlToken token;
        token.kind = HtmlToken::Tag;
        token.name = QString::fromUtf8(name);
        for (const Attribute& a : attributes)
            token.attributes.emplace_back(QString::fromUtf8(a.name), QString::fromUtf8(a.value));
        tokens.push_back(std::move(token));
    }
    void Text(QByteArrayView utf8) override {
        HtmlToken token;
        token.text = QString::fromUtf8(utf8);
        tokens.push_back(std::move(token));
    }
};

}  // namespace

void TokenizeHtml(const QByteArray& page, HtmlTokenSink& sink) {
    if (page.isEmpty()) return;
    Collector collector;
    collector.sink = &sink;
    htmlSAXHandler sax{};
    sax.startElement = StartElement;
    sax.endElement = EndElement;
    sax.characters = Characters;
    sax.ignorableWhitespace = Characters;  // blanks and newlines count lines
    sax.cdataBlock = Characters;           // the insides of <script> and <style>
    // A page beyond 2 GB is read as far as the parser's int length goes.
    const int length = int(std::min<qsizetype>(page.size(), INT_MAX));
    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> parser(
        htmlCreateMemoryParserCtxt(page.constData(), length), htmlFreeParserCtxt);
    if (!parser || !parser->sax) return;
    *parser->sax = sax;
    parser->userData = &collector;
    // No network, no messages on stderr: a listing page is untrusted input
    // that only has to give what it can.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    htmlParseDocument(parser.get());
    collector.FlushText();
}

std::vector<HtmlToken> TokenizeHtml(const QByteArray& page) {
    TokenList list;
    TokenizeHtml(page, list);
    return std::move(list.tokens);
}

}  // namespace faldmark
