// Finding the program that opens ".htm" files through a desktop configuration
// of the test's own, and starting it.
#include "AppVersion.h"
#include "TemporaryDesktop.h"
#include "platform/DesktopAssociations.h"
#include "platform/ProgramStart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

namespace {

// The text in more follows the Exec line within the same group, so it must be whole lines with
// their own line feeds: Entry("web", "Hidden=true\n") ends in "Exec=web\nHidden=true\n". The
// @ROOT@ marker passes through unchanged here and is only replaced when WriteFile writes the
// entry.
std::string Entry(const std::string& exec, const std::string& more = "") {
    return "[Desktop Entry]\nType=Application\nName=Web\nExec=" + exec + "\n" + more;
}

// Takes one id or several separated by semicolons, in order of preference. The group header comes
// with it, so the result can stand alone as a mimeapps.list or follow another group, as in the
// DefaultBeatsAssociations row.
std::string Defaults(const std::string& ids) {
    return "[Default Applications]\ntext/html=" + ids + "\n";
}

} // namespace

// One configuration and the answer it must give. The first folder of each path decides which level
// it belongs to, through the variables TTemporaryDesktop sets: config and data are the user's
// folders, etc-xdg and share the system's.
struct TAssociationCase {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Files; // relative path, contents
    const char* CurrentDesktop;
    const char* FileName;
    const char* Expected; // below the root; empty for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TAssociationCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const TAssociationCase& row, std::ostream* out) {
    *out << row.What;
}

class AssociationTest : public testing::TestWithParam<TAssociationCase> {};

TEST_P(AssociationTest, FindsTheProgram) {
    const TAssociationCase& row = GetParam();
    TTemporaryDesktop desktop;
    // An empty value unsets the variable, so the desktop the tests happen to run under cannot
    // choose a list of its own.
    desktop.SetEnvironment("XDG_CURRENT_DESKTOP", row.CurrentDesktop);
    // All three programs exist in every row, so a row that expects no program has to get that
    // answer from its configuration and not from an empty bin folder. The blank in "my bin/web" is
    // there for the quoted Exec line.
    for (const char* program : {"bin/web", "bin/other", "my bin/web"})
        desktop.WriteBrowser(program, "out");
    for (const auto& [path, contents] : row.Files)
        desktop.WriteFile(path, contents);

    // An empty Expected has to stay an empty string: joined to the root it would give the root
    // with a trailing slash, which is not the answer for no program.
    const std::string expected =
        *row.Expected ? (desktop.Root() / row.Expected).string() : std::string();
    // No file of this name is created, so the type has to come from the name alone, through the
    // pattern in the MIME database.
    EXPECT_EQ(FindAssociatedProgram((desktop.Root() / row.FileName).string()), expected);
}

// The function at the end turns What into the last part of the test name, so each What must be
// unique and made of letters, digits or underscores. Most rows differ from UserDefault in one
// respect. In DesktopListFirst, for example, XFCE:GNOME makes xfce-mimeapps.list count before
// mimeapps.list, so web wins over other; in HiddenEntryIsNotInstalled the hidden entry in data
// also masks the one of the same id in share, which leaves other.
INSTANTIATE_TEST_SUITE_P(
    Configurations, AssociationTest,
    testing::Values(
        TAssociationCase{"UserDefault",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"data/applications/web.desktop", Entry("@ROOT@/bin/web %u")}},
                         "",
                         "htmpl.htm",
                         "bin/web"},
        TAssociationCase{"CaseOfTheNameIgnored",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"data/applications/web.desktop", Entry("@ROOT@/bin/web %u")}},
                         "",
                         "PAGE.HTM",
                         "bin/web"},
        TAssociationCase{"OtherTypeHasNone",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"data/applications/web.desktop", Entry("@ROOT@/bin/web %u")}},
                         "",
                         "page.txt",
                         ""},
        TAssociationCase{"DesktopListFirst",
                         {{"config/xfce-mimeapps.list", Defaults("web.desktop")},
                          {"config/mimeapps.list", Defaults("other.desktop")},
                          {"share/applications/web.desktop", Entry("@ROOT@/bin/web")},
                          {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
                         "XFCE:GNOME",
                         "htmpl.htm",
                         "bin/web"},
        TAssociationCase{"UserConfigOverSystemConfig",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"etc-xdg/mimeapps.list", Defaults("other.desktop")},
                          {"share/applications/web.desktop", Entry("@ROOT@/bin/web")},
                          {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
                         "",
                         "htmpl.htm",
                         "bin/web"},
        TAssociationCase{"SystemDefault",
                         {{"share/applications/mimeapps.list", Defaults("other.desktop")},
                          {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
                         "",
                         "htmpl.htm",
                         "bin/other"},
        TAssociationCase{"FirstInstalledDefault",
                         {{"config/mimeapps.list", Defaults("gone.desktop;other.desktop;")},
                          {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
                         "",
                         "htmpl.htm",
                         "bin/other"},
        TAssociationCase{
            "HiddenEntryIsNotInstalled",
            {{"config/mimeapps.list", Defaults("web.desktop;other.desktop")},
             {"data/applications/web.desktop", Entry("@ROOT@/bin/web", "Hidden=true\n")},
             {"share/applications/web.desktop", Entry("@ROOT@/bin/web")},
             {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
            "",
            "htmpl.htm",
            "bin/other"},
        TAssociationCase{"MissingTryExec",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"share/applications/web.desktop",
                           Entry("@ROOT@/bin/web", "TryExec=@ROOT@/bin/absent\n")}},
                         "",
                         "htmpl.htm",
                         ""},
        TAssociationCase{"ProgramFromPath",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"share/applications/web.desktop", Entry("web --new-window %U")}},
                         "",
                         "htmpl.htm",
                         "bin/web"},
        TAssociationCase{"QuotedProgram",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"share/applications/web.desktop", Entry("\"@ROOT@/my bin/web\" %u")}},
                         "",
                         "htmpl.htm",
                         "my bin/web"},
        TAssociationCase{"RelativeProgramPath",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"share/applications/web.desktop", Entry("bin/web %u")}},
                         "",
                         "htmpl.htm",
                         ""},
        TAssociationCase{"MissingProgram",
                         {{"config/mimeapps.list", Defaults("web.desktop")},
                          {"share/applications/web.desktop", Entry("@ROOT@/bin/absent %u")}},
                         "",
                         "htmpl.htm",
                         ""},
        TAssociationCase{"EntryInSubFolder",
                         {{"config/mimeapps.list", Defaults("vendor-web.desktop")},
                          {"share/applications/vendor/web.desktop", Entry("@ROOT@/bin/web")}},
                         "",
                         "htmpl.htm",
                         "bin/web"},
        TAssociationCase{"AddedAssociation",
                         {{"config/mimeapps.list", "[Added Associations]\ntext/html=web.desktop\n"},
                          {"share/applications/web.desktop", Entry("@ROOT@/bin/web")}},
                         "",
                         "htmpl.htm",
                         "bin/web"},
        TAssociationCase{
            "MimeInfoCache",
            {{"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=web.desktop;\n"},
             {"share/applications/web.desktop", Entry("@ROOT@/bin/web")}},
            "",
            "htmpl.htm",
            "bin/web"},
        TAssociationCase{
            "RemovedAssociation",
            {{"config/mimeapps.list", "[Removed Associations]\ntext/html=web.desktop\n"},
             {"share/applications/mimeinfo.cache",
              "[MIME Cache]\ntext/html=web.desktop;other.desktop\n"},
             {"share/applications/web.desktop", Entry("@ROOT@/bin/web")},
             {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
            "",
            "htmpl.htm",
            "bin/other"},
        TAssociationCase{"DefaultBeatsAssociations",
                         {{"config/mimeapps.list", "[Added Associations]\ntext/html=web.desktop\n" +
                                                       Defaults("other.desktop")},
                          {"share/applications/web.desktop", Entry("@ROOT@/bin/web")},
                          {"share/applications/other.desktop", Entry("@ROOT@/bin/other")}},
                         "",
                         "htmpl.htm",
                         "bin/other"},
        TAssociationCase{"NothingRegistered", {}, "", "htmpl.htm", ""}),
    [](const testing::TestParamInfo<TAssociationCase>& info) { return info.param.What; });

// GoogleTest builds a new fixture for each test, so every test starts with an empty temporary
// folder and the environment is put back before the next one.
class FindBrowserTest : public testing::Test {
protected:
    // The same configuration as the UserDefault row above, so the program FindBrowser must return
    // is known to be bin/web.
    void SetUp() override {
        FDesktop.WriteBrowser("bin/web", "out");
        FDesktop.WriteFile("config/mimeapps.list", Defaults("web.desktop"));
        FDesktop.WriteFile("data/applications/web.desktop", Entry("@ROOT@/bin/web %u"));
    }
    // The names in the temporary folder.
    std::vector<std::string> TempFolderNames() const {
        // The order of a directory listing is unspecified. The tests compare it with no name or a
        // single one; a comparison with more names would need sorting first.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FDesktop.TempFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    TTemporaryDesktop FDesktop;
};

// TMPDIR points into the fixture's own folder, so anything the search puts there and does not
// remove shows up in the listing.
TEST_F(FindBrowserTest, FindsTheBrowserAndLeavesNothingBehind) {
    EXPECT_EQ(FindBrowser(), (FDesktop.Root() / "bin/web").string());
    EXPECT_TRUE(TempFolderNames().empty());
}

TEST_F(FindBrowserTest, NeverFollowsALinkPlantedUnderTheName) {
    // Another user's links, to a file of ours and to a name that does not exist.
    const std::filesystem::path planted = FDesktop.TempFolder() / "htmpl.htm";
    // The two targets catch different mistakes: writing through the link would change the contents
    // of the existing victim, while creating through the dangling link would make a new file
    // appear in the root.
    for (const char* target : {"victim", "created-through-link"}) {
        SCOPED_TRACE(target);
        FDesktop.WriteFile("victim", "keep me");
        // Removes the link itself and not its target. In the first round there is nothing to
        // remove, which is no error; in the second the old link has to go, because create_symlink
        // fails on a name that exists.
        std::filesystem::remove(planted);
        std::filesystem::create_symlink(FDesktop.Root() / target, planted);

        EXPECT_EQ(FindBrowser(), (FDesktop.Root() / "bin/web").string());
        std::ifstream victim(FDesktop.Root() / "victim");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep me");
        EXPECT_FALSE(std::filesystem::exists(FDesktop.Root() / "created-through-link"));
        // Checks the link itself without following it, so it also holds for the dangling one. With
        // the listing below it shows that the link was neither replaced nor removed and that
        // nothing was left beside it.
        EXPECT_TRUE(std::filesystem::is_symlink(planted));
        EXPECT_EQ(TempFolderNames(), std::vector<std::string>{"htmpl.htm"});
    }
}

// The association from SetUp is still in place, so the empty answer comes from the missing folder
// alone. The second change of TMPDIR does not disturb the clean-up, since the value from before
// the first is the one kept.
TEST_F(FindBrowserTest, NothingWithoutATemporaryFolder) {
    FDesktop.SetEnvironment("TMPDIR", (FDesktop.Root() / "no-such-folder").string());
    EXPECT_EQ(FindBrowser(), "");
}

TEST(StartDetachedProgramTest, HandsOverTheArgumentsUnchangedWithoutAShell) {
    TTemporaryDesktop desktop;
    desktop.WriteBrowser("bin/web", "out");
    // This file can only come into being if something expands the command substitution inside the
    // address.
    const std::string pwned = (desktop.Root() / "pwned").string();
    // Holds characters a shell would act on: & and ; end a command, $( ) and backticks run one, *
    // matches file names, and blanks split words. Passed on as a plain argument, all of it must
    // arrive as one string.
    const std::string address = "https://tobrenn.example/?a=1&b=$(touch " + pwned + ");x `id` *";
    StartDetachedProgram((desktop.Root() / "bin/web").string(), {address, "two words"});
    // The program runs on its own after the call returns, so its output has to be waited for. The
    // script renames that output into place as its last step, so a visible file is a complete one.
    const std::optional<std::vector<std::string>> lines = WaitForLines(desktop.Root() / "out");
    ASSERT_TRUE(lines);
    // The script prints one line for each argument, so exactly two lines also prove that neither
    // argument was split at its blanks.
    EXPECT_EQ(*lines, (std::vector<std::string>{address, "two words"}));
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

// There is nothing to compare: the test passes when both calls return, since an exception that
// escaped would fail it. The first path is well formed but names no file, the second is empty.
TEST(StartDetachedProgramTest, AMissingProgramDoesNothing) {
    TTemporaryDesktop desktop;
    StartDetachedProgram((desktop.Root() / "bin/absent").string(), {"x"});
    StartDetachedProgram("", {"x"});
}
