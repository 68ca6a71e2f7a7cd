// Airspace properties: the names the expressions use, 1 for a property not
// stored, every property written on OK, and a value that is not a number
// refused.
#include <gtest/gtest.h>

#include "commands/properties.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// The two report columns read the ~HEAD and ~AREA properties. Any more text goes after them, so a
// test can add a [House 1] section with stored values.
TAirspace& OpenWithAreaAndHead(SiteFixture& f, const std::string& more = "") {
    f.WriteSiteIni("ReportCols=Density,Heads\n", {"House 1 (H1)"},
                   "[Report Columns]\nDensity=@DIV(~HEAD,~AREA)[1]\nHeads=@MULT(~HEAD,@AVE(#T))[0]\n" + more);
    f.WriteCsv({"H1T"}, Day(2024, 1, 1), 96, [](size_t, int) { return std::string("1"); });
    f.Open();
    return f.Airspace();
}

}  // namespace

TEST(Properties, ANewSiteShowsOneForEachAndOkWritesThemAll) {
    SiteFixture f;
    TAirspace& a = OpenWithAreaAndHead(f);
    TPropertyValues values(a);
    EXPECT_EQ(values.Names(), (QStringList{"HEAD", "AREA"}));
    EXPECT_EQ(values.Values(), (QStringList{"1", "1"}));
    // The 1 shown for AREA comes from the default, not from the site file, until Write is called.
    EXPECT_FALSE(f.site->SiteIni->ValueExists(QStringLiteral("House 1"), QStringLiteral("AREA")));
    values.Write();
    // The check uses a fresh reader of site.ini, so it sees what was written to disk and not a
    // value kept in memory.
    TIniFile ini(Q(f.Folder() + "site.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("House 1"), QStringLiteral("AREA"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("House 1"), QStringLiteral("HEAD"), QString()), QStringLiteral("1"));
}

TEST(Properties, AValueThatIsNotANumberIsRefusedAndKeepsTheOldOne) {
    SiteFixture f;
    TAirspace& a = OpenWithAreaAndHead(f, "[House 1]\nAREA=1200\n");
    TPropertyValues values(a);
    // The name is looked up without regard to case: "area" finds AREA at position 1.
    const int area = values.IndexOf(QStringLiteral("area"));
    ASSERT_EQ(area, 1);
    EXPECT_EQ(values.Values()[area], QStringLiteral("1200"));
    // With ISO formats, a comma decimal, empty text, a word and a second point are all refused.
    // After each attempt the stored 1200 still shows.
    for (const char* text : {"12,5", "", "twelve", "12.5.1"}) {
        EXPECT_FALSE(values.SetValue(area, QString::fromLatin1(text), IsoFormats())) << text;
        EXPECT_EQ(values.Values()[area], QStringLiteral("1200"));
    }
    // There are only two properties, so position 5 is refused.
    EXPECT_FALSE(values.SetValue(5, QStringLiteral("3"), IsoFormats()));
    EXPECT_TRUE(values.SetValue(area, QStringLiteral("12.5"), IsoFormats()));
    // With "," as the decimal separator the same text is a number.
    TFormatSettings comma = IsoFormats();
    comma.DecimalSeparator = u',';
    EXPECT_TRUE(values.SetValue(values.IndexOf(QStringLiteral("HEAD")), QStringLiteral("12,5"), comma));
    values.Write();
    // AREA is written as it was typed under ISO formats, "12.5".
    EXPECT_EQ(f.site->SiteIni->ReadString(QStringLiteral("House 1"), QStringLiteral("AREA"), QString()),
              QStringLiteral("12.5"));
}
