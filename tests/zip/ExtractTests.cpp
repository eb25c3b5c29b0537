// Extraction into a folder: events, output paths, refusals, failures, times
// and attributes, and reading entries into memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/Stream.h"
#include "tests/rtl/DateTimeOutput.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/ExpectFailure.h"
#include "tests/zip/ProgressRecorder.h"
#include "tests/zip/TestArchive.h"
#include "zip/DosDateTime.h"
#include "zip/ZStream.h"
#include "zip/ZipFile.h"

namespace {

// An archive open on its bytes, with every event recorded.
struct TOpenArchive {
  // Declared before Zip, so it is built before Zip opens it and destroyed after Zip.
  TMemoryStream Stream;
  TZipFile Zip;
  TProgressRecorder Progress;

  // The archive bytes are built in the initializer, and the recorder is attached before Open, so
  // every event raised by the later calls is captured.
  explicit TOpenArchive(const TTestArchive& A) : Stream(A.Build()) {
    Progress.Attach(Zip);
    Zip.Open(Stream, zmRead);
  }
};

TEST(Extract, FoldersAreCreatedAndReportNothing) {
  TTempDir dir;
  TTestArchive A;
  // The folder entry comes first, so "docs" already exists when a.txt is written into it.
  A.Entries = {Folder("docs/"), Entry("docs/a.txt", Bytes("abc"))};
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  EXPECT_TRUE(DirectoryExists(dir / "docs"));
  EXPECT_EQ(ReadFileBytes(dir / "docs\\a.txt"), Bytes("abc"));
  // Only one event is expected, and it belongs to a.txt. The folder entry creates a directory but
  // raises no event.
  ASSERT_EQ(z.Progress.Events.size(), 1u);
  const TProgressEvent& e = z.Progress.Events[0];
  EXPECT_EQ(e.Sender, &z.Zip);
  // The event name is the target folder joined to the entry name with a backslash, and the entry's
  // '/' becomes '\'.
  EXPECT_EQ(e.FileName, dir.Str() + u"\\docs\\a.txt");
  // Position 3 is the full length of "abc": a stored entry reports once, after all of its bytes
  // are written.
  EXPECT_EQ(e.Position, 3);
}

TEST(Extract, TheTargetFolderMayEndInASeparator) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("a.txt", Bytes("abc"))};
  TOpenArchive z(A);
  // A trailing separator on the target is not doubled when the entry name is appended.
  z.Zip.ExtractAll(dir.Str() + u"\\");
  z.Zip.ExtractAll(dir.Str() + u"/");
  z.Zip.ExtractAll(dir.Str() + u"\\new\\deeper");
  ASSERT_EQ(z.Progress.Events.size(), 3u);
  EXPECT_EQ(z.Progress.Events[0].FileName, dir.Str() + u"\\a.txt");
  // When the target ends in '/', that slash is kept as written and no backslash is added after it.
  EXPECT_EQ(z.Progress.Events[1].FileName, dir.Str() + u"/a.txt");
  EXPECT_EQ(z.Progress.Events[2].FileName, dir.Str() + u"\\new\\deeper\\a.txt");
  // The target folder "new\deeper" did not exist; the extraction created both levels.
  EXPECT_EQ(ReadFileBytes(dir / "new\\deeper\\a.txt"), Bytes("abc"));
}

TEST(Extract, StoredAndEmptyEntriesReportOnceAtTheEnd) {
  TTempDir dir;
  // The file already exists with longer content, so the empty entry must truncate it rather than
  // leave the old bytes.
  WriteFileBytes(dir / "empty.txt", Bytes("old content"));
  TTestArchive A;
  // The third entry uses method 8 (deflate) with no data. Its data descriptor flag is set on the
  // next line.
  A.Entries = {Entry("three.txt", Bytes("abc")), Entry("empty.txt", {}), Entry("empty-deflated.txt", {}, 8)};
  A.Entries[2].Descriptor = true;
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  // Each entry gives one event: 3 for three.txt, then 0 for each empty entry, whether it is stored
  // or deflated.
  EXPECT_EQ(z.Progress.Positions(), (std::vector<std::int64_t>{3, 0, 0}));
  EXPECT_EQ(ReadFileBytes(dir / "empty.txt"), TBytes{});
  EXPECT_EQ(ReadFileBytes(dir / "empty-deflated.txt"), TBytes{});
}

TEST(Extract, ADeflatedEntryReportsAtStartPerInputBlockAndAtTheEnd) {
  TTempDir dir;
  TBytes Data = RandomBytes(100000);
  // The buffer is 100000 random bytes followed by 100000 'z' bytes. The random half resists
  // compression and the repeated half shrinks to almost nothing.
  Data.resize(200000, 'z');
  TTestArchive A;
  A.Entries = {Entry("big.bin", Data, 8)};
  // These two asserts keep the compressed stream between 65536 and 131072 bytes. The test expects
  // this to give exactly one event between the start and end events.
  ASSERT_GT(RawDeflate(Data).size(), 65536u);
  ASSERT_LT(RawDeflate(Data).size(), 131072u);
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  const std::vector<std::int64_t> At = z.Progress.Positions();
  ASSERT_EQ(At.size(), 3u);
  EXPECT_EQ(At[0], 0);
  EXPECT_GT(At[1], 0);
  // The middle event reports a partial output position, strictly between 0 and the full 200000.
  EXPECT_LT(At[1], 200000);
  EXPECT_EQ(At[2], 200000);
  for (const auto& e : z.Progress.Events) {
    EXPECT_EQ(e.FileName, dir.Str() + u"\\big.bin");
    // Every event carries the same header, with the entry's full uncompressed size.
    // Header.FileName holds the raw name bytes, not the output path.
    EXPECT_EQ(e.Header.UncompressedSize, 200000u);
    EXPECT_EQ(e.Header.FileName, Bytes("big.bin"));
  }
  EXPECT_EQ(ReadFileBytes(dir / "big.bin"), Data);
}

// The central compressed size only bounds how far ahead the archive is read:
// a wrong one changes neither the events nor the file.
TEST(Extract, AWrongCentralCompressedSizeChangesNothing) {
  TBytes Data = RandomBytes(100000);
  Data.resize(200000, 'z');
  // The true compressed length, used below to try sizes just one byte off on each side.
  const auto Packed = static_cast<std::uint32_t>(RawDeflate(Data).size());
  auto Run = [&](std::optional<std::uint32_t> CompressedSize) {
    TTempDir dir;
    TTestArchive A;
    A.Entries = {Entry("big.bin", Data, 8), Entry("next.txt", Bytes("after"), 8)};
    // Only the central directory's compressed size is replaced. nullopt keeps the real value.
    A.Entries[0].CentralCompressedSize = CompressedSize;
    TOpenArchive z(A);
    z.Zip.ExtractAll(dir.Str());
    // Both entries must still come out intact, so a wrong bound must not move the reader into or
    // past next.txt.
    EXPECT_EQ(ReadFileBytes(dir / "big.bin"), Data);
    EXPECT_EQ(ReadFileBytes(dir / "next.txt"), Bytes("after"));
    return z.Progress.Positions();
  };
  const std::vector<std::int64_t> Honest = Run(std::nullopt);
  ASSERT_EQ(Honest.size(), 5u); // 0, one more block, 200000; then 0 and 5 for next.txt
  // The sizes cover zero, one byte, the 65536 boundary, values just off the true size, and the
  // largest 32-bit value.
  for (std::uint32_t Size : {0u, 1u, 65536u, 70000u, Packed - 1, Packed + 1, 0xFFFFFFFFu})
    EXPECT_EQ(Run(Size), Honest) << "central compressed size " << Size;
}

TEST(Extract, DescriptorEntriesGetTheCentralSizeAndReportTheLocalHeader) {
  TTempDir dir;
  TTestArchive A;
  // Both entries set the data descriptor flag. One is stored and one is deflated, so both paths
  // that take the size from the central directory are covered.
  A.Entries = {Entry("stored.txt", Bytes("stored data")), Entry("deflated.txt", Pattern(5000), 8)};
  A.Entries[0].Descriptor = true;
  A.Entries[1].Descriptor = true;
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  EXPECT_EQ(ReadFileBytes(dir / "stored.txt"), Bytes("stored data"));
  EXPECT_EQ(ReadFileBytes(dir / "deflated.txt"), Pattern(5000));
  // The stored entry gives a single event at 11, its full length. The deflated one gives 0 at the
  // start and 5000 at the end.
  EXPECT_EQ(z.Progress.Positions(), (std::vector<std::int64_t>{11, 0, 5000}));
  for (const auto& e : z.Progress.Events) {
    // The event header is the local one. With a descriptor, the local header carries zero for the
    // size and CRC, and the central values are used only for extraction.
    EXPECT_EQ(e.Header.UncompressedSize, 0u);
    EXPECT_EQ(e.Header.CRC32, 0u);
    // Bit 0x0008 of the general-purpose flag is the data descriptor bit in the ZIP format.
    EXPECT_EQ(e.Header.Flag & 0x0008, 0x0008);
    EXPECT_EQ(e.Header.MadeByVersion, 0); // a local header has none of these
    EXPECT_EQ(e.Header.ExternalAttributes, 0u);
    EXPECT_EQ(e.Header.LocalHeaderOffset, 0u);
  }
}

TEST(Extract, NamesLeadingOutsideTheTargetAreRefused) {
  // The names cover a parent step, absolute roots with '/', '\' and a drive letter, and climbs
  // that first go down and then leave the target.
  for (const char* Bad : {"../evil.txt", "/etc/x", "C:/x", "a/../../x", "..\\evil.txt", "sub/../../evil.txt", "\\x"}) {
    SCOPED_TRACE(Bad);
    TTempDir dir;
    const String Target = dir / "target";
    TTestArchive A;
    A.Entries = {Entry("before.txt", Bytes("1")), Entry(Bad, Bytes("2")), Entry("after.txt", Bytes("3"))};
    TOpenArchive z(A);
    // The bad entry lies between two good ones. The exception must stop extraction before
    // after.txt, and before.txt must already be written.
    EXPECT_THROW(z.Zip.ExtractAll(Target), EZipException);
    EXPECT_TRUE(FileExists(dir / "target\\before.txt"));
    EXPECT_FALSE(FileExists(dir / "target\\after.txt"));
    EXPECT_FALSE(FileExists(dir / "evil.txt"));
    // The single event is the one from before.txt. The refused entry raises none.
    EXPECT_EQ(z.Progress.Events.size(), 1u);
  }
}

TEST(Extract, TheRefusalNamesTheEntryAndChecksAtASeparator) {
  TTempDir dir;
  TTestArchive A;
  // After "..", the name lands in "target2", whose path begins with the text "target". A plain
  // prefix comparison would let it through, so the check has to end at a separator.
  A.Entries = {Entry("../target2/x.txt", Bytes("2"))};
  TOpenArchive z(A);
  EXPECT_FAILURE(z.Zip.ExtractAll(dir / "target"), EZipException,
                 u"The entry \"..\\target2\\x.txt\" would be written outside the target folder");
  EXPECT_FALSE(DirectoryExists(dir / "target2"));
}

TEST(Extract, DotsThatStayInsideAreFine) {
  TTempDir dir;
  TTestArchive A;
  // The names "a/../b.txt" and "./c.txt" resolve inside the target, and the folder "./" is the
  // target itself. None of them may be refused.
  A.Entries = {Entry("a/../b.txt", Bytes("b")), Entry("./c.txt", Bytes("c")), Folder("./")};
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  EXPECT_EQ(ReadFileBytes(dir / "b.txt"), Bytes("b"));
  EXPECT_EQ(ReadFileBytes(dir / "c.txt"), Bytes("c"));
}

TEST(Extract, InvalidCharactersInPathsAreArgumentErrors) {
  TTempDir dir;
  // The list includes a tab, a control character, as well as the characters <, >, | and ".
  for (const char* Bad : {"a<b.txt", "a>b", "a|b", "a\"b", "tab\there"}) {
    SCOPED_TRACE(Bad);
    TTestArchive A;
    A.Entries = {Entry(Bad, Bytes("x"))};
    TOpenArchive z(A);
    EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str()), EArgumentException, u"Invalid characters in path");
  }
  TTestArchive A;
  A.Entries = {Entry("fine.txt", Bytes("x"))};
  TOpenArchive z(A);
  // The check covers the target folder as well as entry names: here only the target contains '<'
  // and '>'.
  EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str() + u"\\<out>"), EArgumentException, u"Invalid characters in path");
}

TEST(Extract, ABadLocalSignatureLeavesNoFile) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("a.txt", Bytes("a")), Entry("b.txt", Bytes("b"))};
  // Any value other than the local header signature makes the second entry fail when its header is
  // read.
  A.Entries[1].LocalSignature = 0x04034B51;
  TOpenArchive z(A);
  EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str()), EZipException, u"Invalid Zip Local Header signature");
  EXPECT_TRUE(FileExists(dir / "a.txt"));
  // The failed entry leaves no output file, so its header is checked before the file is created.
  EXPECT_FALSE(FileExists(dir / "b.txt"));
}

TEST(Extract, ALocalHeaderCutShortIsAReadError) {
  // The central directory first, then the end record, then the first 20
  // bytes of the entry's local header: the stream ends inside its fields.
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("abc", Bytes("x"))};
  const TBytes Whole = A.Build();
  // Damaged starts as the central directory alone: the bytes from the directory offset up to the
  // 22-byte end record.
  TBytes Damaged(Whole.begin() + A.DirectoryOffset(), Whole.end() - 22);
  TBytes EndRecord(Whole.end() - 22, Whole.end());
  EndRecord[16] = EndRecord[17] = EndRecord[18] = EndRecord[19] = 0; // the directory at 0
  // The local header copy will sit after the directory and the end record. For example, a 49-byte
  // directory puts it at 71.
  const auto LocalAt = static_cast<std::uint32_t>(Damaged.size() + 22);
  // Offset 42 in a central directory header holds the local header offset, written little-endian
  // here.
  for (int i = 0; i < 4; ++i) Damaged[42 + i] = static_cast<std::uint8_t>(LocalAt >> (8 * i));
  Damaged.insert(Damaged.end(), EndRecord.begin(), EndRecord.end());
  // Only 20 bytes of the local header are appended, which is fewer than its fixed-size fields
  // need.
  Damaged.insert(Damaged.end(), Whole.begin(), Whole.begin() + 20);
  TMemoryStream s(Damaged);
  TZipFile z;
  z.Open(s, zmRead);
  EXPECT_FAILURE(z.ExtractAll(dir.Str()), EZipException, u"Error reading zip file");
  EXPECT_FALSE(FileExists(dir / "abc"));
}

TEST(Extract, CorruptDeflateDataLeavesAPartialFileAndAnEmptyContext) {
  TTempDir dir;
  TBytes Data = Pattern(900000);
  TBytes Packed = RawDeflate(Data);
  ASSERT_GT(Packed.size(), 100400u);
  // Overwriting 400 bytes well past the start lets the first pieces decode and be written before
  // the data error occurs.
  for (std::size_t i = 100000; i < 100400; ++i) Packed[i] = 0xFF; // broken codes past the first pieces
  TTestArchive A;
  A.Entries = {Entry("broken.bin", Data, 8), Entry("good.bin", Pattern(1000), 8)};
  // Only the compressed bytes are replaced; the entry keeps the sizes taken from Data.
  A.Entries[0].Compressed = Packed;
  TOpenArchive z(A);
  EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str()), EZDecompressionError, u"data error");
  // The failing entry's file is left on disk holding whatever was written before the error.
  EXPECT_TRUE(FileExists(dir / "broken.bin"));
  EXPECT_FALSE(FileExists(dir / "good.bin"));
  // Reading into memory sets no context: its events show what is left of it.
  z.Progress.Events.clear();
  TBytes Got;
  // Index 1 is good.bin, which deflates without error after the earlier failure.
  z.Zip.Read(1, Got);
  EXPECT_EQ(Got, Pattern(1000));
  ASSERT_EQ(z.Progress.Events.size(), 1u);
  // After the failed extraction, the context holds an empty file name and a default header, and
  // Read does not fill it in.
  EXPECT_EQ(z.Progress.Events[0].FileName, u"");
  EXPECT_EQ(z.Progress.Events[0].Header, TZipHeader());
  EXPECT_EQ(z.Progress.Events[0].Position, 0);
}

TEST(Extract, DataEndingEarlyIsAStreamReadError) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("short.bin", Pattern(1000), 8)};
  // The central directory claims 2000 bytes, but the deflated stream holds only 1000, so reading
  // runs out of data.
  A.Entries[0].CentralUncompressedSize = 2000;
  TOpenArchive z(A);
  EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str()), EReadError, u"Stream read error");
  EXPECT_EQ(ReadFileBytes(dir / "short.bin").size(), 0u); // the first piece was not complete
}

TEST(Extract, ACrcMismatchFailsTheEntryBeforeItsLastEvent) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("ok.txt", Bytes("fine")), Entry("sub/bad.bin", Pattern(70000), 8), Entry("later.txt", Bytes("x"))};
  // Flipping the lowest bit makes the stored CRC differ from the real one by exactly one bit.
  A.Entries[1].Crc = Crc32(Pattern(70000)) ^ 1;
  TOpenArchive z(A);
  EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str()), EZipException, u"CRC-32 mismatch in the entry \"sub\\bad.bin\"");
  // The list holds 4 for ok.txt and the start event 0 for bad.bin. The CRC is checked before the
  // end event would be raised.
  EXPECT_EQ(z.Progress.Positions(), (std::vector<std::int64_t>{4, 0})); // no final event for bad.bin
  EXPECT_EQ(ReadFileBytes(dir / "sub\\bad.bin"), Pattern(70000)); // the file keeps what was written
  EXPECT_FALSE(FileExists(dir / "later.txt"));

  TBytes Got;
  // Reading into memory applies the same CRC check and gives the same message as extraction.
  EXPECT_FAILURE(z.Zip.Read(1, Got), EZipException, u"CRC-32 mismatch in the entry \"sub\\bad.bin\"");

  TTestArchive S;
  S.Entries = {Entry("stored.txt", Bytes("abc"))};
  // A zero CRC for "abc" cannot match the data.
  S.Entries[0].Crc = 0;
  TOpenArchive zs(S);
  EXPECT_THROW(zs.Zip.ExtractAll(dir.Str()), EZipException);
  // The stored entry fails its CRC check before its single event, so nothing is recorded at all.
  EXPECT_TRUE(zs.Progress.Events.empty());
}

TEST(Extract, MethodsAreLookedUpByTheirLowByte) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("deflated.txt", Pattern(3000), 8), Entry("bzip2.txt", Bytes("x"), 12)};
  // 264 is 256 + 8. Its low byte is 8, so the first entry is still decoded as deflate.
  A.Entries[0].CentralMethod = 264;
  TOpenArchive z(A);
  // Method 12 has no registered handler, and looking it up raises the list's "Item not found"
  // error.
  EXPECT_FAILURE(z.Zip.ExtractAll(dir.Str()), EListError, u"Item not found");
  EXPECT_EQ(ReadFileBytes(dir / "deflated.txt"), Pattern(3000));
  EXPECT_FALSE(FileExists(dir / "bzip2.txt"));
}

TEST(Extract, TheSameNameTwiceReplacesTheFile) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("same.txt", Bytes("first, longer")), Entry("same.txt", Bytes("second"))};
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  EXPECT_EQ(ReadFileBytes(dir / "same.txt"), Bytes("second"));
  ASSERT_EQ(z.Progress.Events.size(), 2u);
  EXPECT_EQ(z.Progress.Events[0].FileName, z.Progress.Events[1].FileName);
}

TEST(Extract, SingleEntriesByNameAndIndex) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("a/b.txt", Bytes("b")), Folder("a/"), Entry("c.txt", Bytes("c"))};
  TOpenArchive z(A);
  z.Zip.Extract(u"A/B.TXT", dir.Str(), false); // IndexOf folds ASCII letters
  EXPECT_EQ(ReadFileBytes(dir / "b.txt"), Bytes("b"));
  EXPECT_FALSE(DirectoryExists(dir / "a"));
  // With true, the entry's folders are created, so the file lands in a\b.txt.
  z.Zip.Extract(0, dir.Str(), true);
  EXPECT_EQ(ReadFileBytes(dir / "a\\b.txt"), Bytes("b"));
  z.Zip.Extract(1, dir.Str(), false); // a folder entry without folders: nothing to write
  const String NotFound = u"The specified file was not found";
  // Entry names are matched in their stored form with '/', so the backslash spelling is not found.
  EXPECT_FAILURE(z.Zip.Extract(u"a\\b.txt", dir.Str()), EZipException, NotFound);
  EXPECT_FAILURE(z.Zip.Extract(3, dir.Str()), EZipException, NotFound);
  // Index 3 is one past the last entry and -1 is below the first. Both give the same not-found
  // error.
  EXPECT_FAILURE(z.Zip.Extract(-1, dir.Str()), EZipException, NotFound);
  TBytes b;
  EXPECT_FAILURE(z.Zip.Read(u"nothing", b), EZipException, NotFound);
}

TEST(Extract, NeedsAnArchiveOpenForReading) {
  TTempDir dir;
  TZipFile z;
  const String Text = u"File must be open for reading";
  EXPECT_FAILURE(z.ExtractAll(dir.Str()), EZipException, Text);
  EXPECT_FAILURE(z.Extract(0, dir.Str()), EZipException, Text);
  TBytes b;
  EXPECT_FAILURE(z.Read(0, b), EZipException, Text);
  TMemoryStream s;
  // Opening for writing is not enough: the archive must be open for reading.
  z.Open(s, zmWrite);
  EXPECT_FAILURE(z.ExtractAll(dir.Str()), EZipException, Text);
}

TEST(Extract, AnExceptionFromTheHandlerEndsTheExtraction) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("one.txt", Bytes("1")), Entry("two.txt", Pattern(100000), 8), Entry("three.txt", Bytes("3"))};
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  int Calls = 0;
  z.SetOnProgress([&](TZipFile*, const String&, const TZipHeader&, std::int64_t) {
    // The second event is two.txt's start event at position 0, so the exception leaves that file
    // created and three.txt never reached.
    if (++Calls == 2) throw Exception(u"stop");
  });
  // The handler's exception passes out of ExtractAll unchanged, with its own class and message.
  EXPECT_FAILURE(z.ExtractAll(dir.Str()), Exception, u"stop");
  EXPECT_TRUE(FileExists(dir / "two.txt"));
  EXPECT_FALSE(FileExists(dir / "three.txt"));
}

TEST(Extract, TheFinalEventComesWhileTheFileIsStillOpen) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("a.txt", Bytes("abc"))};
  A.Entries[0].ModifiedDateTime = 0x21A00000; // 1996-05-00: rejected, so times stay as written
  TMemoryStream s(A.Build());
  TZipFile z;
  z.Open(s, zmRead);
  std::int64_t SizeSeen = -1;
  z.SetOnProgress([&](TZipFile*, const String& FileName, const TZipHeader&, std::int64_t) {
    // The handler reads the size on disk, showing that all 3 bytes are already written when the
    // final event runs.
    SizeSeen = static_cast<std::int64_t>(std::filesystem::file_size(dir.path() / "a.txt"));
    EXPECT_EQ(FileName, dir / "a.txt");
  });
  z.ExtractAll(dir.Str());
  EXPECT_EQ(SizeSeen, 3);
}

TEST(Extract, ReadGivesTheDataAsBytesOrAsAStream) {
  TTestArchive A;
  A.Entries = {Entry("s.txt", Bytes("stored")), Entry("d.txt", Pattern(90000), 8), Entry("e.txt", {})};
  TOpenArchive z(A);
  // The buffer starts with other content, which each Read call replaces entirely.
  TBytes b = Bytes("junk");
  z.Zip.Read(u"d.txt", b);
  EXPECT_EQ(b, Pattern(90000));
  z.Zip.Read(2, b);
  // The empty entry gives an empty buffer, not the earlier contents.
  EXPECT_TRUE(b.empty());
  TZipHeader Local;
  // This overload fills Local with the entry's local header and returns a stream over the entry's
  // data.
  std::unique_ptr<TStream> st = z.Zip.Read(u"s.txt", Local);
  EXPECT_EQ(Local.FileName, Bytes("s.txt"));
  EXPECT_EQ(Local.UncompressedSize, 6u);
  std::uint8_t buf[6];
  st->ReadBuffer(buf, 6);
  EXPECT_EQ(TBytes(buf, buf + 6), Bytes("stored"));
  st.reset();
  EXPECT_NO_THROW(z.Stream.Position()); // the archive stream outlives the entry stream
}

TEST(Extract, ExtractZipFileOpensExtractsAndCloses) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Folder("d/"), Entry("d/f.txt", Bytes("f"))};
  WriteFileBytes(dir / "a.zip", A.Build());
  std::vector<String> Names;
  // The static helper opens the archive at the given path, extracts everything into the folder and
  // passes each event to the handler.
  TZipFile::ExtractZipFile(dir / "a.zip", dir / "out",
                           [&](TZipFile*, const String& FileName, const TZipHeader&, std::int64_t) {
                             Names.push_back(FileName);
                           });
  EXPECT_EQ(Names, std::vector<String>{dir / "out\\d\\f.txt"});
  // The handler is optional; here extraction runs with none.
  TZipFile::ExtractZipFile(dir / "a.zip", dir / "out2");
  EXPECT_EQ(ReadFileBytes(dir / "out2\\d\\f.txt"), Bytes("f"));
  // The archive is closed again: it can be replaced.
  WriteFileBytes(dir / "a.zip", {});
}

TEST(DosDateTime, ValidationOfEveryField) {
  auto Dos = [](int Y, int Mo, int D, int H, int Mi, int S2) {
    // The year is stored as an offset from 1980 in the top bits, and seconds are stored halved. So
    // Dos(2024, 2, 29, 23, 59, 29) encodes 44 as the year and 58 seconds.
    return static_cast<std::uint32_t>(((Y - 1980) << 25) | (Mo << 21) | (D << 16) | (H << 11) | (Mi << 5) | S2);
  };
  TDateTime t{};
  ASSERT_TRUE(TryDosDateTimeToDateTime(Dos(2024, 2, 29, 23, 59, 29), t));
  EXPECT_EQ(t, (TDateTime{2024, 2, 29, 23, 59, 58, 0}));
  EXPECT_TRUE(TryDosDateTimeToDateTime(Dos(2000, 2, 29, 0, 0, 0), t));
  // The year field has seven bits, so 1980 + 127 = 2107 is the last year it can hold.
  EXPECT_TRUE(TryDosDateTimeToDateTime(Dos(2107, 12, 31, 0, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2023, 2, 29, 0, 0, 0), t));
  // 2100 is divisible by 100 but not by 400, so it has no 29 February. 2000, divisible by 400,
  // does.
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2100, 2, 29, 0, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 0, 1, 0, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 13, 1, 0, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 4, 31, 0, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 4, 0, 0, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 4, 1, 24, 0, 0), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 4, 1, 0, 60, 0), t));
  // A halved-seconds value of 30 means 60 seconds, which is out of range.
  EXPECT_FALSE(TryDosDateTimeToDateTime(Dos(2024, 4, 1, 0, 0, 30), t));
  EXPECT_FALSE(TryDosDateTimeToDateTime(0, t)); // all zero: month 0
}

TEST(Extract, FilesGetTheEntrysTimeAsLocalTime) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("dated.txt", Bytes("d")), Entry("undated.txt", Bytes("u"))};
  A.Entries[0].ModifiedDateTime = (44u << 25 | 7u << 21 | 14u << 16) | (13u << 11 | 45u << 5 | 29u); // 2024-07-14 13:45:58
  A.Entries[1].ModifiedDateTime = (44u << 25 | 4u << 21 | 31u << 16);                                 // 31 April
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  const TFileTimes t = GetFileTimesLocal(dir / "dated.txt");
  ASSERT_TRUE(t.Valid);
  // The entry's time is applied as local time, so reading the file times back in local time gives
  // the same fields.
  EXPECT_EQ(t.LastWriteLocal, (TDateTime{2024, 7, 14, 13, 45, 58, 0}));
  const TFileTimes u = GetFileTimesLocal(dir / "undated.txt");
  ASSERT_TRUE(u.Valid);
  EXPECT_GE(u.LastWriteLocal.Year, 2025); // left as the file system set it
}

TEST(Extract, MsDosHostsSetTheReadOnlyAttribute) {
  TTempDir dir;
  TTestArchive A;
  A.Entries = {Entry("dos-ro.txt", Bytes("r")), Entry("unix-ro.txt", Bytes("u")), Entry("dos-plain.txt", Bytes("p"))};
  // 0x21 differs from 0x20 only in its lowest bit, and that bit is what these checks expect to see
  // as faReadOnly.
  A.Entries[0].ExternalAttributes = 0x21;
  A.Entries[1].ExternalAttributes = 0x21;
  A.Entries[1].MadeByVersion = 0x0314; // Unix
  A.Entries[2].ExternalAttributes = 0x20;
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  EXPECT_TRUE(GetFileAttributesWord(dir / "dos-ro.txt") & faReadOnly);
  // The same attributes from a Unix host are ignored, so the file is not made read-only.
  EXPECT_FALSE(GetFileAttributesWord(dir / "unix-ro.txt") & faReadOnly);
  EXPECT_FALSE(GetFileAttributesWord(dir / "dos-plain.txt") & faReadOnly);
}

TEST(Extract, AnEmptyNameMakesNoFile) {
  TTempDir dir;
  TTestArchive A;
  // The entry with an empty name produces no file and no event, and extraction goes on to
  // after.txt.
  A.Entries = {Entry("", Bytes("x")), Entry("after.txt", Bytes("a"))};
  TOpenArchive z(A);
  z.Zip.ExtractAll(dir.Str());
  EXPECT_EQ(z.Progress.Events.size(), 1u);
  EXPECT_TRUE(FileExists(dir / "after.txt"));
}

} // namespace
