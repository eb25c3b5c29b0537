// Entry names: UTF-8 or code page 437 for the whole archive, the Unicode Path
// extra field, and the name an entry is written under.
#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Stream.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/ExpectFailure.h"
#include "tests/zip/ProgressRecorder.h"
#include "tests/zip/TestArchive.h"
#include "zip/ZipFile.h"

namespace {

TTestEntry Named(std::string Name, std::uint16_t Flag = 0x0800) {
  TTestEntry E;
  E.Name = std::move(Name);
  E.Data = Bytes("x");
  E.Flag = Flag;
  return E;
}

// Info-ZIP Unicode Path extra field: id 0x7075, size, version 1, CRC of the
// header's name bytes, the UTF-8 name.
TBytes UnicodePathField(const std::string& RawName, const std::string& Utf8Name, int DataSizeDelta = 0) {
  TBytes f = {0x75, 0x70};
  const int Size = static_cast<int>(Utf8Name.size()) + 5 + DataSizeDelta;
  f.push_back(static_cast<std::uint8_t>(Size));
  f.push_back(static_cast<std::uint8_t>(Size >> 8));
  f.push_back(1);
  const std::uint32_t Crc = Crc32(Bytes(RawName));
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(Crc >> (8 * i)));
  f.insert(f.end(), Utf8Name.begin(), Utf8Name.end());
  return f;
}

std::vector<String> NamesOf(const TTestArchive& A) {
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  return z.FileNames();
}

// The output path each file entry is written to, as the progress events report it.
std::vector<String> ExtractedPaths(const TTestArchive& A, const String& Into) {
  TMemoryStream s(A.Build());
  TZipFile z;
  TProgressRecorder r;
  r.Attach(z);
  z.Open(s, zmRead);
  z.ExtractAll(Into);
  std::vector<String> Paths;
  for (const auto& e : r.Events) Paths.push_back(e.FileName);
  return Paths;
}

TEST(Names, AllFlaggedArchivesDecodeAsUtf8) {
  TTestArchive A;
  A.Entries = {Named("\xC3\xA4"), Named("plain")};
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_TRUE(z.UTF8Support());
  EXPECT_EQ(z.FileName(0), u"\u00E4");
}

TEST(Names, OneUnflaggedEntryMakesEveryNameCodePage437) {
  TTestArchive A;
  A.Entries = {Named("\xC3\xA4"), Named("\xC3\xA4", 0)};
  A.Entries[0].Comment = Bytes("\x81");
  EXPECT_EQ(NamesOf(A), (std::vector<String>{u"\u251C\u00F1", u"\u251C\u00F1"}));
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.FileComment(0), u"\u00FC");
}

TEST(Names, CodePage437IsFixed) {
  TTestArchive A;
  A.Entries = {Named("\x81\xE1", 0)};
  A.ArchiveComment = Bytes("\x9B");
  EXPECT_EQ(NamesOf(A), std::vector<String>{u"\u00FC\u00DF"});
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.Comment(), u"\u00A2");
}

TEST(Names, IllFormedUtf8FailsTheQuery) {
  TTestArchive A;
  A.Entries = {Named("ok"), Named("bad\xFF")};
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.FileName(0), u"ok");
  const String Text = u"No mapping for the Unicode character exists in the target multi-byte code page";
  EXPECT_FAILURE(z.FileName(1), EEncodingError, Text);
  EXPECT_FAILURE(z.FileNames(), EEncodingError, Text);
  EXPECT_FAILURE(z.IndexOf(u"missing"), EEncodingError, Text); // the scan decodes every name it passes
  EXPECT_EQ(z.IndexOf(u"OK"), 0);
}

TEST(Names, NothingIsTrimmedOrAdded) {
  TTestArchive A;
  A.Entries = {Named("\xEF\xBB\xBFx"), Named(std::string("a\0b", 3))};
  EXPECT_EQ(NamesOf(A), (std::vector<String>{u"\uFEFFx", String(u"a\0b", 3)}));
}

TEST(Names, UnicodePathFieldIsTakenWhenItsCrcMatches) {
  TZipHeader h;
  h.FileName = Bytes("caf\x82.txt"); // code page 437
  h.ExtraField = UnicodePathField("caf\x82.txt", "caf\xC3\xA9.txt");
  h.ExtraFieldLength = static_cast<std::uint16_t>(h.ExtraField.size());
  String Name = u"stale";
  EXPECT_TRUE(TZipFile::GetUTF8PathFromExtraField(h, Name));
  EXPECT_EQ(Name, u"caf\u00E9.txt");

  h.FileName = Bytes("renamed.txt"); // the name changed after the field was written
  EXPECT_FALSE(TZipFile::GetUTF8PathFromExtraField(h, Name));
  EXPECT_EQ(Name, u"");
}

TEST(Names, UnicodePathFieldEdgeCases) {
  auto Lookup = [](TBytes Extra, String& Name, std::string Raw = "n") {
    TZipHeader h;
    h.FileName = Bytes(Raw);
    h.ExtraField = std::move(Extra);
    h.ExtraFieldLength = static_cast<std::uint16_t>(h.ExtraField.size());
    return TZipFile::GetUTF8PathFromExtraField(h, Name);
  };
  String Name;
  EXPECT_FALSE(Lookup({}, Name));
  EXPECT_FALSE(Lookup({0x75}, Name));
  // Data size 5: no name at all.
  EXPECT_TRUE(Lookup(UnicodePathField("n", ""), Name));
  EXPECT_EQ(Name, u"");
  // The id within the last 8 bytes: nothing is read past the field.
  TBytes Short = UnicodePathField("n", "");
  Short.pop_back();
  EXPECT_FALSE(Lookup(Short, Name));
  // An id inside another block's data comes first: its "CRC" does not match.
  TBytes Nested = {0x0A, 0x00, 0x06, 0x00, 0x75, 0x70, 0x01, 0x02, 0x03, 0x04};
  const TBytes Real = UnicodePathField("n", "real");
  Nested.insert(Nested.end(), Real.begin(), Real.end());
  EXPECT_FALSE(Lookup(Nested, Name));
  EXPECT_TRUE(Lookup(Real, Name));
  EXPECT_EQ(Name, u"real");
  // A data size below 5, or one running past the field.
  EXPECT_FAILURE(Lookup(UnicodePathField("n", "", -1), Name), EEncodingError, u"Invalid count (-1)");
  EXPECT_FAILURE(Lookup(UnicodePathField("n", "abc", 1), Name), EEncodingError, u"Invalid count (4)");
  EXPECT_FAILURE(Lookup(UnicodePathField("n", "\xFF"), Name), EEncodingError,
                 u"No mapping for the Unicode character exists in the target multi-byte code page");
  // The CRC of no name bytes is 0.
  TZipHeader h;
  h.ExtraField = UnicodePathField("", "from-field");
  h.ExtraFieldLength = static_cast<std::uint16_t>(h.ExtraField.size());
  EXPECT_TRUE(TZipFile::GetUTF8PathFromExtraField(h, Name));
  EXPECT_EQ(Name, u"from-field");
}

TEST(Names, ExtractionPrefersTheLocalUnicodePathField) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Named("caf\x82.txt", 0), Named("stale.txt", 0), Named("central.txt", 0)};
  A.Entries[0].LocalExtra = UnicodePathField("caf\x82.txt", "dir/caf\xC3\xA9.txt");
  A.Entries[1].LocalExtra = UnicodePathField("other.txt", "never.txt");
  A.Entries[2].CentralExtra = UnicodePathField("central.txt", "never.txt");
  EXPECT_EQ(ExtractedPaths(A, dir.Str()),
            (std::vector<String>{dir.Str() + u"\\dir\\caf\u00E9.txt",
                                 dir.Str() + u"\\stale.txt", dir.Str() + u"\\central.txt"}));
  EXPECT_TRUE(FileExists(dir.Str() + u"\\dir\\caf\u00E9.txt"));
  // The queries keep the central name.
  EXPECT_EQ(NamesOf(A)[0], u"caf\u00E9.txt");
}

TEST(Names, ALocalFieldWinsOverADifferentCentralName) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Named("local.txt")};
  A.Entries[0].CentralName = "central.txt";
  A.Entries[0].LocalExtra = UnicodePathField("local.txt", "unicode.txt");
  EXPECT_EQ(ExtractedPaths(A, dir.Str()), std::vector<String>{dir.Str() + u"\\unicode.txt"});
}

TEST(Names, SlashesBecomeBackslashes) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Named("docs/sub/read me.txt"), Named("a\\b.txt")};
  EXPECT_EQ(ExtractedPaths(A, dir.Str()),
            (std::vector<String>{dir.Str() + u"\\docs\\sub\\read me.txt", dir.Str() + u"\\a\\b.txt"}));
}

} // namespace
