#include "download/htmldir.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "download/htmltokens.h"
#include "download/servername.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "util/datetime.h"

namespace faldmark {
namespace {

// A cursor over a text token's UTF-8 bytes; every mark it looks for is
// ASCII, and letters compare in upper case.
class TextReader {
public:
    explicit TextReader(QByteArrayView text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const {
        if (AtEnd()) return 0;
        const char c = text_[pos_];
        return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    bool Accept(char c) {
        if (AtEnd() || Peek() != c) return false;
        ++pos_;
        return true;
    }
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Blanks, tabs and newlines; returns the newlines passed.
    int SkipWhite() {
        int newlines = 0;
        while (!AtEnd() && (IsBlank(Peek()) || Peek() == '\n' || Peek() == '\r')) {
            if (Peek() == '\n') ++newlines;
            ++pos_;
        }
        return newlines;
    }
    int SkipBlanks() {
        const qsizetype start = pos_;
        while (!AtEnd() && IsBlank(Peek())) ++pos_;
        return int(pos_ - start);
    }
    // An unsigned integer of digits only.
    bool Number(int& value) {
        const qsizetype start = pos_;
        int n = 0;
        while (!AtEnd() && IsDigit(Peek())) {
            n = n * 10 + (Peek() - '0');
            if (n > 100000) return false;  // no date field is this long
            ++pos_;
        }
        value = n;
        return pos_ > start;
    }
    QByteArrayView Word() {
        const qsizetype start = pos_;
        while (!AtEnd() && Peek() >= 'A' && Peek() <= 'Z') ++pos_;
        return text_.sliced(start, pos_ - start);
    }
    // Digits with at most one "." and an optional leading "-"; "K" after it
    // scales by 10^3 and "M" by 10^6, the digits after the point taking
    // their places off again.
    bool Size(qint64& size) {
        const bool negative = Accept('-');
        qint64 n = 0;
        int digits = 0, afterPoint = 0;
        bool point = false;
        for (; !AtEnd(); ++pos_) {
            const char c = Peek();
            if (c == '.' && !point) {
                point = true;
                continue;
            }
            if (!IsDigit(c)) break;
            if (n > (std::numeric_limits<qint64>::max() - 9) / 10) return false;
            n = n * 10 + (c - '0');
            ++digits;
            if (point) ++afterPoint;
        }
        if (digits == 0) return false;
        int exponent = -afterPoint;
        if (Peek() == 'K') exponent += 3;
        else if (Peek() == 'M') exponent += 6;
        for (int i = 0; i < exponent; ++i) {
            if (n > std::numeric_limits<qint64>::max() / 10) return false;
            n *= 10;
        }
        size = negative ? -n : n;
        return true;
    }
    int NewlinesToEnd() const { return int(std::count(text_.begin() + pos_, text_.end(), '\n')); }

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
};

int MonthOf(QByteArrayView upperWord) {
    static constexpr char kMonths[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    if (upperWord.size() < 3) return 0;
    char head[3];
    for (int i = 0; i < 3; ++i) head[i] = char(upperWord[i] & ~0x20);  // the word is letters A..Z, a..z
    for (int m = 0; m < 12; ++m)
        if (std::memcmp(head, kMonths + 3 * m, 3) == 0) return m + 1;
    return 0;
}

bool ReadDate(TextReader& in, TDateTime& date) {
    int day = 0, month = 0, year = 0;
    if (!in.Number(day)) return false;
    if (in.Accept('-')) {
        month = MonthOf(in.Word());
        if (month == 0 || !in.Accept('-')) return false;
    } else if (in.Accept('/')) {
        if (!in.Number(month) || !in.Accept('/')) return false;
    } else {
        return false;
    }
    if (!in.Number(year)) return false;
    if (year < 91) year += 2000;
    else if (year < 100) year += 1900;
    return rillog::EncodeDate(year, month, day, date);
}

bool ReadTime(TextReader& in, TDateTime& time) {
    int hour = 0, minute = 0;
    if (!in.Number(hour) || !in.Accept(':') || !in.Number(minute) || hour > 23 || minute > 59) return false;
    time = rillog::EncodeTime(hour, minute, 0);
    return true;
}

// Reads the stamp; newlines skipped before it go to leadingNewlines.
ListingStamp ReadStamp(TextReader& in, int& leadingNewlines) {
    ListingStamp stamp;
    leadingNewlines = in.SkipWhite();
    TDateTime date = 0, time = 0;
    if (!ReadDate(in, date) || in.SkipBlanks() == 0 || !ReadTime(in, time)) return stamp;
    stamp.found = true;
    stamp.dateTime = date + time;
    in.SkipBlanks();
    qint64 size = 0;
    if (in.Size(size)) stamp.size = size;
    return stamp;
}

// An upper-case attribute or tag name.
template <size_t N>
bool Is(QByteArrayView name, const char (&what)[N]) {
    return name.size() == qsizetype(N - 1) && std::memcmp(name.data(), what, N - 1) == 0;
}

// "CGI" in any case; most sources (icons) have none.
bool ContainsCgi(QByteArrayView value) {
    for (qsizetype i = 0; i + 2 < value.size(); ++i)
        if ((value[i] | 0x20) == 'c' && (value[i + 1] | 0x20) == 'g' && (value[i + 2] | 0x20) == 'i') return true;
    return false;
}

}  // namespace

ListingStamp ReadListingStamp(QByteArrayView text) {
    TextReader in(text);
    int newlines = 0;
    return ReadStamp(in, newlines);
}

void THTMLDir::Clear() {
    items_.clear();
    scripts_.clear();
}

// Reads the tokens into the listing as they come.
class THTMLDir::Reader : public HtmlTokenSink {
public:
    explicit Reader(THTMLDir& dir) : dir_(dir) {}
    void Tag(QByteArrayView name, std::span<const Attribute> attributes) override {
        for (const Attribute& a : attributes) {
            if (Is(a.name, "HREF")) {
                if (linksStarted_) {
                    dir_.AddItem(a.value);
                    dir_.ApplyDate();
                } else {
                    linksStarted_ = a.value.startsWith('/');
                }
            } else if (Is(a.name, "SRC") && ContainsCgi(a.value)) {
                dir_.scripts_ << QString::fromUtf8(a.value);
            }
        }
        if (Is(name, "BR")) ++dir_.line_;
    }
    void Text(QByteArrayView utf8) override {
        dir_.ReadText(utf8);
        dir_.ApplyDate();
    }

private:
    THTMLDir& dir_;
    bool linksStarted_ = false;
};

int THTMLDir::Parse(const QByteArray& page) {
    Clear();
    line_ = 0;
    dateLine_ = -1;
    itemLine_ = -2;
    dateSize_ = 0;
    date_ = 0;
    today_ = Date();
    itemSkipped_ = false;
    Reader reader(*this);
    TokenizeHtml(page, reader);
    return Count();
}

void THTMLDir::AddItem(QByteArrayView link) {
    TListItem item;
    if (link.endsWith('/')) {
        item.kind = TListItem::Directory;
        link.chop(1);
    }
    const void* slash = memrchr(link.data(), '/', size_t(link.size()));
    item.name = QString::fromUtf8(slash ? link.sliced(static_cast<const char*>(slash) + 1 - link.data()) : link);
    item.modified = today_;
    // A later date text on this line belongs to the skipped link, not to the
    // entry before it.
    itemLine_ = line_;
    // The name mapping only swaps letters, digits and "-_~+" among
    // themselves (any other character leaves the name as it is), so the
    // local name is plain exactly when the listed one is.
    if (!IsPlainFileName(item.name)) {
        const QString local = ServerToLocalName(item.name);
        ReportError(QStringLiteral("Listing: skipped the entry \"%1\": not a plain file name").arg(PrintableName(local)),
                    kErrorHandled);
        itemSkipped_ = true;
        return;
    }
    itemSkipped_ = false;
    items_.push_back(std::move(item));
}

void THTMLDir::ReadText(QByteArrayView text) {
    TextReader in(text);
    int leading = 0;
    const ListingStamp stamp = ReadStamp(in, leading);
    line_ += leading;
    if (stamp.found) {
        date_ = stamp.dateTime;
        dateSize_ = stamp.size;
        dateLine_ = line_;
    }
    line_ += in.NewlinesToEnd();
}

void THTMLDir::ApplyDate() {
    if (itemSkipped_ || items_.empty() || itemLine_ != dateLine_) return;
    items_.back().modified = date_;
    items_.back().size = dateSize_;
}

}  // namespace faldmark
