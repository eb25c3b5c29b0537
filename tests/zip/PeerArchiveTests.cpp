// Archives written by other tools (tests/fixtures/peer-zips): what the reader
// makes of each one.
#include <gtest/gtest.h>

#include <map>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "tests/rtl/DateTimeOutput.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/ProgressRecorder.h"
#include "tests/zip/TestArchive.h"
#include "zip/ZipFile.h"

namespace {

String Fixture(const char* Name) {
  String Path = StrFromUtf8(QE_SOURCE_DIR "/tests/fixtures/peer-zips/") + StrFromUtf8(Name);
  for (char16_t& c : Path)
    if (c == u'/') c = u'\\';
  return Path;
}

struct TPeerCase {
  const char* Archive;
  // Extracted: file name (below the target, '\' separators) and content size.
  std::map<std::string, std::size_t> Files;
  const char* Failure = nullptr; // the exception's class when the archive is refused
  const char* Message = nullptr;
};

const TPeerCase Cases[] = {
    {"test.zip", {{"test.txt", 26}, {"gophercolor16x16.png", 785}}},
    {"test-trailing-junk.zip", {{"test.txt", 26}, {"gophercolor16x16.png", 785}}},
    {"test-baddirsz.zip", {{"test.txt", 26}, {"gophercolor16x16.png", 785}}},
    {"test-badbase.zip", {{"test.txt", 26}, {"gophercolor16x16.png", 785}}},
    // Directory offsets count from the start of the file, not from the prefix.
    {"test-prefix.zip", {}, "EZipException", "Invalid Zip Central Header signature"},
    {"readme.zip", {{"README", 1096}}},
    {"readme.notzip", {}, "EZipException", "Error reading zip file"},
    {"dd.zip", {{"filename", 25}}},
    {"go-no-datadesc-sig.zip", {{"foo.txt", 4}, {"bar.txt", 4}}},
    {"go-with-datadesc-sig.zip", {{"foo.txt", 4}, {"bar.txt", 4}}},
    {"winxp.zip", {{"hello", 8}, {"dir\\bar", 6}, {"readonly", 12}}},
    {"unix.zip", {{"hello", 8}, {"dir\\bar", 6}, {"readonly", 12}}},
    {"subdir.zip", {{"a\\b\\c", 0}}},
    // The file a/b stands where the folder a/b/ is to be made.
    {"dupdir.zip", {{"a\\b", 0}}, "EInOutError", nullptr},
    {"symlink.zip", {{"symlink", 9}}}, // the link's target as the file's content
    {"utf8-7zip.zip", {{"\xE4\xB8\x96\xE7\x95\x8C", 0}}},
    {"utf8-infozip.zip", {{"\xE4\xB8\x96\xE7\x95\x8C", 0}}},
    // UTF-8 bytes without flag bit 11 decode as code page 437.
    {"utf8-osx.zip", {{"\xCE\xA3\xE2\x95\x95\xC3\xBB\xCF\x84\xC3\xB2\xC3\xAE", 0}}},
    {"time-win7.zip", {{"test.txt", 0}}},
    // The end record nearest the end wins; its missing comment byte is zero.
    {"comment-truncated.zip", {{"FILE", 1}}},
    {"zip64.zip", {}, "EZipException", "Invalid Zip Central Header signature"},
};

TEST(PeerArchives, EachIsExtractedOrRefusedAsExpected) {
  for (const TPeerCase& c : Cases) {
    SCOPED_TRACE(c.Archive);
    TTempDir dir;
    TZipFile z;
    TProgressRecorder r;
    r.Attach(z);
    try {
      z.Open(Fixture(c.Archive), zmRead);
      z.ExtractAll(dir.Str());
      EXPECT_EQ(c.Failure, nullptr) << "extracted";
    } catch (const Exception& e) {
      ASSERT_NE(c.Failure, nullptr) << StrToUtf8(e.Message());
      EXPECT_STREQ(e.ClassName(), c.Failure);
      if (c.Message) {
        EXPECT_EQ(StrToUtf8(e.Message()), c.Message);
      }
    }
    std::map<std::string, std::size_t> Reported;
    for (const auto& e : r.Events) {
      const String Below = e.FileName.substr(dir.Str().size() + 1);
      Reported[StrToUtf8(Below)] = ReadFileBytes(e.FileName).size();
    }
    EXPECT_EQ(Reported, c.Files);
  }
}

TEST(PeerArchives, CommentsAndFolders) {
  TZipFile z;
  z.Open(Fixture("test.zip"), zmRead);
  EXPECT_EQ(z.Comment(), u"This is a zipfile comment.");
  z.Open(Fixture("readme.zip"), zmRead);
  EXPECT_EQ(z.Comment().size(), 1125u);

  TTempDir dir;
  z.Open(Fixture("winxp.zip"), zmRead);
  z.ExtractAll(dir.Str());
  EXPECT_TRUE(DirectoryExists(dir / "dir\\empty"));
  // Written on NTFS (host 11), not MS-DOS: the read-only bit is not applied.
  EXPECT_FALSE(GetFileAttributesWord(dir / "readonly") & faReadOnly);
}

TEST(PeerArchives, TimesFromWindowsExplorer) {
  TTempDir dir;
  TZipFile::ExtractZipFile(Fixture("time-win7.zip"), dir.Str());
  const TFileTimes t = GetFileTimesLocal(dir / "test.txt");
  ASSERT_TRUE(t.Valid);
  EXPECT_EQ(t.LastWriteLocal, (TDateTime{2017, 10, 31, 21, 11, 58, 0}));
}

} // namespace
