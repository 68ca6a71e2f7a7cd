#include "download/htmldir.h"

#include <QDate>
#include <limits>

#include "download/htmltokens.h"
#include "download/servername.h"
#include "platform/errorlog.h"
#include "platform/files.h"

namespace faldmark {
namespace {

// A cursor over an upper-cased text token.
class TextReader {
public:
    explicit TextReader(QStringView text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : text_[pos_]; }
    bool Accept(QChar c) {
        if (Peek() != c || AtEnd()) return false;
        ++pos_;
        return true;
    }
    static bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
    // Blanks, tabs and newlines; returns the newlines passed.
    int SkipWhite() {
        int newlines = 0;
        while (!AtEnd() && (IsBlank(Peek()) || Peek() == u'\n' || Peek() == u'\r')) {
            if (Peek() == u'\n') ++newlines;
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
        qint64 n = 0;
        while (!AtEnd() && Peek().isDigit() && Peek().unicode() < 128) {
            n = n * 10 + (Peek().unicode() - u'0');
            if (n > 100000) return false;  // no date field is this long
            ++pos_;
        }
        value = int(n);
        return pos_ > start;
    }
    QStringView Word() {
        const qsizetype start = pos_;
        while (!AtEnd() && Peek() >= u'A' && Peek() <= u'Z') ++pos_;
        return text_.mid(start, pos_ - start);
    }
    // Digits with at most one "." and an optional leading "-"; "K" after it
    // scales by 10^3 and "M" by 10^6, the digits after the point taking
    // their places off again.
    bool Size(qint64& size) {
        const bool negative = Accept(u'-');
        qint64 n = 0;
        int digits = 0, afterPoint = 0;
        bool point = false;
        for (; !AtEnd(); ++pos_) {
            const QChar c = Peek();
            if (c == u'.' && !point) {
                point = true;
                continue;
            }
            if (!c.isDigit() || c.unicode() >= 128) break;
            if (n > (std::numeric_limits<qint64>::max() - 9) / 10) return false;
            n = n * 10 + (c.unicode() - u'0');
            ++digits;
            if (point) ++afterPoint;
        }
        if (digits == 0) return false;
        int exponent = -afterPoint;
        if (Peek() == u'K') exponent += 3;
        else if (Peek() == u'M') exponent += 6;
        for (int i = 0; i < exponent; ++i) {
            if (n > std::numeric_limits<qint64>::max() / 10) return false;
            n *= 10;
        }
        size = negative ? -n : n;
        return true;
    }
    int NewlinesToEnd() const { return int(text_.mid(pos_).count(u'\n')); }
    qsizetype Pos() const { return pos_; }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

int MonthOf(QStringView word) {
    static const char16_t* const kMonths[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                              u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
    for (int m = 0; m < 12; ++m)
        if (word.startsWith(QStringView(kMonths[m]))) return m + 1;
    return 0;
}

bool ReadDate(TextReader& in, QDate& date) {
    int day = 0, month = 0, year = 0;
    if (!in.Number(day)) return false;
    if (in.Accept(u'-')) {
        month = MonthOf(in.Word());
        if (month == 0 || !in.Accept(u'-')) return false;
    } else if (in.Accept(u'/')) {
        if (!in.Number(month) || !in.Accept(u'/')) return false;
    } else {
        return false;
    }
    if (!in.Number(year)) return false;
    if (year < 91) year += 2000;
    else if (year < 100) year += 1900;
    date = QDate(year, month, day);
    return date.isValid();
}

bool ReadTime(TextReader& in, QTime& time) {
    int hour = 0, minute = 0;
    if (!in.Number(hour) || !in.Accept(u':') || !in.Number(minute)) return false;
    time = QTime(hour, minute);
    return time.isValid();
}

// Reads the stamp; newlines skipped before it go to leadingNewlines.
ListingStamp ReadStamp(TextReader& in, int& leadingNewlines) {
    ListingStamp stamp;
    leadingNewlines = in.SkipWhite();
    QDate date;
    QTime time;
    if (!ReadDate(in, date) || in.SkipBlanks() == 0 || !ReadTime(in, time)) return stamp;
    stamp.found = true;
    stamp.dateTime = ToDateTime(date, time);
    in.SkipBlanks();
    qint64 size = 0;
    if (in.Size(size)) stamp.size = size;
    return stamp;
}

}  // namespace

ListingStamp ReadListingStamp(QStringView upperText) {
    TextReader in(upperText);
    int newlines = 0;
    return ReadStamp(in, newlines);
}

void THTMLDir::Clear() {
    items_.clear();
    scripts_.clear();
}

int THTMLDir::Parse(const QByteArray& page) {
    Clear();
    line_ = 0;
    dateLine_ = -1;
    itemLine_ = -2;
    dateSize_ = 0;
    date_ = 0;
    today_ = Date();
    bool linksStarted = false;
    for (const HtmlToken& token : TokenizeHtml(page)) {
        if (token.kind == HtmlToken::Text) {
            ReadText(token.text);
            ApplyDate();
            continue;
        }
        for (const auto& [name, value] : token.attributes) {
            if (name == u"HREF") {
                if (linksStarted) {
                    AddItem(value);
                    ApplyDate();
                } else {
                    linksStarted = value.startsWith(u'/');
                }
            } else if (name == u"SRC") {
                if (value.toUpper().contains(u"CGI")) scripts_ << value;
            }
        }
        if (token.name == u"BR") ++line_;
    }
    return Count();
}

void THTMLDir::AddItem(const QString& link) {
    TListItem item;
    QStringView name(link);
    if (name.endsWith(u'/')) {
        item.kind = TListItem::Directory;
        name.chop(1);
    }
    name = name.mid(name.lastIndexOf(u'/') + 1);
    item.name = name.toString();
    item.modified = today_;
    // A later date text on this line belongs to the skipped link, not to the
    // entry before it.
    itemLine_ = line_;
    const QString local = ServerToLocalName(item.name);
    if (!IsPlainFileName(local)) {
        ReportError(QStringLiteral("Listing: skipped the entry \"%1\": not a plain file name").arg(PrintableName(local)),
                    kErrorHandled);
        itemSkipped_ = true;
        return;
    }
    itemSkipped_ = false;
    items_.push_back(std::move(item));
}

void THTMLDir::ReadText(const QString& text) {
    const QString upper = text.toUpper();
    TextReader in(upper);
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
