/*
 * Tests IsValidJobPath against a fixed set of folders, checking which paths it accepts and which
 * folder spelling it asks the callback about.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/JobPath.h"

namespace {

// The folders that exist in these cases, as the job would ask for them.
const std::set<String> Folders = {u"C:\\",        u"C:\\Data\\", u"out\\",    u"\\\\?\\C:\\Data\\",
                                  u"C:",          u"\\",         u"\\\\srv\\share\\"};

// Exact match only, so a case passes only when the folder is asked in the same spelling, trailing
// separator included.
bool FolderExists(const String& Folder) { return Folders.count(Folder) != 0; }

struct TPathCase {
  const char* Name;
  String Path;
  bool Valid;
};

class JobPathTest : public testing::TestWithParam<TPathCase> {};

TEST_P(JobPathTest, Validates)
{
  EXPECT_EQ(IsValidJobPath(GetParam().Path, FolderExists), GetParam().Valid)
      << StrToUtf8(GetParam().Path);
}

String InData(std::size_t Length)
{
  String P = u"C:\\Data\\";
  // The prefix "C:\Data\" is eight units, so InData(259) adds 251 letters to reach exactly 259.
  return P + String(Length - P.size(), u'a');
}

// The cases fix the rules: paths must be under 260 units unless they carry the "\\?\" prefix;
// empty, blank or prefix-only paths fail; < > " | ? * and codes below 32 fail; a colon is allowed
// only as the second unit after a letter, also behind the prefix; spaces inside are allowed; the
// folder must exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobPathTest,
    testing::Values(
        TPathCase{"Absolute", u"C:\\Data\\x.txt", true},
        TPathCase{"Relative", u"out\\x.txt", true},
        TPathCase{"BareNameInCurrentFolder", u"x.txt", true},
        TPathCase{"DriveRelative", u"C:x.txt", true},
        TPathCase{"RootOfCurrentDrive", u"\\x.txt", true},
        TPathCase{"Unc", u"\\\\srv\\share\\x.txt", true},
        TPathCase{"FolderMissing", u"C:\\Nowhere\\x.txt", false},
        TPathCase{"RelativeFolderMissing", u"gone\\x.txt", false},
        TPathCase{"Length259", InData(259), true},
        TPathCase{"Length260", InData(260), false},
        TPathCase{"LongWithPrefix", u"\\\\?\\" + InData(400), true},
        TPathCase{"PrefixFolderMissing", u"\\\\?\\C:\\Nowhere\\x.txt", false},
        TPathCase{"Empty", u"", false},
        TPathCase{"Blank", u"   ", false},
        TPathCase{"PrefixOnly", u"\\\\?\\", false},
        TPathCase{"LessThan", u"C:\\Data\\a<b", false},
        TPathCase{"GreaterThan", u"C:\\Data\\a>b", false},
        TPathCase{"DoubleQuote", u"C:\\Data\\a\"b", false},
        TPathCase{"Pipe", u"C:\\Data\\a|b", false},
        TPathCase{"QuestionMark", u"C:\\Data\\a?b", false},
        TPathCase{"Asterisk", u"C:\\Data\\*.txt", false},
        TPathCase{"Tab", u"C:\\Data\\a\tb", false},
        TPathCase{"Code31", u"C:\\Data\\a\u001Fb", false},
        TPathCase{"ColonInName", u"C:\\Data\\a:b", false},
        TPathCase{"ColonFirst", u":x.txt", false},
        TPathCase{"ColonAfterDigit", u"1:\\x.txt", false},
        TPathCase{"ColonAfterPrefixDrive", u"\\\\?\\C:\\Data\\x.txt", true},
        TPathCase{"ColonLaterAfterPrefix", u"\\\\?\\C:\\Data\\a:b", false},
        TPathCase{"QuestionMarkAfterPrefix", u"\\\\?\\C:\\Data\\a?b", false},
        TPathCase{"SpacesInside", u"C:\\Data\\a b .txt", true}),
    [](const testing::TestParamInfo<TPathCase>& Info) { return std::string(Info.param.Name); });

TEST(JobPath, AsksForTheFolderUpToTheLastDelimiter)
{
  std::vector<String> Asked;
  // Every folder asked for is recorded, and the callback answers yes each time.
  IsValidJobPath(u"C:\\a\\b\\x.txt", [&](const String& F) { Asked.push_back(F); return true; });
  IsValidJobPath(u"C:x.txt", [&](const String& F) { Asked.push_back(F); return true; });
  IsValidJobPath(u"x.txt", [&](const String& F) { Asked.push_back(F); return true; });
  // The folder runs up to and including the last backslash or ':', and a bare name asks nothing.
  EXPECT_EQ(Asked, (std::vector<String>{u"C:\\a\\b\\", u"C:"}));
}

} // namespace
