// The inflate stream, the stored pass-through and the handler table.
#include <gtest/gtest.h>
#include <zlib.h>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "tests/zip/ExpectFailure.h"
#include "tests/zip/TestArchive.h"
#include "zip/StoredStream.h"
#include "zip/ZStream.h"
#include "zip/ZipCompression.h"
#include "zip/ZipFile.h"

namespace {

// Compressed bytes between a head and a tail, as in an archive.
struct TDeflatedSource {
  // Packed must stay declared after Plain, because its initializer reads Plain. Source holds Head
  // filler bytes of 0xAA, Packed and the tail, and is left on Packed's first byte.
  TBytes Plain, Packed;
  TMemoryStream Source;
  static constexpr int Head = 7;

  // The default tail begins with the central header signature, as archive bytes would after an
  // entry's data.
  explicit TDeflatedSource(TBytes Data, const char* Tail = "PK\x01\x02 tail")
      : Plain(std::move(Data)), Packed(RawDeflate(Plain)) {
    TBytes All(Head, 0xAA);
    All.insert(All.end(), Packed.begin(), Packed.end());
    const TBytes t = Bytes(Tail);
    All.insert(All.end(), t.begin(), t.end());
    Source.Write(All.data(), static_cast<std::int32_t>(All.size()));
    Source.SetPosition(Head);
  }
  // Position of the first tail byte, where inflating the whole entry should leave Source.
  std::int64_t DataEnd() const { return Head + static_cast<std::int64_t>(Packed.size()); }
};

TBytes ReadAll(TStream& s, std::int32_t Piece) {
  TBytes Out, Buf(static_cast<std::size_t>(Piece));
  // Stops at the first read that returns 0 or less.
  for (std::int32_t n; (n = s.Read(Buf.data(), Piece)) > 0;) Out.insert(Out.end(), Buf.begin(), Buf.begin() + n);
  return Out;
}

TEST(ZDecompressionStream, InflatesAndGivesBackWhatFollowsTheData) {
  TDeflatedSource d(Pattern(100000));
  TZDecompressionStream z(d.Source, -15);
  EXPECT_EQ(d.Source.Position(), TDeflatedSource::Head); // nothing read at creation
  TBytes Buf(150000);
  EXPECT_EQ(z.Read(Buf.data(), 150000), 100000);
  Buf.resize(100000);
  EXPECT_EQ(Buf, d.Plain);
  // The source ends exactly at the end of the compressed data, not somewhere in the tail.
  EXPECT_EQ(d.Source.Position(), d.DataEnd());
  EXPECT_EQ(z.Position(), 100000);
  EXPECT_EQ(z.Read(Buf.data(), 10), 0); // after the end
  // A read after the end neither returns data nor moves the source.
  EXPECT_EQ(d.Source.Position(), d.DataEnd());
}

TEST(ZDecompressionStream, AReadOfNothingReadsNothing) {
  TDeflatedSource d(Pattern(1000));
  TZDecompressionStream z(d.Source, -15);
  int Progress = 0;
  z.SetOnProgress([&](TCustomZStream&) { ++Progress; });
  std::uint8_t b;
  // A zero-byte read returns 0, does not move the source and fires no progress.
  EXPECT_EQ(z.Read(&b, 0), 0);
  EXPECT_EQ(d.Source.Position(), TDeflatedSource::Head);
  EXPECT_EQ(Progress, 0);
}

TEST(ZDecompressionStream, ReadsOnWhereItLeftTheSharedSource) {
  TDeflatedSource d(Pattern(300000));
  TZDecompressionStream z(d.Source, -15);
  TBytes Out, Buf(7000);
  for (std::int32_t n; (n = z.Read(Buf.data(), 7000)) > 0;) {
    Out.insert(Out.end(), Buf.begin(), Buf.begin() + n);
    // Output still matches, so the stream restores its own source position before each read from
    // the shared source.
    d.Source.SetPosition(1); // someone else reads the archive meanwhile
  }
  EXPECT_EQ(Out, d.Plain);
}

TEST(ZDecompressionStream, ProgressOncePerRefillFirstAtPositionZero) {
  TDeflatedSource d(RandomBytes(200000)); // compressed a little over 200,000 bytes
  // Random bytes barely compress; these bounds place the packed data between three and four
  // 65,536-byte chunks, which leads to four refills and four progress calls.
  ASSERT_GT(d.Packed.size(), 3u * 65536);
  ASSERT_LE(d.Packed.size(), 4u * 65536);
  TZDecompressionStream z(d.Source, -15);
  std::vector<std::int64_t> At;
  z.SetOnProgress([&](TCustomZStream& Sender) {
    EXPECT_EQ(&Sender, &z);
    At.push_back(Sender.Position());
  });
  TBytes Buf(200000);
  z.ReadBuffer(Buf.data(), 200000);
  EXPECT_EQ(Buf, d.Plain);
  ASSERT_EQ(At.size(), 4u);
  // The first progress call comes before any output, at position 0; each later one is strictly
  // further on.
  EXPECT_EQ(At[0], 0);
  for (std::size_t i = 1; i < At.size(); ++i) EXPECT_GT(At[i], At[i - 1]);
}

// Counts how far into the source anything was read.
class TWatchedSource : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  // Highest source position reached after any Read; the using line keeps the other Read overloads
  // visible.
  std::int64_t Furthest = 0;
  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    const std::int32_t n = TMemoryStream::Read(Buffer, Count);
    Furthest = std::max(Furthest, Position());
    return n;
  }
  using TMemoryStream::Read;
};

// The expected input size changes how far the source is read, never what is
// delivered or when progress comes, whether the size is right or not.
TEST(ZDecompressionStream, AnExpectedInputSizeOnlyBoundsTheReadAhead) {
  const TDeflatedSource d(RandomBytes(200000));
  const auto Packed = static_cast<std::int64_t>(d.Packed.size());
  ASSERT_GT(Packed, 3 * 65536);
  struct TRun {
    TBytes Out;
    std::vector<std::int64_t> At;
    std::int64_t EndPos, Furthest;
  };
  // Builds a fresh copy of the source, sets the expected input size, reads exactly Plain's length
  // in Piece-sized pieces, then makes one read after the end. It records output, progress
  // positions, how far the source was read and where it was left.
  auto Run = [&](std::int64_t Expected, std::int32_t Piece) {
    TWatchedSource Source(d.Source.Bytes());
    Source.SetPosition(TDeflatedSource::Head);
    TZDecompressionStream z(Source, -15);
    z.SetExpectedInput(Expected);
    TRun r;
    z.SetOnProgress([&](TCustomZStream& Sender) { r.At.push_back(Sender.Position()); });
    // As the copy does: exactly the size, in pieces; then one read after the end.
    TBytes Buf(static_cast<std::size_t>(Piece));
    while (r.Out.size() < d.Plain.size()) {
      const auto n = static_cast<std::int32_t>(std::min<std::size_t>(Buf.size(), d.Plain.size() - r.Out.size()));
      z.ReadBuffer(Buf.data(), n);
      r.Out.insert(r.Out.end(), Buf.begin(), Buf.begin() + n);
    }
    // Taken before the read after the end, so it shows how far reading the data alone went.
    r.Furthest = Source.Furthest;
    EXPECT_EQ(z.Read(Buf.data(), Piece), 0);
    r.EndPos = Source.Position();
    return r;
  };
  // 61,440 is just under one 65,536 chunk, 7,000 is small, and 300,000 exceeds the whole output.
  for (std::int32_t Piece : {61440, 7000, 300000}) {
    // Expected 0 is the baseline with no size given.
    const TRun Plain = Run(0, Piece);
    EXPECT_EQ(Plain.Out, d.Plain);
    EXPECT_EQ(Plain.EndPos, d.DataEnd());
    // Exact, tiny, one chunk, between chunks, two chunks, one short, one long and far too long
    // must all match the baseline's output, progress positions and final source position.
    for (std::int64_t Expected : {Packed, std::int64_t{1}, std::int64_t{65536}, std::int64_t{70000},
                                  2 * std::int64_t{65536}, Packed - 1, Packed + 1, Packed + 100000}) {
      SCOPED_TRACE(testing::Message() << "piece " << Piece << ", expected " << Expected);
      const TRun r = Run(Expected, Piece);
      EXPECT_EQ(r.Out, d.Plain);
      EXPECT_EQ(r.At, Plain.At);
      EXPECT_EQ(r.EndPos, d.DataEnd());
      if (Expected == Packed) {
        // Only an exact size keeps the read-ahead from going past the data.
        EXPECT_EQ(r.Furthest, d.DataEnd()); // not one byte further
      }
    }
    EXPECT_GT(Plain.Furthest, d.DataEnd()); // without it the last block runs on into the tail
  }
}

TEST(ZDecompressionStream, SeeksRestartSkipAndRunToTheEnd) {
  TDeflatedSource d(Pattern(50000));
  TZDecompressionStream z(d.Source, -15);
  // Size is 50,000, yet Position stays 0 and reading starts from the first byte.
  EXPECT_EQ(z.Size(), 50000); // and still fresh:
  EXPECT_EQ(z.Position(), 0);
  EXPECT_EQ(ReadAll(z, 4096), d.Plain);

  EXPECT_EQ(z.Seek(0, TSeekOrigin::soBeginning), 0);
  // Seeking to 0 restarts decompression and puts the source back on the first compressed byte.
  EXPECT_EQ(d.Source.Position(), TDeflatedSource::Head);
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soEnd), 50000);
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soBeginning), 0);
  // Forward seeks are done by decompressing and skipping, so 5 from position 0 gives 5.
  EXPECT_EQ(z.Seek(5, TSeekOrigin::soCurrent), 5);
  std::uint8_t b[3];
  z.ReadBuffer(b, 3);
  EXPECT_EQ(TBytes(b, b + 3), TBytes(d.Plain.begin() + 5, d.Plain.begin() + 8));
  EXPECT_EQ(z.Seek(20000, TSeekOrigin::soBeginning), 20000);
  z.ReadBuffer(b, 1);
  EXPECT_EQ(b[0], d.Plain[20000]);
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soCurrent), 20001);
  EXPECT_EQ(z.Seek(100, TSeekOrigin::soBeginning), 20001); // backwards, not to the start: stays

  const String Invalid = u"Invalid ZStream operation!";
  // The rejected seeks and both write overloads raise EZDecompressionError with the same text.
  EXPECT_FAILURE(z.Seek(-1, TSeekOrigin::soCurrent), EZDecompressionError, Invalid);
  EXPECT_FAILURE(z.Seek(1, TSeekOrigin::soEnd), EZDecompressionError, Invalid);
  EXPECT_FAILURE(z.Seek(20001, TSeekOrigin::soBeginning), EZDecompressionError, Invalid);
  EXPECT_FAILURE(z.Write(b, 1), EZDecompressionError, Invalid);
  TBytes Some(4);
  EXPECT_FAILURE(z.Write(Some, 0, 4), EZDecompressionError, Invalid);
  // A target beyond the 50,000 decompressed bytes runs out of data while skipping and fails with a
  // read error.
  EXPECT_FAILURE(z.Seek(60000, TSeekOrigin::soBeginning), EReadError, u"Stream read error");
}

TEST(ZDecompressionStream, ByteArrayReadsLandAtTheOffset) {
  TDeflatedSource d(Pattern(100));
  TZDecompressionStream z(d.Source, -15);
  TBytes Buf(110, 0);
  // The byte-array overload writes its 100 bytes starting at offset 10 of Buf.
  EXPECT_EQ(z.Read(Buf, 10, 100), 100);
  EXPECT_EQ(TBytes(Buf.begin() + 10, Buf.end()), d.Plain);
}

TEST(ZDecompressionStream, CorruptAndShortData) {
  TDeflatedSource d(Pattern(10000));
  TBytes Bad = Bytes("\xFF\xFF\xFF\xFF garbage");
  TMemoryStream BadSource(Bad);
  TZDecompressionStream Corrupt(BadSource, -15);
  std::uint8_t Buf[100];
  // Bytes that are not valid deflate data give zlib's data error text.
  EXPECT_FAILURE(Corrupt.Read(Buf, 100), EZDecompressionError, u"data error");

  TBytes Cut(d.Packed.begin(), d.Packed.begin() + static_cast<std::ptrdiff_t>(d.Packed.size() / 2));
  TMemoryStream CutSource(Cut);
  TZDecompressionStream Short(CutSource, -15);
  TBytes Out(10000);
  // Half of the packed data ends the stream early, so ReadBuffer, which needs all 10,000 bytes,
  // fails with a read error.
  EXPECT_FAILURE(Short.ReadBuffer(Out.data(), 10000), EReadError, u"Stream read error");
}

TEST(ZDecompressionStream, ZlibWrappedDataByDefaultAndAnOwnedSource) {
  const TBytes Plain = Pattern(5000);
  uLongf Length = compressBound(static_cast<uLong>(Plain.size()));
  TBytes Packed(Length);
  ASSERT_EQ(compress(Packed.data(), &Length, Plain.data(), static_cast<uLong>(Plain.size())), Z_OK);
  Packed.resize(Length);
  TMemoryStream Source(Packed);
  // Without window bits the stream decodes compress()'s zlib-wrapped output; 15 on the owning
  // constructor does the same.
  TZDecompressionStream z(Source);
  EXPECT_EQ(ReadAll(z, 1000), Plain);

  // The unique_ptr constructor takes ownership of the source stream.
  TZDecompressionStream Owning(std::make_unique<TMemoryStream>(Packed), 15);
  EXPECT_EQ(ReadAll(Owning, 999), Plain);
}

TEST(ZLibErrors, TextsOfTheResultCodes) {
  EXPECT_EQ(String(ZLibErrorText(Z_ERRNO)), u"file error");
  EXPECT_EQ(String(ZLibErrorText(Z_STREAM_ERROR)), u"stream error");
  EXPECT_EQ(String(ZLibErrorText(Z_DATA_ERROR)), u"data error");
  EXPECT_EQ(String(ZLibErrorText(Z_MEM_ERROR)), u"insufficient memory");
  EXPECT_EQ(String(ZLibErrorText(Z_BUF_ERROR)), u"buffer error");
  EXPECT_EQ(String(ZLibErrorText(Z_VERSION_ERROR)), u"incompatible version");
  EXPECT_STREQ(EZDecompressionError(u"x").ClassName(), "EZDecompressionError");
  // Through a base reference ClassName still reports the derived class.
  const EZLibError& Base = EZDecompressionError(u"x");
  EXPECT_STREQ(Base.ClassName(), "EZDecompressionError");
}

TEST(StoredStream, PassesEverythingToTheArchiveStream) {
  TMemoryStream Archive(Pattern(1000));
  Archive.SetPosition(100);
  // Creating the stream neither moves the archive stream nor changes its position, and it starts
  // where the archive stands.
  TStoredStream s(Archive);
  EXPECT_EQ(s.Position(), 100);
  EXPECT_EQ(s.Size(), 1000); // the archive's, not the entry's
  EXPECT_EQ(Archive.Position(), 100);
  std::uint8_t b[10];
  EXPECT_EQ(s.Read(b, 10), 10);
  EXPECT_EQ(b[0], Pattern(1000)[100]);
  EXPECT_EQ(Archive.Position(), 110);
  // Offsets are the archive's: -5 from its end is 995, so only 5 bytes remain for the next read.
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::soEnd), 995);
  EXPECT_EQ(s.Read(b, 10), 5); // it does not stop at the end of an entry
}

TEST(CompressionHandlers, DisplayTexts) {
  EXPECT_EQ(ZipCompressionToString(TZipCompression::zcStored), u"Stored");
  EXPECT_EQ(ZipCompressionToString(TZipCompression::zcDeflate), u"Deflated");
  // Codes 10, 12, 97 and 98 have names; 11 and 255 fall back to "Unknown".
  EXPECT_EQ(ZipCompressionToString(static_cast<TZipCompression>(10)), u"Imploded(TERSE)");
  EXPECT_EQ(ZipCompressionToString(static_cast<TZipCompression>(12)), u"BZIP2");
  EXPECT_EQ(ZipCompressionToString(static_cast<TZipCompression>(97)), u"WavPack");
  EXPECT_EQ(ZipCompressionToString(static_cast<TZipCompression>(98)), u"PPMd version I, Rev 1");
  EXPECT_EQ(ZipCompressionToString(static_cast<TZipCompression>(11)), u"Unknown");
  EXPECT_EQ(ZipCompressionToString(static_cast<TZipCompression>(255)), u"Unknown");
}

TEST(CompressionHandlers, BuiltinsAreStoredAndDeflatedOnly) {
  // Lookup returns a pair whose second member is set for stored and deflate; any other method is
  // not registered and throws EListError.
  EXPECT_TRUE(FindCompressionHandler(TZipCompression::zcStored).second);
  EXPECT_TRUE(FindCompressionHandler(TZipCompression::zcDeflate).second);
  EXPECT_FAILURE(FindCompressionHandler(TZipCompression::zcBZIP2), EListError, u"Item not found");
  EXPECT_FAILURE(FindCompressionHandler(TZipCompression::zcDeflate64), EListError, u"Item not found");
}

TEST(CompressionHandlers, RegisteringAgainReplacesThePair) {
  TTestArchive A;
  TTestEntry E;
  E.Name = "a.txt";
  E.Data = Bytes("abc");
  A.Entries = {E};
  TMemoryStream Archive(A.Build());
  TZipFile z;
  z.Open(Archive, zmRead);

  // The table is reached through static functions, so the replacement would reach every TZipFile;
  // saving the built-in pair lets it be restored for later tests.
  const TCompressionHandler Builtin = FindCompressionHandler(TZipCompression::zcStored);
  int Calls = 0;
  // Only the second member of the pair is given here; the first is null.
  TZipFile::RegisterCompressionHandler(
      TZipCompression::zcStored, nullptr,
      [&](TStream& In, TZipFile& Zip, const TZipHeader& Header) -> std::unique_ptr<TStream> {
        ++Calls;
        EXPECT_EQ(&Zip, &z);
        EXPECT_EQ(Header.FileName, Bytes("a.txt")); // the local header
        // 30 fixed local header bytes plus the 5 name bytes, with no extra field.
        EXPECT_EQ(In.Position(), 30 + 5);            // on the first data byte
        return std::make_unique<TMemoryStream>(Bytes("xyz"));
      });
  TBytes Got;
  // The handler delivers "xyz", whose CRC differs from the header's CRC of "abc", so the read
  // fails.
  EXPECT_FAILURE(z.Read(0, Got), EZipException, u"CRC-32 mismatch in the entry \"a.txt\"");
  TZipFile::RegisterCompressionHandler(TZipCompression::zcStored, Builtin.first, Builtin.second);
  // Restoring the pair makes the same open archive read correctly; the replacement ran once, for
  // the failed read only.
  EXPECT_EQ(Calls, 1);
  z.Read(0, Got);
  EXPECT_EQ(Got, Bytes("abc"));
}

} // namespace
