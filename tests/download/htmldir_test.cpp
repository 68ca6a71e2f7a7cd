#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <random>

#include "download/htmldir.h"
#include "download/htmltokens.h"
#include "platform/datetime.h"
#include "platform/errorlog.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(FALDMARK_DOWNLOAD_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TDateTime At(int y, int mo, int d, int h, int mi) { return ToDateTime(QDate(y, mo, d), QTime(h, mi)); }

struct Expected {
    const char* name;
    TListItem::Kind kind;
    TDateTime modified;  // 0: today
    qint64 size;
};

void ExpectItems(const THTMLDir& dir, const std::vector<Expected>& expected) {
    ASSERT_EQ(dir.Count(), int(expected.size()));
    for (int i = 0; i < dir.Count(); ++i) {
        const Expected& e = expected[size_t(i)];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(dir[i].name, QString::fromUtf8(e.name));
        EXPECT_EQ(dir[i].kind, e.kind);
        EXPECT_DOUBLE_EQ(dir[i].modified, e.modified == 0 ? Date() : e.modified);
        EXPECT_EQ(dir[i].size, e.size);
    }
}

}  // namespace

TEST(HtmlTokens, TagsUpperCaseAttributesUnquotedTextsDecoded) {
    const auto tokens = TokenizeHtml("<p><a href='x y.txt' Class=k data-n=7>a &amp; b &lt;&#65;&gt;</a><BR>end");
    ASSERT_GE(tokens.size(), 5u);
    size_t i = 0;
    while (tokens[i].kind != HtmlToken::Tag || tokens[i].name != u"A") ++i;
    const HtmlToken& a = tokens[i];
    ASSERT_EQ(a.attributes.size(), 3u);
    EXPECT_EQ(a.attributes[0].first, u"HREF");
    EXPECT_EQ(a.attributes[0].second, u"x y.txt");
    EXPECT_EQ(a.attributes[1].first, u"CLASS");
    EXPECT_EQ(a.attributes[2].second, u"7");
    EXPECT_EQ(tokens[i + 1].kind, HtmlToken::Text);
    EXPECT_EQ(tokens[i + 1].text, u"a & b <A>");
    EXPECT_EQ(tokens[i + 2].name, u"BR");
    EXPECT_EQ(tokens[i + 3].text, u"end");
}

TEST(HtmlTokens, OddInputGivesWhatItCan) {
    EXPECT_TRUE(TokenizeHtml(QByteArray()).empty());
    const auto tokens = TokenizeHtml(QByteArray("<a href=\"unterminated>text\0more", 29));
    (void)tokens;  // no crash, no hang
}

TEST(HtmlTokens, TagSoupReadsAsABrowserReadsIt) {
    // Each page and the tokens it gives: T for a text, <NAME a=v ...> for a tag.
    struct Case {
        const char* page;
        std::vector<const char*> tokens;
    };
    const Case cases[] = {
        // Quotes of both kinds, unquoted and empty values, "/>" closing.
        {"<a HREF='x.txt' title=\"a > b\" data-n=7 hidden/>", {"<A HREF=x.txt TITLE=a > b DATA-N=7 HIDDEN=>"}},
        // References: named, numeric, hex, without ";", unknown, a bare "&".
        {"x &lt;&amp;&gt; &eacute;&#233;&#xE9;&#65 &bogus; & &nbsp;|", {"Tx <&> \xC3\xA9\xC3\xA9\xC3\xA9" "A &bogus; & \xC2\xA0|"}},
        {"<a href=\"wt~t&amp;x.v~6&#0;\">", {"<A HREF=wt~t&x.v~6\xEF\xBF\xBD>"}},
        // Comments, the document type and processing instructions give
        // nothing and do not split a text; an end tag does.
        {"<!DOCTYPE html><?xml x?>a<!-- <a href=x> -->b</p>c", {"Tab", "Tc"}},
        // A "<" that starts no tag is text.
        {"1 < 2 <3 <>", {"T1 < 2 <3 <>"}},
        // Script and style insides are text as written, to their end tag.
        {"<script>if (a<b && c) x='</a>';</SCRIPT>d", {"<SCRIPT>", "Tif (a<b && c) x='</a>';", "Td"}},
        // The first of two attributes of one name counts.
        {"<a href=one HREF=two>", {"<A HREF=one>"}},
        // A tag the page ends in is dropped; what came before stays.
        {"text<a href=\"open", {"Ttext"}},
        {"text<a href=x", {"Ttext"}},
        {"text<!-- never closed", {"Ttext"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        QStringList got;
        for (const HtmlToken& t : TokenizeHtml(QByteArray(c.page))) {
            if (t.kind == HtmlToken::Text) {
                got << u'T' + t.text;
                continue;
            }
            QString tag = u'<' + t.name;
            for (const auto& [name, value] : t.attributes) tag += u' ' + name + u'=' + value;
            got << tag + u'>';
        }
        QStringList expected;
        for (const char* e : c.tokens) expected << QString::fromUtf8(e);
        EXPECT_EQ(got, expected);
    }
}

TEST(HtmlTokens, APageThatIsNotUtf8ReadsAsWindows1252) {
    const auto tokens = TokenizeHtml("<a href=\"caf\xE9.csv\">caf\xE9 \x80</a>");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].attributes[0].second, QStringLiteral(u"caf\u00E9.csv"));
    EXPECT_EQ(tokens[1].text, QStringLiteral(u"caf\u00E9 \u20AC"));
}

TEST(HtmlDir, ANulByteAnywhereNeverEndsTheListing) {
    // The same three-entry index with a NUL put in at one place after
    // another: every entry after it is still listed with its date.
    const QByteArray page =
        "<html><!-- index --><body><pre><a href=\"?C=N\">Name</a> <a href=\"/qk/\">Parent</a>  -\n"
        "<img src=\"/icons/unknown.gif\" alt=\"[ ]\"> <a href=\"a.qkd\">a.qkd</a>  27-Jul-2004 09:30  1.5K\n"
        "<img src=\"/icons/unknown.gif\" alt=\"[ ]\"> <a href=\"b.qkd\">b.qkd</a>  28-Jul-2004 10:05  12M\n"
        "<img src=\"/icons/unknown.gif\" alt=\"[ ]\"> <a href=\"c.qkd\">c.qkd</a>  29-Jul-2004 11:00  7\n"
        "<hr></pre></body></html>\n";
    const std::vector<Expected> all = {
        {"a.qkd", TListItem::File, At(2004, 7, 27, 9, 30), 1500},
        {"b.qkd", TListItem::File, At(2004, 7, 28, 10, 5), 12000000},
        {"c.qkd", TListItem::File, At(2004, 7, 29, 11, 0), 7},
    };
    for (const char* before : {"<html>", "index", "Parent</a>  -", ">a.qkd", "1.5K", "<img", "alt=\"[", "<hr>",
                               "</pre>"}) {
        SCOPED_TRACE(before);
        QByteArray damaged = page;
        const qsizetype at = damaged.indexOf(before);
        ASSERT_GE(at, 0);
        damaged.insert(at + qsizetype(std::strlen(before)), '\0');
        THTMLDir dir;
        dir.Parse(damaged);
        ExpectItems(dir, all);
    }
    // Inside a listed name the NUL makes it no plain file name: that entry
    // is left out (and logged), the next ones stay.
    TempDir folder;
    TErrorLog log(QString::fromStdString(folder.file("QKErrLog.txt")));
    SetErrorLog(&log);
    QByteArray damaged = page;
    damaged.insert(damaged.indexOf("a.qkd\">") + 1, '\0');
    THTMLDir dir;
    dir.Parse(damaged);
    SetErrorLog(nullptr);
    ExpectItems(dir, {all[1], all[2]});
    EXPECT_EQ(log.Lines().size(), 1);
}

TEST(HtmlTokens, DamagedPagesNeverBreakTheReading) {
    // The fixtures cut, spliced and sprinkled with the characters markup is
    // made of (fixed seed): every page reads to its end, and no entry is
    // made without an HREF to make it.
    const QByteArray pages[] = {Fixture("apache-fancy.html"), Fixture("iis.html"), Fixture("plain-pre.html")};
    const QByteArray marks("<>\"'=&#;/!-?\0 \nxXaA", 19);
    TempDir folder;  // the skipped names go to a log, not the console
    TErrorLog log(QString::fromStdString(folder.file("QKErrLog.txt")));
    SetErrorLog(&log);
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round) {
        QByteArray page = pages[round % 3];
        const int edits = 1 + int(random() % 12);
        for (int e = 0; e < edits && !page.isEmpty(); ++e) {
            const qsizetype at = qsizetype(random() % quint64(page.size()));
            switch (random() % 4) {
                case 0: page[at] = marks[qsizetype(random() % quint64(marks.size()))]; break;
                case 1: page.insert(at, marks[qsizetype(random() % quint64(marks.size()))]); break;
                case 2: page.remove(at, qsizetype(random() % 40)); break;
                default: page.truncate(at); break;
            }
        }
        THTMLDir dir;
        const int count = dir.Parse(page);
        const QByteArray upper = page.toUpper();
        qsizetype hrefs = 0;
        for (qsizetype at = upper.indexOf("HREF"); at >= 0; at = upper.indexOf("HREF", at + 1)) ++hrefs;
        EXPECT_LE(count, hrefs) << round;
    }
    SetErrorLog(nullptr);
}

TEST(ListingStamp, DatesTimesAndSizes) {
    struct Case { const char* text; bool found; TDateTime at; qint64 size; };
    const Case cases[] = {
        {"27-JUL-04 09:30 1.5K", true, At(2004, 7, 27, 9, 30), 1500},
        {"  \n 27/07/2004 09:30  1500", true, At(2004, 7, 27, 9, 30), 1500},
        {"01-JANUARY-99 23:59 12M", true, At(1999, 1, 1, 23, 59), 12000000},
        {"05-MAY-1990 00:00 2.25K", true, At(1990, 5, 5, 0, 0), 2250},
        {"05-DEC-90 00:00 12", true, At(2090, 12, 5, 0, 0), 12},
        {"05-DEC-90 00:00 1.25", true, At(2090, 12, 5, 0, 0), 125},
        {"05-DEC-90 00:00 -7", true, At(2090, 12, 5, 0, 0), -7},
        {"05-DEC-90 00:00 -", true, At(2090, 12, 5, 0, 0), 0},
        {"05-DEC-90 00:00 <DIR>", true, At(2090, 12, 5, 0, 0), 0},
        {"07/27/2004 09:30 1500", false, 0, 0},   // month 27
        {"30-FEB-2004 09:30 1", false, 0, 0},
        {"27-JUX-2004 09:30 1", false, 0, 0},
        {"27-JUL-2004 25:30 1", false, 0, 0},
        {"27-JUL-2004", false, 0, 0},
        {"27-JUL-200409:30", false, 0, 0},
        {"2004-07-27 09:30 1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ListingStamp stamp = ReadListingStamp(QByteArrayView(c.text));
        EXPECT_EQ(stamp.found, c.found);
        if (!c.found) continue;
        EXPECT_DOUBLE_EQ(stamp.dateTime, c.at);
        EXPECT_EQ(stamp.size, c.size);
    }
}

TEST(HtmlDir, ApacheFancyIndex) {
    // Sorting links and the parent link are skipped; the text after a link
    // on its line dates it; names that are not plain are left out.
    TempDir folder;
    TErrorLog log(QString::fromStdString(folder.file("QKErrLog.txt")));
    SetErrorLog(&log);
    THTMLDir dir;
    EXPECT_EQ(dir.Parse(Fixture("apache-fancy.html")), 5);
    SetErrorLog(nullptr);
    ExpectItems(dir, {
        {"7at6-2004-07-27-0930.94w", TListItem::File, At(2004, 7, 27, 9, 30), 1500},
        {"7at6-2004-07-28-0930.94w", TListItem::File, At(2004, 7, 28, 10, 5), 12000000},
        {"old", TListItem::Directory, At(1999, 1, 1, 0, 0), 0},
        {"notes%20and%20more.txt", TListItem::File, At(2005, 2, 3, 17, 45), 2250},
        {"wt~t&x.v~6", TListItem::File, 0, 0},  // 30 February: no date
    });
    EXPECT_EQ(dir.ScriptAddresses(), QStringList{QStringLiteral("/cgi-bin/count.cgi?page=wt~t")});
    ASSERT_EQ(log.Lines().size(), 2);
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("..\\..\\evil"))) << log.Lines()[0].toStdString();
    EXPECT_TRUE(log.Lines()[1].contains(QStringLiteral("\"..\""))) << log.Lines()[1].toStdString();
}

TEST(HtmlDir, PlainPreIndex) {
    THTMLDir dir;
    EXPECT_EQ(dir.Parse(Fixture("plain-pre.html")), 3);
    ExpectItems(dir, {
        {"first.txt", TListItem::File, At(2004, 7, 27, 9, 30), 1500},
        {"second.txt", TListItem::File, At(2004, 8, 5, 23, 59), 12},
        {"sub", TListItem::Directory, At(2004, 8, 6, 0, 1), 0},
    });
}

TEST(HtmlDir, IisIndexWithBreakLines) {
    // The date comes before the link; lines end at <br>; month-first dates
    // do not read.
    THTMLDir dir;
    EXPECT_EQ(dir.Parse(Fixture("iis.html")), 4);
    ExpectItems(dir, {
        {"first.txt", TListItem::File, At(2004, 7, 27, 9, 30), 1500},
        {"second.txt", TListItem::File, At(2004, 7, 27, 9, 31), 125},
        {"third.txt", TListItem::File, 0, 0},
        {"sub", TListItem::Directory, At(2004, 8, 6, 0, 1), 0},
    });
}

TEST(HtmlDir, LinksBeforeTheFirstAbsoluteLinkAreSkipped) {
    THTMLDir dir;
    EXPECT_EQ(dir.Parse("<a href=\"?C=N;O=D\">n</a><a href=\"/parent/\">p</a><a href=\"file.txt\">f</a>"), 1);
    EXPECT_EQ(dir[0].name, u"file.txt");
    EXPECT_EQ(dir.Parse("<a href=\"a.txt\">a</a><a href=\"b.txt\">b</a>"), 0);
}

TEST(HtmlDir, DateOnAnotherLineIsNotTaken) {
    THTMLDir dir;
    ASSERT_EQ(dir.Parse("<pre><a href=\"/up/\">up</a>\n<a href=\"x\">x</a>\n27-JUL-04 09:30 5\n"
                        "<a href=\"y\">y</a>  28-JUL-04 10:00 6<br><a href=\"z\">z</a></pre>"),
              3);
    EXPECT_DOUBLE_EQ(dir[0].modified, Date());
    EXPECT_EQ(dir[0].size, 0);
    EXPECT_DOUBLE_EQ(dir[1].modified, At(2004, 7, 28, 10, 0));
    EXPECT_EQ(dir[1].size, 6);
    EXPECT_DOUBLE_EQ(dir[2].modified, Date());
}
