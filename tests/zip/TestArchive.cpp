/*
 * Builds zip archive bytes in memory for tests, plus helpers for test data, raw deflate and
 * CRC-32. Lay writes the optional prefix, then for each entry a local header, name, local extra,
 * stored data and optional data descriptor, then one central header per entry and an end record.
 * Build, LocalOffsets and DirectoryOffset each rerun Lay and return one part of its result.
 * Offsets are counted from the end of the prefix, so a prefix shifts every real position without
 * the headers knowing.
 */
#include "tests/zip/TestArchive.h"

#include <zlib.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "rtl/Stream.h"

TBytes Bytes(std::string_view Text) { return TBytes(Text.begin(), Text.end()); }

// Appends words chosen by a seeded Mersenne twister, sometimes followed by a digit, until at least
// Size bytes exist, then cuts back to Size, so one Seed always gives the same bytes. The longest
// step is "charlie " plus a digit, 9 bytes, so the overshoot is at most 8 and the Size + 16
// reservation avoids a reallocation.
TBytes Pattern(std::size_t Size, std::uint32_t Seed) {
  std::mt19937 Rng(Seed);
  static const char* Words[] = {"alpha ", "bravo ", "charlie ", "delta\n", "echo ", "foxtrot ", "golf, ", "hotel "};
  TBytes Out;
  Out.reserve(Size + 16);
  while (Out.size() < Size) {
    const char* w = Words[Rng() % 8];
    Out.insert(Out.end(), w, w + std::char_traits<char>::length(w));
    if (Rng() % 4 == 0) Out.push_back(static_cast<std::uint8_t>('0' + Rng() % 10));
  }
  Out.resize(Size);
  return Out;
}

TBytes RandomBytes(std::size_t Size, std::uint32_t Seed) {
  std::mt19937 Rng(Seed);
  TBytes Out(Size);
  // Each byte keeps only the low 8 bits of a 32-bit draw.
  for (auto& b : Out) b = static_cast<std::uint8_t>(Rng());
  return Out;
}

TBytes RawDeflate(const TBytes& Data, int Level) {
  z_stream z{};
  // Window bits -15 select raw deflate with no zlib header or trailer, the form stored for zip
  // method 8.
  if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // deflateBound plus slack lets one Z_FINISH call finish the stream; any result other than
  // Z_STREAM_END throws.
  TBytes Out(deflateBound(&z, static_cast<uLong>(Data.size())) + 16);
  z.next_in = const_cast<Bytef*>(Data.data());
  z.avail_in = static_cast<uInt>(Data.size());
  z.next_out = Out.data();
  z.avail_out = static_cast<uInt>(Out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  Out.resize(z.total_out);
  deflateEnd(&z);
  return Out;
}

std::uint32_t Crc32(const TBytes& Data) {
  // Starting from 0 gives the standard CRC-32; empty data yields 0.
  return static_cast<std::uint32_t>(crc32(0, Data.data(), static_cast<uInt>(Data.size())));
}

TTestEntry Entry(std::string Name, TBytes Data, std::uint16_t Method) {
  TTestEntry E;
  E.Name = std::move(Name);
  E.Data = std::move(Data);
  E.Method = Method;
  return E;
}

TTestEntry Folder(std::string Name) {
  TTestEntry E = Entry(std::move(Name), {});
  // 0x10 is the MS-DOS directory attribute; the entry is stored with no data.
  E.ExternalAttributes = 0x10;
  return E;
}

namespace {

struct TOut {
  TBytes B;
  // Little-endian output; U16 keeps only the low 16 bits of v.
  void U16(std::uint32_t v) {
    B.push_back(static_cast<std::uint8_t>(v));
    B.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Raw(const TBytes& b) { B.insert(B.end(), b.begin(), b.end()); }
  void Raw(const std::string& s) { B.insert(B.end(), s.begin(), s.end()); }
};

// Compressed, when set, is written as is whatever Method says; method 8 deflates Data, and every
// other method writes Data unchanged.
TBytes StoredData(const TTestEntry& E) {
  if (E.Compressed) return *E.Compressed;
  return E.Method == 8 ? RawDeflate(E.Data) : E.Data;
}

struct TLayout {
  TBytes Bytes;
  // Offsets holds one local header offset per entry and Directory the central directory start,
  // both relative to the end of the prefix.
  std::vector<std::uint32_t> Offsets;
  std::uint32_t Directory = 0;
};

TLayout Lay(const TTestArchive& A) {
  TOut o;
  TLayout L;
  o.Raw(A.Prefix);
  std::vector<TBytes> Datas;
  for (const TTestEntry& E : A.Entries) {
    const TBytes Data = StoredData(E);
    // A Crc override goes into the local header, the descriptor and the central header alike;
    // otherwise the CRC is taken from the uncompressed Data.
    const std::uint32_t Crc = E.Crc.value_or(Crc32(E.Data));
    // With a 10-byte prefix the first entry sits at byte 10 but is recorded and written as offset
    // 0.
    L.Offsets.push_back(static_cast<std::uint32_t>(o.B.size() - A.Prefix.size()));
    o.U32(E.LocalSignature.value_or(0x04034B50));
    o.U16(20);
    // Bit 3 is ORed onto Flag whenever Descriptor is set, in both headers.
    o.U16(E.Flag | (E.Descriptor ? 0x0008 : 0));
    o.U16(E.Method);
    o.U32(E.ModifiedDateTime);
    o.U32(E.Descriptor ? 0 : Crc);
    o.U32(E.Descriptor ? 0 : static_cast<std::uint32_t>(Data.size()));
    // LocalUncompressedSize overrides the local value even when Descriptor would make it 0.
    o.U32(E.LocalUncompressedSize.value_or(E.Descriptor ? 0 : static_cast<std::uint32_t>(E.Data.size())));
    // The local header always carries Name, never CentralName. Its fixed part is 30 bytes, so for
    // "a.txt" with no extra the data begins at 35.
    o.U16(static_cast<std::uint32_t>(E.Name.size()));
    o.U16(static_cast<std::uint32_t>(E.LocalExtra.size()));
    o.Raw(E.Name);
    o.Raw(E.LocalExtra);
    o.Raw(Data);
    // The descriptor repeats the CRC, the stored size and the uncompressed size after the data.
    if (E.Descriptor) {
      o.U32(0x08074B50);
      o.U32(Crc);
      o.U32(static_cast<std::uint32_t>(Data.size()));
      o.U32(static_cast<std::uint32_t>(E.Data.size()));
    }
    // Keeps the stored bytes so that the central compressed size is measured without deflating
    // again.
    Datas.push_back(Data);
  }
  L.Directory = static_cast<std::uint32_t>(o.B.size() - A.Prefix.size());
  const std::size_t DirectoryStart = o.B.size();
  for (std::size_t i = 0; i < A.Entries.size(); ++i) {
    const TTestEntry& E = A.Entries[i];
    // CentralName changes only the central header, letting the two headers disagree.
    const std::string& Name = E.CentralName ? *E.CentralName : E.Name;
    o.U32(0x02014B50);
    o.U16(E.MadeByVersion);
    o.U16(20);
    o.U16(E.Flag | (E.Descriptor ? 0x0008 : 0));
    o.U16(E.CentralMethod.value_or(E.Method));
    o.U32(E.ModifiedDateTime);
    // The central CRC is written even for descriptor entries, whose local CRC is 0.
    o.U32(E.Crc.value_or(Crc32(E.Data)));
    o.U32(E.CentralCompressedSize.value_or(static_cast<std::uint32_t>(Datas[i].size())));
    o.U32(E.CentralUncompressedSize.value_or(static_cast<std::uint32_t>(E.Data.size())));
    o.U16(static_cast<std::uint32_t>(Name.size()));
    o.U16(static_cast<std::uint32_t>(E.CentralExtra.size()));
    o.U16(static_cast<std::uint32_t>(E.Comment.size()));
    // Disk number start, then internal attributes, both 0.
    o.U16(0);
    o.U16(0);
    o.U32(E.ExternalAttributes);
    o.U32(L.Offsets[i]);
    o.Raw(Name);
    o.Raw(E.CentralExtra);
    o.Raw(E.Comment);
  }
  // Measured from the absolute start of the directory, so the prefix does not affect the size.
  const auto DirectorySize = static_cast<std::uint32_t>(o.B.size() - DirectoryStart);
  o.U32(0x06054B50);
  o.U16(0);
  o.U16(0);
  // One EndEntryCount override sets both the entries-on-this-disk and the total count.
  o.U16(A.EndEntryCount.value_or(static_cast<std::uint16_t>(A.Entries.size())));
  o.U16(A.EndEntryCount.value_or(static_cast<std::uint16_t>(A.Entries.size())));
  o.U32(DirectorySize);
  o.U32(A.EndDirectoryOffset.value_or(L.Directory));
  // EndCommentLength may disagree with the number of comment bytes actually written.
  o.U16(A.EndCommentLength.value_or(static_cast<std::uint16_t>(A.ArchiveComment.size())));
  o.Raw(A.ArchiveComment);
  o.Raw(A.Trailer);
  L.Bytes = std::move(o.B);
  return L;
}

} // namespace

// Each of the three calls lays out the whole archive again, deflating every method-8 entry anew.
TBytes TTestArchive::Build() const { return Lay(*this).Bytes; }
std::vector<std::uint32_t> TTestArchive::LocalOffsets() const { return Lay(*this).Offsets; }
std::uint32_t TTestArchive::DirectoryOffset() const { return Lay(*this).Directory; }

void WriteFileBytes(const String& Path, const TBytes& Data) {
  TFileStream f(Path, fmCreate);
  // The size passes through a 32-bit count.
  f.WriteBuffer(Data.data(), static_cast<std::int32_t>(Data.size()));
}

TBytes ReadFileBytes(const String& Path) {
  TFileStream f(Path, fmOpenRead | fmShareDenyNone);
  // The size is read once; an empty file skips ReadBuffer.
  TBytes Out(static_cast<std::size_t>(f.Size()));
  if (!Out.empty()) f.ReadBuffer(Out.data(), static_cast<std::int32_t>(Out.size()));
  return Out;
}
