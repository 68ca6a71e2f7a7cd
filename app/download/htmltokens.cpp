#include "download/htmltokens.h"

#include <cstring>
#include <string>

#include "download/htmlentities.h"
#include "platform/textcodec.h"

namespace faldmark {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The first occurrence of what in [from, end), compared ignoring the case of
// ASCII letters (what is upper case); end when there is none.
const char* FindIgnoringCase(const char* from, const char* end, const char* what) {
    const size_t length = std::strlen(what);
    for (const char* p = from; p + length <= end; ++p) {
        p = static_cast<const char*>(std::memchr(p, what[0], size_t(end - p)));
        if (!p || p + length > end) return end;
        size_t i = 1;
        while (i < length && Upper(p[i]) == what[i]) ++i;
        if (i == length) return p;
    }
    return end;
}

const char* Find(const char* from, const char* end, char c) {
    const void* at = std::memchr(from, c, size_t(end - from));
    return at ? static_cast<const char*>(at) : end;
}

// One pass over the page.  Text is handed on as a view into the page when
// it is one piece without references, else gathered in a buffer; tag and
// attribute buffers keep their room from tag to tag, so that a long page
// allocates little.
class Tokenizer {
public:
    Tokenizer(QByteArrayView page, HtmlTokenSink& sink)
        : p_(page.data()), end_(page.data() + page.size()), sink_(sink) {}

    void Run() {
        while (p_ < end_) {
            const char* lt = Find(p_, end_, '<');
            AddText(p_, lt);
            p_ = lt;
            if (p_ >= end_) break;
            Markup();
        }
        FlushText();
    }

private:
    // At a "<": a tag, an end tag, a comment or declaration, or a "<" that
    // is only text.
    void Markup() {
        const char* next = p_ + 1;
        if (next >= end_) {
            AddText(p_, end_);
            p_ = end_;
        } else if (*next == '!') {
            if (end_ - next >= 3 && next[1] == '-' && next[2] == '-') {
                const char* close = FindIgnoringCase(next + 3, end_, "-->");
                p_ = close == end_ ? end_ : close + 3;
            } else {
                p_ = SkipPast(next, '>');
            }
        } else if (*next == '?') {
            p_ = SkipPast(next, '>');
        } else if (*next == '/') {
            // An end tag ends the text before it; "</ x>" and the like are
            // bogus comments that end nothing.
            if (next + 1 < end_ && IsLetter(next[1])) FlushText();
            p_ = SkipPast(next, '>');
        } else if (IsLetter(*next)) {
            StartTag();
        } else {
            AddText(p_, next);
            p_ = next;
        }
    }

    const char* SkipPast(const char* from, char c) {
        const char* at = Find(from, end_, c);
        return at == end_ ? end_ : at + 1;
    }

    void StartTag() {
        const char* p = p_ + 1;
        names_.clear();
        decoded_.clear();
        count_ = 0;
        while (p < end_ && !IsSpace(*p) && *p != '/' && *p != '>') ++p;
        AppendUpper(p_ + 1, p);
        const size_t tagLength = names_.size();
        for (;;) {
            while (p < end_ && (IsSpace(*p) || *p == '/')) ++p;
            if (p >= end_) {
                p_ = end_;  // the page ends inside the tag: no tag
                return;
            }
            if (*p == '>') break;
            const char* attrStart = p;
            ++p;  // a first "=" belongs to the name
            while (p < end_ && !IsSpace(*p) && *p != '/' && *p != '>' && *p != '=') ++p;
            const char* attrEnd = p;
            while (p < end_ && IsSpace(*p)) ++p;
            const char* valueStart = p;
            const char* valueEnd = p;
            if (p < end_ && *p == '=') {
                ++p;
                while (p < end_ && IsSpace(*p)) ++p;
                if (p < end_ && (*p == '"' || *p == '\'')) {
                    const char* close = Find(p + 1, end_, *p);
                    if (close == end_) {
                        p_ = end_;
                        return;
                    }
                    valueStart = p + 1;
                    valueEnd = close;
                    p = close + 1;
                } else {
                    valueStart = p;
                    while (p < end_ && !IsSpace(*p) && *p != '>') ++p;
                    valueEnd = p;
                }
            }
            AddAttribute(attrStart, attrEnd, valueStart, valueEnd);
        }
        p_ = p + 1;
        FlushText();
        // The buffers stay put from here on: the views can be taken.
        attributes_.clear();
        for (size_t i = 0; i < count_; ++i) {
            const Slot& s = slots_[i];
            attributes_.push_back({QByteArrayView(names_.data() + s.nameAt, qsizetype(s.nameLength)),
                                   s.decoded ? QByteArrayView(decoded_.data() + s.decodedAt, s.valueLength)
                                             : QByteArrayView(s.value, s.valueLength)});
        }
        const QByteArrayView tag(names_.data(), qsizetype(tagLength));
        sink_.Tag(tag, attributes_);
        if (tag == "SCRIPT" || tag == "STYLE") RawText(tag == "SCRIPT" ? "</SCRIPT" : "</STYLE");
    }

    // The insides of <script> and <style>: text as written, to the end tag.
    void RawText(const char* endTag) {
        const char* close = FindIgnoringCase(p_, end_, endTag);
        AddText(p_, close, false);
        p_ = close;
    }

    // An attribute of the tag being read: its upper-case name in names_, its
    // value in the page or, when it holds references, decoded in decoded_.
    struct Slot {
        size_t nameAt = 0;
        size_t nameLength = 0;
        const char* value = nullptr;
        size_t decodedAt = 0;
        qsizetype valueLength = 0;
        bool decoded = false;
    };

    void AppendUpper(const char* from, const char* to) {
        const size_t at = names_.size();
        names_.append(from, size_t(to - from));
        for (size_t i = at; i < names_.size(); ++i) names_[i] = Upper(names_[i]);
    }

    void AddAttribute(const char* nameStart, const char* nameEnd, const char* valueStart, const char* valueEnd) {
        const size_t at = names_.size();
        const size_t length = size_t(nameEnd - nameStart);
        AppendUpper(nameStart, nameEnd);
        // The first of two attributes of one name counts.
        for (size_t i = 0; i < count_; ++i)
            if (slots_[i].nameLength == length && names_.compare(slots_[i].nameAt, length, names_, at, length) == 0) {
                names_.resize(at);
                return;
            }
        if (slots_.size() <= count_) slots_.emplace_back();
        Slot& s = slots_[count_++];
        s.nameAt = at;
        s.nameLength = length;
        s.decoded = std::memchr(valueStart, '&', size_t(valueEnd - valueStart)) != nullptr;
        if (s.decoded) {
            s.decodedAt = decoded_.size();
            DecodeCharacterReferences(QByteArrayView(valueStart, valueEnd - valueStart), decoded_);
            s.valueLength = qsizetype(decoded_.size() - s.decodedAt);
        } else {
            s.value = valueStart;
            s.valueLength = valueEnd - valueStart;
        }
    }

    void AddText(const char* from, const char* to, bool decode = true) {
        if (from >= to) return;
        const QByteArrayView piece(from, to - from);
        const bool plain = !decode || !std::memchr(from, '&', size_t(to - from));
        if (!textOpen_ && plain) {
            textView_ = piece;
            textOpen_ = true;
            return;
        }
        if (!buffered_) {
            text_.clear();
            if (textOpen_) text_.append(textView_.data(), size_t(textView_.size()));
            buffered_ = true;
        }
        textOpen_ = true;
        if (plain)
            text_.append(from, size_t(to - from));
        else
            DecodeCharacterReferences(piece, text_);
    }

    void FlushText() {
        if (!textOpen_) return;
        sink_.Text(buffered_ ? QByteArrayView(text_) : textView_);
        textOpen_ = false;
        buffered_ = false;
    }

    const char* p_;
    const char* end_;
    HtmlTokenSink& sink_;
    bool textOpen_ = false;
    bool buffered_ = false;
    QByteArrayView textView_;
    std::string text_;
    std::string names_;    // the tag's name, then its attributes' names
    std::string decoded_;  // attribute values with references decoded
    std::vector<Slot> slots_;
    size_t count_ = 0;
    std::vector<HtmlTokenSink::Attribute> attributes_;
};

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
    if (QByteArrayView(page).isValidUtf8()) {
        Tokenizer(page, sink).Run();
        return;
    }
    const QByteArray utf8 = DecodeWindows1252(page).toUtf8();
    Tokenizer(utf8, sink).Run();
}

std::vector<HtmlToken> TokenizeHtml(const QByteArray& page) {
    TokenList list;
    TokenizeHtml(page, list);
    return std::move(list.tokens);
}

}  // namespace faldmark
