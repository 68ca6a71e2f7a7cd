// Restore Defaults: nothing without a Yes or without a qkuser.ini; with
// both, the file is gone and the site reads the defaults.
#include <gtest/gtest.h>

#include "commands/restoredefaults.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

void WriteSite(SiteFixture& f) {
    f.WriteSiteIni("", {"House 1 (H1)"});
    f.WriteCsv({"H1T"}, Day(2024, 1, 1), 96, [](size_t, int) { return std::string("1"); });
}

const QString kQuestion = QStringLiteral("Restore default user settings for the current site?");

}  // namespace

TEST(RestoreDefaults, WithoutQkuserIniNothingHappensAfterTheQuestion) {
    SiteFixture f;
    WriteSite(f);
    TSite& site = f.Open();
    f.screen.answers = {TScreen::Answer::Yes};
    EXPECT_FALSE(RestoreDefaults(site));
    EXPECT_EQ(f.screen.questions, QStringList{kQuestion});
    EXPECT_FALSE(Exists(f.Folder() + "qkuser.ini"));
}

TEST(RestoreDefaults, OnYesTheUserSettingsAreGoneAndOnNoTheyStay) {
    SiteFixture f;
    WriteSite(f);
    f.dir.Write("farm/qkuser.ini", "[House 1]\nGridCols=120,64,64\n");
    TSite& site = f.Open();
    const QString section = QStringLiteral("House 1"), key = QStringLiteral("GridCols");
    ASSERT_EQ(site.UserIni->ReadString(section, key, QString()), QStringLiteral("120,64,64"));

    for (TScreen::Answer refused : {TScreen::Answer::No, TScreen::Answer::Cancel}) {
        f.screen.answers = {refused};
        EXPECT_FALSE(RestoreDefaults(site));
        EXPECT_TRUE(Exists(f.Folder() + "qkuser.ini"));
    }
    f.screen.answers = {TScreen::Answer::Yes};
    EXPECT_TRUE(RestoreDefaults(site));
    EXPECT_FALSE(Exists(f.Folder() + "qkuser.ini"));
    EXPECT_EQ(site.UserIni->ReadString(section, key, QStringLiteral("none")), QStringLiteral("none"));
    // The new file takes the settings made from now on.
    site.UserIni->WriteString(section, key, QStringLiteral("80"));
    EXPECT_EQ(TIniFile(Q(f.Folder() + "qkuser.ini")).ReadString(section, key, QString()), QStringLiteral("80"));
}

TEST(RestoreDefaults, AUsersLinkStaysAndItsFileIsEmptied) {
    // qkuser.ini kept as a link into a dotfiles folder: the settings go, the
    // link stays, and the settings made afterwards land in the same file.
    SiteFixture f;
    WriteSite(f);
    f.dir.Write("dotfiles/qkuser.ini", "[House 1]\nGridCols=120,64,64\n");
    std::filesystem::create_symlink(f.dir.path() + "dotfiles/qkuser.ini", f.Folder() + "qkuser.ini");
    TSite& site = f.Open();
    f.screen.answers = {TScreen::Answer::Yes};
    EXPECT_TRUE(RestoreDefaults(site));
    EXPECT_TRUE(std::filesystem::is_symlink(f.Folder() + "qkuser.ini"));
    EXPECT_EQ(ReadBytes(f.dir.path() + "dotfiles/qkuser.ini"), "");
    site.UserIni->WriteString(QStringLiteral("House 1"), QStringLiteral("GridCols"), QStringLiteral("80"));
    EXPECT_EQ(ReadBytes(f.dir.path() + "dotfiles/qkuser.ini"), "[House 1]\nGridCols=80\n");
}
