/*
 * Tests the TVDs source tree: a root with child sources that register named series, a registry
 * keyed by name and group, span queries, row expansion into caller-owned value and flag arrays,
 * the NewSource factory and the global version and option settings. FakeSource acts as a child
 * that reports fixed series and writes one value per row, so the root's merging can be checked
 * without files. Expansion needs RootInitExpansion with arrays before RootNextRow.
 */
#include "Tvds.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "tempdir.h"

using namespace rillog;

namespace {

// A source kind made for the tests: fixed series and a value per row.
class FakeSource : public TVDs {
public:
    FakeSource(TVDs* parent, std::vector<std::string> names, double value)
        : TVDs(parent), names_(std::move(names)), value_(value) {
        // count_ is the base's series count, set from the names given.
        count_ = static_cast<int32_t>(names_.size());
    }
    int32_t SourceType() const override { return kKindCsv; }
    std::string SeriesName(int32_t i) const override { return names_[i]; }
    TLDI SeriesLDI(int32_t i) const override { return TLDI::Make(kLdtSensor, static_cast<uint16_t>(0x100 + i)); }
    // Fills only entries still marked kFlagNone, so a value written by an earlier child in the
    // same row stays, then lets the base advance the row.
    void NextRow() override {
        for (size_t i = 0; i < seriesMap_.size(); ++i) {
            int k = seriesMap_[i];
            if (exp_->ok[k] == kFlagNone) {
                exp_->val[k] = value_;
                exp_->ok[k] = kFlagValue;
            }
        }
        TVDs::NextRow();
    }
    void Span(TDateTime s, TDateTime e) { SetSpan(s, e); }

private:
    std::vector<std::string> names_;
    double value_;
};

// Sets the group before RegisterSeries, which keys the registry entry by name and group.
FakeSource* Attach(TVDs& root, std::vector<std::string> names, double value, int16_t group = 0) {
    auto* src = new FakeSource(&root, std::move(names), value);
    src->SetGroup(group);
    root.AddSource(src);
    src->RegisterSeries();
    return src;
}

}  // namespace

TEST(Tvds, SameNameAndGroupShareOneRegistryEntry) {
    TVDs root(nullptr);
    Attach(root, {"T1", "RH"}, 1);
    Attach(root, {"T1"}, 2);
    // T1 from both sources shares one entry, giving two; NumSources counts the root as well.
    EXPECT_EQ(root.RootWidth(), 2);
    EXPECT_EQ(root.NumSources(), 3);
}

TEST(Tvds, DifferentGroupsGiveSeparateEntriesAndFindSeriesTakesTheFirst) {
    TVDs root(nullptr);
    Attach(root, {"T1"}, 1, 0);
    Attach(root, {"T1"}, 2, 1);
    ASSERT_EQ(root.RootWidth(), 2);
    // FindSeries ignores case and with group -1 returns the first entry; FindSeriesCS compares
    // exactly.
    EXPECT_EQ(root.FindSeries("t1", -1), 0);
    EXPECT_EQ(root.FindSeries("t1", 1), 1);
    EXPECT_EQ(root.FindSeriesCS("t1", -1), -1);
    EXPECT_EQ(root.FindSeriesCS("T1", 1), 1);
    EXPECT_EQ(root.FindSeries("nothing", -1), -1);
    EXPECT_EQ(root.RootSeriesGroup(1), 1);
}

TEST(Tvds, RegistryNamesAreCaseSensitive) {
    TVDs root(nullptr);
    Attach(root, {"t1"}, 1);
    Attach(root, {"T1"}, 2);
    // t1 and T1 stay separate entries.
    EXPECT_EQ(root.RootWidth(), 2);
}

TEST(Tvds, LdiPacksKindAndAddress) {
    TVDs root(nullptr);
    Attach(root, {"A", "B"}, 1);
    EXPECT_EQ(root.RootSeriesLDT(1), kLdtSensor);
    int32_t ldi = root.RootSeriesLDI(1).AsInt();
    // The low byte holds the kind's code and the top 16 bits the address 0x100 + 1 from SeriesLDI.
    EXPECT_EQ(ldi & 0xff, 0x20);
    EXPECT_EQ((ldi >> 8) & 0xff, 0);
    EXPECT_EQ((ldi >> 16) & 0xffff, 0x101);
}

TEST(Tvds, SpanOfAnEmptyTreeAndUnknownStarts) {
    TVDs root(nullptr);
    EXPECT_EQ(root.Start(-1), kNoStart);
    EXPECT_EQ(root.End(-1), kNoEnd);
    FakeSource* a = Attach(root, {"A"}, 1);
    FakeSource* b = Attach(root, {"B"}, 1);
    a->Span(-1.0, -1.0);  // unknown: ignored
    EXPECT_EQ(root.Start(-1), kNoStart);
    b->Span(40000.25, 40010.5);
    // The tree's span comes from the children whose spans are known.
    EXPECT_EQ(root.Start(-1), 40000.25);
    EXPECT_EQ(root.End(-1), 40010.5);
    EXPECT_EQ(root.Start(kKindLog), kNoStart);  // kind mask leaves the CSV-like sources out
}

TEST(Expansion, NeedsArraysOnce) {
    TVDs root(nullptr);
    Attach(root, {"A"}, 1);
    try {
        // The first init must supply both arrays; the message is checked word for word.
        root.RootInitExpansion(40000, 900, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "InitExpansion: val or ok null");
    }
    double val[1];
    uint8_t ok[1] = {0};
    root.RootInitExpansion(40000, 900, val, ok);
    root.RootInitExpansion(40001, 900, nullptr, nullptr);  // keeps the arrays given before
    root.RootNextRow();
    EXPECT_EQ(ok[0], kFlagValue);
}

TEST(Expansion, RowTimesFirstChildWinsAndUnwantedStaysUntouched) {
    TVDs root(nullptr);
    // Both sources carry T, which shares one entry; the first child writes 1.0 and the second
    // finds it already flagged.
    Attach(root, {"T", "U"}, 1.0);
    Attach(root, {"T"}, 2.0);
    double val[2] = {9, 9};
    uint8_t ok[2] = {0, kFlagUnwanted};
    const TDateTime start = 40000.5;
    root.RootInitExpansion(start, 900, val, ok);
    EXPECT_EQ(val[1], 0.0);  // zeroed by the start of the expansion
    root.RootNextRow();
    EXPECT_EQ(root.RowDateTime(), start);
    root.RootNextRow();
    // TDateTime counts days, so the 900-second step adds 900/86400 of a day.
    EXPECT_DOUBLE_EQ(root.RowDateTime(), start + 900.0 / 86400.0);
    EXPECT_EQ(root.DTToOffset(root.RowDateTime()), 900);
    EXPECT_EQ(ok[0], kFlagValue);
    EXPECT_EQ(val[0], 1.0);
    for (int i = 0; i < 10; ++i) root.RootNextRow();
    // NextRow never writes an unwanted series.
    EXPECT_EQ(ok[1], kFlagUnwanted);
    EXPECT_EQ(val[1], 0.0);
}

TEST(Expansion, OffsetConversions) {
    TVDs root(nullptr);
    double val[1];
    uint8_t ok[1] = {0};
    root.RootInitExpansion(40000.0, 60, val, ok);
    // A 1.5-second offset maps to 1 and -1.5 to -1.
    EXPECT_EQ(root.DTToOffset(40000.0 + 1.5 / 86400), 1);
    EXPECT_EQ(root.DTToOffset(40000.0 - 1.5 / 86400), -1);
    // 86400 seconds is one day.
    EXPECT_EQ(root.OffsetToDT(86400), 40001.0);
    EXPECT_EQ(root.DTToOffset(root.OffsetToDT(-12345)), -12345);
}

TEST(Factory, TypesFoldersAndRefusals) {
    TempDir dir;
    dir.Write("a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    // The folder is passed without its trailing slash, and the pattern and type in other letter
    // cases than the file's; the source still finds a.csv.
    std::unique_ptr<TVDs> csv(TVDs::NewSource(nullptr, dir.path().substr(0, dir.path().size() - 1), "*.CSV", "",
                                              "csv", 0));
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->SourceType(), kKindCsv);
    EXPECT_EQ(csv->Folder(), dir.path());  // a "/" was added
    std::unique_ptr<TVDs> same(TVDs::NewSource(nullptr, dir.path(), "*.csv", "", "CSV", 0));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->Folder(), dir.path());  // and not doubled
    // An unknown type, an empty or missing folder and a pattern with no matching file all give
    // nullptr.
    EXPECT_EQ(TVDs::NewSource(nullptr, dir.path(), "*.csv", "", "XLS", 0), nullptr);
    EXPECT_EQ(TVDs::NewSource(nullptr, "", "*.csv", "", "CSV", 0), nullptr);
    EXPECT_EQ(TVDs::NewSource(nullptr, dir.path() + "missing", "*.csv", "", "CSV", 0), nullptr);
    EXPECT_EQ(TVDs::NewSource(nullptr, dir.path(), "*.txt", "", "CSV", 0), nullptr);
}

TEST(Factory, GroupIsSetAndBackslashesAreSeparators) {
    TempDir dir;
    dir.Write("sub/a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    std::string folder = dir.path() + "sub";
    std::unique_ptr<TVDs> root(new TVDs(nullptr));
    // The backslash in the pattern acts as a folder separator, and the new child joins root with
    // group 3.
    TVDs* child = TVDs::NewSource(root.get(), dir.path(), "sub\\*.csv", "", "CSV", 3);
    ASSERT_TRUE(child);
    EXPECT_EQ(root->RootSeriesGroup(0), 3);
    EXPECT_EQ(root->NumSources(), 2);
}

TEST(Settings, VersionAndOptions) {
    EXPECT_EQ(TVDs::Version(1), 6);
    EXPECT_EQ(TVDs::Version(0), 2);
    EXPECT_EQ(TVDs::Version(9), 0);
    EXPECT_STREQ(TVDs::VersionStr(), "2.6.1.0");
    TVDs::SetOptions(0);
    // Options are added as bits, so adding 4 twice leaves 4.
    TVDs::AddOptions(4);
    TVDs::AddOptions(4);
    EXPECT_EQ(TVDs::Options(), 4);
    TVDs::AddOptions(0x101);
    // Of 0x101 only bit 0 shows, giving 4 | 1 = 5.
    EXPECT_EQ(TVDs::Options(), 5);
    TVDs::SetOptions(0);
    // Options are global, so the test clears them again.
    EXPECT_EQ(TVDs::Options(), 0);
}
