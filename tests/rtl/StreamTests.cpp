/*
 * Tests the stream classes. TFileStream's read-ahead is compared with TMemoryStream over a seeded
 * random mix of reads and seeks. A write after a read must land at the logical position. Open and
 * create failures must raise the named errors. Two TMemoryStream subclasses shorten reads or
 * writes to drive the base TStream's ReadBuffer and CopyFrom.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "tests/rtl/TempDir.h"

namespace {

TBytes Pattern(std::size_t n) {
  TBytes b(n);
  // Adding i>>8 breaks the period of 256 that i*7 alone would have. For byte 256, 1792 + 1 = 1793
  // truncates to 1, not 0.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  return b;
}

void WriteFile(const std::filesystem::path& p, const TBytes& b) {
  // Binary mode writes the bytes unchanged on every system.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Mixed small and large reads and seeks through the read-ahead must deliver
// exactly what a plain memory stream delivers.
TEST(FileStream, ReadsAndSeeksMatchAMemoryStream) {
  TTempDir dir;
  const TBytes data = Pattern(100000);
  WriteFile(dir.path() / "a.bin", data);
  TFileStream f(dir / "a.bin", fmOpenRead | fmShareDenyWrite);
  TMemoryStream m(data);
  EXPECT_EQ(f.Size(), 100000);

  // The fixed seed repeats the same 2000 steps on each run, so a failure reproduces. Both
  // 70000-byte buffers fit the largest read of case 1.
  std::mt19937 rng(42);
  std::vector<std::uint8_t> bf(70000), bm(70000);
  for (int step = 0; step < 2000; ++step) {
    switch (rng() % 4) {
      case 0: { // small header-like reads
        int n = 1 + rng() % 8;
        ASSERT_EQ(f.Read(bf.data(), n), m.Read(bm.data(), n));
        ASSERT_TRUE(std::equal(bf.begin(), bf.begin() + n, bm.begin()));
        break;
      }
      case 1: { // reads larger than the read-ahead
        int n = 1 + rng() % 70000;
        // Near the end, got can be smaller than n, so only the bytes actually read are compared.
        int got = f.Read(bf.data(), n);
        ASSERT_EQ(got, m.Read(bm.data(), n));
        ASSERT_TRUE(std::equal(bf.begin(), bf.begin() + got, bm.begin()));
        break;
      }
      case 2: {
        // Targets up to 100099 can lie past the 100000-byte end. Both streams must still report
        // the same resulting position.
        std::int64_t to = rng() % 100100;
        ASSERT_EQ(f.Seek(to, TSeekOrigin::soBeginning), m.Seek(to, TSeekOrigin::soBeginning));
        break;
      }
      default: {
        std::int64_t by = static_cast<std::int64_t>(rng() % 200) - 100;
        // A backward step that would pass position 0 is dropped to a zero step, so neither stream
        // is asked for a negative position.
        if (m.Position() + by < 0) by = 0;
        ASSERT_EQ(f.Seek(by, TSeekOrigin::soCurrent), m.Seek(by, TSeekOrigin::soCurrent));
      }
    }
    ASSERT_EQ(f.Position(), m.Position());
  }
  // Seeking 4 back from the end of 100000 bytes gives 99996.
  EXPECT_EQ(f.Seek(-4, TSeekOrigin::soEnd), 99996);
}

TEST(FileStream, WriteAfterReadLandsAtTheLogicalPosition) {
  TTempDir dir;
  WriteFile(dir.path() / "w.bin", Pattern(10000));
  {
    TFileStream f(dir / "w.bin", fmOpenReadWrite);
    std::uint8_t b[4];
    f.ReadBuffer(b, 2); // fills the read-ahead well past position 2
    // The write goes to position 2 even though the read-ahead holds bytes beyond it. The next
    // one-byte read then comes from position 4.
    f.WriteBuffer("XY", 2);
    f.ReadBuffer(b, 1);
    EXPECT_EQ(b[0], Pattern(10000)[4]);
    f.Seek(2, TSeekOrigin::soBeginning);
    f.ReadBuffer(b, 2); // must see the write, not stale read-ahead
    EXPECT_EQ(b[0], 'X');
    EXPECT_EQ(b[1], 'Y');
  }
  // After the stream is destroyed, the file itself must hold X and Y at offsets 2 and 3.
  std::ifstream in(dir.path() / "w.bin", std::ios::binary);
  std::string s(4, '\0');
  in.read(s.data(), 4);
  EXPECT_EQ(s.substr(2), "XY");
}

TEST(FileStream, CreateTruncatesAndOpenErrorsNameTheFile) {
  TTempDir dir;
  WriteFile(dir.path() / "old.bin", Pattern(500));
  {
    // fmCreate on an existing file empties it.
    TFileStream f(dir / "old.bin", fmCreate | fmShareExclusive);
    EXPECT_EQ(f.Size(), 0);
  }
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "old.bin"), 0u);

  try {
    TFileStream f(dir / "missing.bin", fmOpenRead | fmShareDenyWrite);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    const std::string msg = StrToUtf8(e.Message());
    // rfind with start 0 matches only at offset 0, so this checks that the message begins with
    // that text.
    EXPECT_EQ(msg.rfind("Cannot open file \"", 0), 0u) << msg;
    // The quoted name is followed by a full stop and a space, so more text comes after the name.
    EXPECT_NE(msg.find("missing.bin\". "), std::string::npos) << msg;
  }
  // A folder is not a file.
  EXPECT_THROW(TFileStream(dir.Str(), fmOpenRead), EFOpenError);
  // fmCreate does not make missing parent folders; it raises EFCreateError instead.
  EXPECT_THROW(TFileStream(dir / "no\\such\\dir\\x.bin", fmCreate), EFCreateError);
}

// A stream that hands out at most 3 bytes per call, like a slow source.
class TTrickle : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  using TMemoryStream::Read;
  // Caps each read at 3 bytes and counts the calls.
  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    ++Calls;
    return TMemoryStream::Read(Buffer, Count < 3 ? Count : 3);
  }
  int Calls = 0;
};

TEST(Stream, ReadBufferRepeatsShortReadsAndFailsOnlyAtTheEnd) {
  TTrickle s(Pattern(10));
  std::uint8_t b[10];
  // Eight bytes arrive as 3, 3 and 2, so Read is called three times.
  s.ReadBuffer(b, 8);
  EXPECT_EQ(s.Calls, 3);
  EXPECT_EQ(b[7], Pattern(10)[7]);
  try {
    // Only 2 of the 10 bytes remain, so asking for 3 raises EReadError once Read returns 0.
    s.ReadBuffer(b, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
}

// Writes in pieces and records their sizes.
class TPieceRecorder : public TMemoryStream {
public:
  using TMemoryStream::Write;
  // When Limit is set and Count exceeds it, this reports Limit bytes written but stores nothing,
  // so the caller sees a short write.
  std::int32_t Write(const void* Buffer, std::int32_t Count) override {
    Pieces.push_back(Count);
    return Limit >= 0 && Count > Limit ? Limit : TMemoryStream::Write(Buffer, Count);
  }
  std::vector<std::int32_t> Pieces;
  std::int32_t Limit = -1;
};

TEST(Stream, CopyFromMovesExactlyCountInPiecesOf61440) {
  TMemoryStream src(Pattern(200000));
  src.Seek(10, TSeekOrigin::soBeginning);
  TPieceRecorder dst;
  EXPECT_EQ(dst.CopyFrom(src, 150000), 150000);
  // 150000 is 61440 + 61440 + 27120, so the copy uses two full pieces and a remainder.
  EXPECT_EQ((std::vector<std::int32_t>{61440, 61440, 27120}), dst.Pieces);
  // The source started at 10 and moved forward exactly 150000 bytes.
  EXPECT_EQ(src.Position(), 150010);
  EXPECT_TRUE(std::equal(dst.Bytes().begin(), dst.Bytes().end(), Pattern(200000).begin() + 10));

  TMemoryStream shortSrc(Pattern(100));
  TPieceRecorder d2;
  // Asking for 101 bytes from a 100-byte source raises EReadError.
  EXPECT_THROW(d2.CopyFrom(shortSrc, 101), EReadError);

  TMemoryStream src3(Pattern(100));
  TPieceRecorder full;
  full.Limit = 50;
  try {
    // The first piece of 100 is answered with 50, which raises EWriteError.
    full.CopyFrom(src3, 100);
    FAIL();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Stream write error");
  }
}

TEST(Stream, GenericSizeRestoresThePosition) {
  TMemoryStream m(Pattern(50));
  m.Seek(20, TSeekOrigin::soBeginning);
  // The qualified call skips the virtual dispatch to TMemoryStream's size, so the base method must
  // return 50 and put the position back at 20.
  EXPECT_EQ(m.TStream::GetSize(), 50);
  EXPECT_EQ(m.Position(), 20);
}

} // namespace
