// Opening archives and the catalogue queries.
#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/ExpectFailure.h"
#include "tests/zip/TestArchive.h"
#include "zip/ZipFile.h"

namespace {

// Builds one test entry with the builder's defaults, setting only the name and the contents (four
// bytes, "data", unless given).
TTestEntry File(std::string Name, std::string Data = "data") {
  TTestEntry E;
  E.Name = std::move(Name);
  E.Data = Bytes(Data);
  return E;
}

// Entries 0 and 2 share the name readme.txt, so lookups can show which duplicate they return;
// entry 1 sits in a subfolder.
TTestArchive ThreeFiles() {
  TTestArchive A;
  A.Entries = {File("readme.txt", "read me"), File("docs/a.txt", "aaa"), File("readme.txt", "second")};
  return A;
}

TEST(Catalogue, AnEndRecordAloneIsAnEmptyArchive) {
  TMemoryStream s(TTestArchive{}.Build());
  // An archive with no entries is only the end-of-central-directory record, whose fixed part is 22
  // bytes long.
  ASSERT_EQ(s.Size(), 22);
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.Mode(), zmRead);
  EXPECT_EQ(z.FileCount(), 0);
  EXPECT_TRUE(z.FileNames().empty());
  EXPECT_TRUE(z.FileInfos().empty());
}

TEST(Catalogue, ReadsEveryFieldOfTheCentralHeaders) {
  TTestArchive A = ThreeFiles();
  // Entry 1 gets a non-default value in every field it can, so each field read back from the
  // central header can be told apart from the others.
  A.Entries[1].Method = 8;
  A.Entries[1].MadeByVersion = 0x031E;
  A.Entries[1].ExternalAttributes = 0x81A40000;
  A.Entries[1].CentralExtra = {1, 2, 3, 4};
  A.Entries[1].Comment = Bytes("note");
  A.ArchiveComment = Bytes("archive comment");
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  ASSERT_EQ(z.FileCount(), 3);
  EXPECT_EQ(z.FileNames(), (std::vector<String>{u"readme.txt", u"docs/a.txt", u"readme.txt"}));
  const TZipHeader h = z.FileInfo(1);
  EXPECT_EQ(h.MadeByVersion, 0x031E);
  EXPECT_EQ(h.RequiredVersion, 20);
  // 0x0800 is the general-purpose flag for UTF-8 names, which the builder sets on each entry
  // unless told otherwise.
  EXPECT_EQ(h.Flag, 0x0800);
  EXPECT_EQ(h.CompressionMethod, 8);
  EXPECT_EQ(h.ModifiedDateTime, 0x58A66C21u);
  EXPECT_EQ(h.CRC32, Crc32(Bytes("aaa")));
  EXPECT_EQ(h.CompressedSize, RawDeflate(Bytes("aaa")).size());
  EXPECT_EQ(h.UncompressedSize, 3u);
  EXPECT_EQ(h.FileNameLength, 10);
  EXPECT_EQ(h.ExtraFieldLength, 4);
  EXPECT_EQ(h.FileCommentLength, 4);
  EXPECT_EQ(h.ExternalAttributes, 0x81A40000u);
  // The local offset is read from the central header and must match where the builder put the
  // local header.
  EXPECT_EQ(h.LocalHeaderOffset, A.LocalOffsets()[1]);
  EXPECT_EQ(h.FileName, Bytes("docs/a.txt"));
  EXPECT_EQ(h.ExtraField, (TBytes{1, 2, 3, 4}));
  EXPECT_EQ(h.FileComment, Bytes("note"));
  // FileInfos and FileInfo(1) must give equal headers, and an entry without a comment gives an
  // empty string.
  EXPECT_EQ(z.FileInfos()[1], h);
  EXPECT_EQ(z.FileComment(1), u"note");
  EXPECT_EQ(z.FileComment(0), u"");
  EXPECT_EQ(z.Comment(), u"archive comment");
}

TEST(Catalogue, EmptyAndTinyStreamsAreRefused) {
  TZipFile z;
  TMemoryStream empty;
  EXPECT_FAILURE(z.Open(empty, zmRead), EZipException, u"Stream read error");
  // Each buffer starts like a signature but is shorter than the 22-byte end record, so no record
  // can be found; the object stays closed after each failure.
  for (const TBytes& b : {TBytes{'P'}, TBytes{'P', 'K'}, TBytes{'P', 'K', 5}, TBytes{'P', 'K', 5, 6}}) {
    TMemoryStream s(b);
    EXPECT_FAILURE(z.Open(s, zmRead), EZipException, u"Error reading zip file");
    EXPECT_EQ(z.Mode(), zmClosed);
  }
  // Five thousand bytes of pattern with no end signature anywhere fail the same way.
  TMemoryStream text(Pattern(5000));
  EXPECT_FAILURE(z.Open(text, zmRead), EZipException, u"Error reading zip file");
}

TEST(Catalogue, ClosedIsNoModeToOpenIn) {
  TZipFile z;
  TMemoryStream s(ThreeFiles().Build());
  // Closed is refused as an open mode with the same message whether a stream or a file name is
  // given.
  EXPECT_FAILURE(z.Open(s, zmClosed), EZipException, u"Invalid argument");
  // By name the mode is checked before the file is touched.
  EXPECT_FAILURE(z.Open(u"no-such-archive.zip", zmClosed), EZipException, u"Invalid argument");
}

TEST(Catalogue, AFileThatCannotBeOpenedRaisesTheFileOpenError) {
  TTempDir dir;
  TZipFile z;
  try {
    z.Open(dir / "missing.zip", zmRead);
    FAIL();
  } catch (const EFOpenError& e) {
    const std::string m = StrToUtf8(e.Message());
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the platform's file-open wording.
    EXPECT_EQ(m.rfind("Cannot open file \"", 0), 0u) << m;
    EXPECT_NE(m.find("missing.zip\". "), std::string::npos) << m;
  }
  EXPECT_EQ(z.Mode(), zmClosed);
}

TEST(Catalogue, DirectoryOffsetMustPointAtACentralHeader) {
  TTestArchive A = ThreeFiles();
  // Offset 0 points at the first local header, whose signature is not a central header's.
  A.EndDirectoryOffset = 0; // a local header
  TMemoryStream s(A.Build());
  TZipFile z;
  EXPECT_FAILURE(z.Open(s, zmRead), EZipException, u"Invalid Zip Central Header signature");
  EXPECT_EQ(z.Mode(), zmClosed);
}

TEST(Catalogue, TooLargeACountMeetsTheEndRecord) {
  TTestArchive A = ThreeFiles();
  // With three headers present, the fourth read lands on the end record's signature instead of a
  // central header's.
  A.EndEntryCount = 4;
  TMemoryStream s(A.Build());
  TZipFile z;
  EXPECT_FAILURE(z.Open(s, zmRead), EZipException, u"Invalid Zip Central Header signature");
  EXPECT_EQ(z.Mode(), zmClosed);
  EXPECT_FAILURE(z.FileCount(), EZipException, u"File must be open");
  // The headers read before the failure stay until the next Open or Close;
  // only IndexOf sees them.
  EXPECT_EQ(z.IndexOf(u"docs/a.txt"), 1);
  // Close drops the leftover headers, so IndexOf finds nothing afterwards.
  z.Close();
  EXPECT_EQ(z.IndexOf(u"docs/a.txt"), -1);
}

TEST(Catalogue, TooSmallACountReadsThatMany) {
  TTestArchive A = ThreeFiles();
  // A count below the real one is obeyed: the third header is never read.
  A.EndEntryCount = 2;
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.FileNames(), (std::vector<String>{u"readme.txt", u"docs/a.txt"}));
}

TEST(Catalogue, HeadersRunningPastTheEndAreReadErrors) {
  TTestArchive Full;
  TTestEntry E = File("name.txt");
  E.CentralExtra = {9, 9, 9, 9};
  E.Comment = Bytes("cc");
  Full.Entries = {E};
  const TBytes All = Full.Build();
  // The central directory lies between the directory offset and the 22-byte end record; its one
  // header is 46 fixed bytes, the 8-byte name, 4 extra bytes and 2 comment bytes, 60 in all.
  const TBytes Central(All.begin() + Full.DirectoryOffset(), All.end() - 22);
  ASSERT_EQ(Central.size(), 46u + 8 + 4 + 2);
  // The cut-off header is the archive comment, the last bytes of the stream.
  for (std::size_t Cut : {6, 20, 45, 46, 50, 56, 58, 59}) {
    SCOPED_TRACE(Cut);
    TTestArchive A;
    A.EndEntryCount = 1;
    A.EndDirectoryOffset = 22;
    A.ArchiveComment.assign(Central.begin(), Central.begin() + static_cast<std::ptrdiff_t>(Cut));
    TMemoryStream s(A.Build());
    TZipFile z;
    EXPECT_FAILURE(z.Open(s, zmRead), EZipException, u"Error reading zip file");
    EXPECT_EQ(z.Mode(), zmClosed);
  }
  // Inside the signature itself.
  TTestArchive A;
  A.EndEntryCount = 1;
  A.EndDirectoryOffset = 22;
  // Only three of the four signature bytes remain; just the exception class is checked here.
  A.ArchiveComment = {'P', 'K', 1};
  TMemoryStream s(A.Build());
  TZipFile z;
  EXPECT_THROW(z.Open(s, zmRead), EZipException);
}

TEST(Catalogue, TheEndRecordIsFoundWithCommentsUpTo65513Bytes) {
  // Lengths around the search windows' edges (1,027 bytes, then steps of 1,023).
  for (int Length : {0, 1, 4, 5, 1000, 1004, 1005, 1006, 1007, 1008, 1009, 2027, 2028, 2029, 2030, 2031, 65000, 65512, 65513}) {
    SCOPED_TRACE(Length);
    TTestArchive A = ThreeFiles();
    // The record sits 22 + Length bytes before the end, so 65513 puts it 65535 bytes back, the
    // farthest the search reaches; 65514 puts it one byte beyond.
    A.ArchiveComment.assign(static_cast<std::size_t>(Length), 'c');
    TMemoryStream s(A.Build());
    TZipFile z;
    z.Open(s, zmRead);
    EXPECT_EQ(z.FileCount(), 3);
    EXPECT_EQ(z.Comment().size(), static_cast<std::size_t>(Length));
  }
  TTestArchive A = ThreeFiles();
  A.ArchiveComment.assign(65514, 'c');
  TMemoryStream s(A.Build());
  TZipFile z;
  EXPECT_FAILURE(z.Open(s, zmRead), EZipException, u"Error reading zip file");
}

TEST(Catalogue, AnEndSignatureInTheCommentIsTakenForTheRecord) {
  TTestArchive A = ThreeFiles();
  // A signature followed by 18 zero bytes forms a whole record with a zero count and an empty
  // comment; lying nearer the end than the real record, it is the one taken.
  A.ArchiveComment = Bytes("see: PK\x05\x06");
  A.ArchiveComment.resize(A.ArchiveComment.size() + 18, 0); // a record counting 0 entries
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.FileCount(), 0);
  EXPECT_EQ(z.Comment(), u"");
}

TEST(Catalogue, ASignatureWithoutAWholeRecordBehindItIsPassedOver) {
  TTestArchive A = ThreeFiles();
  A.Trailer = Bytes("PK\x05\x06");
  // The signature plus 17 bytes of 0xFF makes 21 bytes, one short of a record, so the search moves
  // on and finds the real record before it.
  A.Trailer.resize(21, 0xFF);
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.FileCount(), 3);
}

TEST(Catalogue, ACommentRunningPastTheEndIsFilledWithZeros) {
  TTestArchive A = ThreeFiles();
  A.ArchiveComment = Bytes("abc");
  // The length field claims six bytes where three follow; the missing three come back as zero
  // characters.
  A.EndCommentLength = 6;
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.Comment(), String(u"abc\0\0\0", 6));
  EXPECT_EQ(z.FileCount(), 3);
}

TEST(Catalogue, ZeroLengthNamesAreEmpty) {
  TTestArchive A;
  A.Entries = {File("first-name"), File("")};
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_EQ(z.FileName(1), u"");
  EXPECT_TRUE(z.FileInfo(1).FileName.empty());
}

TEST(Catalogue, Zip64MarkersAreTakenAtFaceValue) {
  TTestArchive A = ThreeFiles();
  // The reader does not look for Zip64 records, so the directory offset 0xFFFFFFFF is used as it
  // stands and no central header is found there.
  A.EndEntryCount = 0xFFFF;
  A.EndDirectoryOffset = 0xFFFFFFFF;
  TMemoryStream s(A.Build());
  TZipFile z;
  EXPECT_FAILURE(z.Open(s, zmRead), EZipException, u"Invalid Zip Central Header signature");
}

TEST(Catalogue, IndexOfFoldsAsciiLettersOnly) {
  TTestArchive A = ThreeFiles();
  A.Entries.push_back(File("\xC3\xA4.txt")); // ä.txt
  TMemoryStream s(A.Build());
  TZipFile z;
  EXPECT_EQ(z.IndexOf(u"readme.txt"), -1); // closed: nothing to find
  z.Open(s, zmRead);
  // Case is folded for ASCII letters only: the first of the two readme.txt entries is returned, a
  // backslash does not match a slash, ä does not match Ä, and neither the empty name nor a prefix
  // matches here.
  EXPECT_EQ(z.IndexOf(u"README.TXT"), 0); // the first of two
  EXPECT_EQ(z.IndexOf(u"Docs/A.txt"), 1);
  EXPECT_EQ(z.IndexOf(u"docs\\a.txt"), -1);
  EXPECT_EQ(z.IndexOf(u"\u00E4.txt"), 3);
  EXPECT_EQ(z.IndexOf(u"\u00C4.txt"), -1);
  EXPECT_EQ(z.IndexOf(u""), -1);
  EXPECT_EQ(z.IndexOf(u"readme.tx"), -1);
}

TEST(Catalogue, IndexOfMatchesAnEmptyName) {
  TTestArchive A;
  A.Entries = {File("x"), File("")};
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  // The empty name is found when an entry really has one.
  EXPECT_EQ(z.IndexOf(u""), 1);
}

TEST(Catalogue, QueriesNeedAnOpenArchiveAndAnIndexInRange) {
  TMemoryStream s(ThreeFiles().Build());
  TZipFile z;
  EXPECT_FAILURE(z.FileCount(), EZipException, u"File must be open");
  EXPECT_FAILURE(z.FileName(0), EZipException, u"File must be open");
  EXPECT_FAILURE(z.FileName(-1), EZipException, u"File must be open");
  EXPECT_FAILURE(z.FileInfo(0), EZipException, u"File must be open");
  EXPECT_FAILURE(z.FileInfos(), EZipException, u"File must be open");
  EXPECT_FAILURE(z.FileNames(), EZipException, u"File must be open");
  EXPECT_FAILURE(z.FileComment(0), EZipException, u"File must be open");
  EXPECT_FAILURE(z.Comment(), EZipException, u"File must be open");
  z.Open(s, zmRead);
  EXPECT_FAILURE(z.FileName(-1), EArgumentOutOfRangeException, u"Argument out of range");
  EXPECT_FAILURE(z.FileName(3), EArgumentOutOfRangeException, u"Argument out of range");
  EXPECT_FAILURE(z.FileInfo(3), EArgumentOutOfRangeException, u"Argument out of range");
  EXPECT_FAILURE(z.FileComment(-1), EArgumentOutOfRangeException, u"Argument out of range");
}

TEST(Catalogue, CopiesStayValidAfterClose) {
  TMemoryStream s(ThreeFiles().Build());
  TZipFile z;
  z.Open(s, zmRead);
  // FileInfos returns its own vector, which still holds the headers after Close.
  const std::vector<TZipHeader> Infos = z.FileInfos();
  z.Close();
  EXPECT_EQ(z.Mode(), zmClosed);
  EXPECT_EQ(Infos[1].FileName, Bytes("docs/a.txt"));
  z.Close(); // twice: nothing more happens
  EXPECT_EQ(z.Mode(), zmClosed);
}

TEST(Catalogue, CloseLeavesTheCallersStreamUsable) {
  TMemoryStream s(ThreeFiles().Build());
  {
    TZipFile z;
    z.Open(s, zmRead);
    z.Close();
  }
  // Neither Close nor the destructor closes or moves the caller's stream, so it can be rewound and
  // read.
  s.SetPosition(0);
  std::uint8_t sig[4];
  s.ReadBuffer(sig, 4);
  EXPECT_EQ(sig[0], 'P');
}

TEST(Catalogue, OpeningAgainClosesThePreviousArchive) {
  TTempDir dir;
  WriteFileBytes(dir / "one.zip", ThreeFiles().Build());
  TTestArchive Two;
  Two.Entries = {File("only")};
  WriteFileBytes(dir / "two.zip", Two.Build());
  TZipFile z;
  z.Open(dir / "one.zip", zmRead);
  EXPECT_EQ(z.FileCount(), 3);
  z.Open(dir / "two.zip", zmRead);
  EXPECT_EQ(z.FileNames(), std::vector<String>{u"only"});
  // A failed open leaves the object closed.
  EXPECT_THROW(z.Open(dir / "missing.zip", zmRead), EFOpenError);
  EXPECT_EQ(z.Mode(), zmClosed);
}

TEST(Catalogue, AStreamOpenedInTheMiddleCountsLocalOffsetsFromThere) {
  TTestArchive A = ThreeFiles();
  A.Prefix = Pattern(43);
  // Local offsets are counted from the position the stream had at Open, while the directory offset
  // in the end record counts from the stream's start, so it is given 43 more.
  A.EndDirectoryOffset = A.DirectoryOffset() + 43; // the directory's offset is absolute
  TMemoryStream s(A.Build());
  s.SetPosition(43);
  TZipFile z;
  z.Open(s, zmRead);
  TBytes b;
  z.Read(1, b);
  EXPECT_EQ(b, Bytes("aaa"));
}

TEST(Catalogue, Utf8SupportIsArchiveWideAndFixedWhileReading) {
  TMemoryStream flagged(ThreeFiles().Build());
  TZipFile z;
  EXPECT_TRUE(z.UTF8Support());
  z.Open(flagged, zmRead);
  EXPECT_TRUE(z.UTF8Support());
  z.SetUTF8Support(true); // the value it has: nothing happens
  // Setting UTF8Support to the value it already has is accepted while reading; changing it needs a
  // writable archive.
  EXPECT_FAILURE(z.SetUTF8Support(false), EZipException, u"File must be open for writing");

  TTestArchive A = ThreeFiles();
  // One entry without the UTF-8 flag clears the setting for the whole archive, and reading another
  // archive does not set it again.
  A.Entries[2].Flag = 0;
  TMemoryStream mixed(A.Build());
  z.Open(mixed, zmRead);
  EXPECT_FALSE(z.UTF8Support());
  z.Close();
  z.Open(flagged, zmRead); // never set back by reading
  EXPECT_FALSE(z.UTF8Support());
}

TEST(Catalogue, ReadWriteModeLoadsTheCatalogueAndAllowsAnEmptyStream) {
  TZipFile z;
  TMemoryStream empty;
  z.Open(empty, zmReadWrite);
  EXPECT_EQ(z.Mode(), zmReadWrite);
  EXPECT_EQ(z.FileCount(), 0);
  // An empty archive opened for reading and writing may still change its UTF-8 setting; once it
  // holds entries it may not.
  z.SetUTF8Support(false);
  EXPECT_FALSE(z.UTF8Support());

  TMemoryStream s(ThreeFiles().Build());
  TZipFile w;
  w.Open(s, zmReadWrite);
  EXPECT_EQ(w.FileCount(), 3);
  EXPECT_FAILURE(w.SetUTF8Support(false), EZipException, u"Zip file must be empty");
  // Write mode starts with an empty catalogue even on a stream that holds an archive.
  w.Open(s, zmWrite); // loads nothing
  EXPECT_EQ(w.FileCount(), 0);
}

TEST(Catalogue, IsValidLooksForTheEndRecordOnly) {
  TTempDir dir;
  WriteFileBytes(dir / "good.zip", ThreeFiles().Build());
  WriteFileBytes(dir / "empty.zip", {});
  WriteFileBytes(dir / "text.txt", Pattern(70000));
  TBytes Tail = Pattern(70000);
  const TBytes Record = Bytes("PK\x05\x06");
  // Only the signature is looked for: the 96 pattern bytes behind it need not form a valid record.
  Tail.insert(Tail.end() - 100, Record.begin(), Record.end()); // 96 bytes behind it, whatever they hold
  WriteFileBytes(dir / "tail.bin", Tail);
  TBytes Far = Pattern(70000);
  // A signature at byte 10 of 70,004 lies outside the last 65,535 bytes, so it is never seen.
  Far.insert(Far.begin() + 10, Record.begin(), Record.end()); // beyond the last 65,535 bytes
  WriteFileBytes(dir / "far.bin", Far);
  EXPECT_TRUE(TZipFile::IsValid(dir / "good.zip"));
  EXPECT_TRUE(TZipFile::IsValid(dir / "tail.bin"));
  EXPECT_FALSE(TZipFile::IsValid(dir / "empty.zip"));
  EXPECT_FALSE(TZipFile::IsValid(dir / "text.txt"));
  EXPECT_FALSE(TZipFile::IsValid(dir / "far.bin"));
  EXPECT_FALSE(TZipFile::IsValid(dir / "missing.zip"));
}

} // namespace
