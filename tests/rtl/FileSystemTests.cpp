/*
 * Exercises the file-system wrappers, which take Windows-style names on every system.
 * ExpandFileName folds . and .., ForceDirectories builds nested folders, file times are set and
 * read as local time, and the read-only attribute round-trips. Each test that touches the disk
 * works inside its own TTempDir, so its files vanish when the test ends.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "rtl/FileSystem.h"
#include "tests/rtl/DateTimeOutput.h"
#include "tests/rtl/TempDir.h"

namespace {

TEST(FileSystem, ExpandFileNameResolvesDotsAndSeparators) {
  struct Case { const char16_t* In; const char16_t* Out; };
#ifdef _WIN32
  const Case Cases[] = {
      {u"C:\\out\\a.txt", u"C:\\out\\a.txt"},
      {u"C:\\out\\..\\x", u"C:\\x"},
      {u"C:/out/./a/../b", u"C:\\out\\b"},
      {u"C:\\out\\", u"C:\\out\\"},
      {u"C:\\..\\..\\x", u"C:\\x"},
  };
#else
  // Without drive letters the rules stay the same. Forward slashes come out as backslashes, and
  // ".." above the root stays at the root: "\..\..\x" gives "\x".
  const Case Cases[] = {
      {u"\\out\\a.txt", u"\\out\\a.txt"},
      {u"\\out\\..\\x", u"\\x"},
      {u"/out/./a/../b", u"\\out\\b"},
      {u"\\out\\", u"\\out\\"},
      {u"\\..\\..\\x", u"\\x"},
  };
#endif
  for (const auto& c : Cases) EXPECT_EQ(ExpandFileName(c.In), c.Out) << StrToUtf8(c.In);
  // Relative names resolve against the current folder.
  EXPECT_EQ(ExpandFileName(u"sub\\..\\f.txt"), GetCurrentDir() + u"\\f.txt");
}

TEST(FileSystem, ForceDirectoriesCreatesTheWholeChain) {
  TTempDir dir;
  // The temp folder path plus three backslash-separated levels, none of which exists yet.
  const String deep = dir / "a\\b\\c";
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep + u"\\")); // existing, with a final separator
  EXPECT_FALSE(FileExists(deep));              // a folder is not a file

  std::ofstream(dir.path() / "a" / "file") << "x";
  EXPECT_TRUE(FileExists(dir / "a\\file"));
  // ForceDirectories fails when a file occupies one part of the path, and also for an empty name.
  EXPECT_FALSE(ForceDirectories(dir / "a\\file\\below")); // a file stands in the way
  EXPECT_FALSE(ForceDirectories(u""));
}

TEST(FileSystem, TimesAreSetAsLocalTime) {
  TTempDir dir;
  std::ofstream(dir.path() / "t.txt") << "x";
  const TDateTime When{2009, 7, 14, 13, 45, 58, 0};
  SetFileTimesLocal(dir / "t.txt", When);
  const TFileTimes t = GetFileTimesLocal(dir / "t.txt");
  ASSERT_TRUE(t.Valid);
  // Setting one time sets both the last-write and the creation stamp, and both read back as the
  // same local time.
  EXPECT_EQ(t.LastWriteLocal, When);
  EXPECT_EQ(t.CreationLocal, When);
  // A missing file makes the setter return without raising, and the getter marks its result as not
  // Valid.
  SetFileTimesLocal(dir / "missing.txt", When); // raises nothing
  EXPECT_FALSE(GetFileTimesLocal(dir / "missing.txt").Valid);
}

TEST(FileSystem, ReadOnlyAttributeRoundTrips) {
  TTempDir dir;
  std::ofstream(dir.path() / "r.txt") << "x";
  EXPECT_TRUE(SetFileAttributesWord(dir / "r.txt", faReadOnly | faArchive));
  EXPECT_TRUE(GetFileAttributesWord(dir / "r.txt") & faReadOnly);
  EXPECT_TRUE(SetFileAttributesWord(dir / "r.txt", faArchive));
  EXPECT_FALSE(GetFileAttributesWord(dir / "r.txt") & faReadOnly);
  // A missing file yields 0xFFFFFFFF instead of an attribute word.
  EXPECT_EQ(GetFileAttributesWord(dir / "none.txt"), 0xFFFFFFFFu);
}

} // namespace

#ifdef _WIN32
TEST(FileSystem, ForceDirectoriesTakesLongPathPrefix) {
  TTempDir dir;
  // The long-path prefix must precede an absolute name, so the temp path is expanded first.
  const String deep = u"\\\\?\\" + ExpandFileName(dir / "x\\y");
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(dir / "x\\y"));
}
#endif
