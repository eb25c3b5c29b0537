#pragma once
// Format notes, used by the reader's sources only.
//
// Every number in an archive is little-endian and is read one field at a
// time. An exact read that comes back short means the archive ends inside a
// structure: "Error reading zip file".
#include <cstdint>

#include "rtl/Stream.h"
#include "zip/ZipTypes.h"

constexpr std::uint32_t SignatureEndRecord = 0x06054B50;     // + 18 bytes + comment
constexpr std::uint32_t SignatureCentralHeader = 0x02014B50; // + 42 bytes + name + extra + comment
constexpr std::uint32_t SignatureLocalHeader = 0x04034B50;   // + 26 bytes + name + extra + data

// The fixed messages of the reader.
inline constexpr const char16_t* SZipErrorRead = u"Error reading zip file";
inline constexpr const char16_t* SZipInvalidArgument = u"Invalid argument";
inline constexpr const char16_t* SZipStreamReadError = u"Stream read error";
inline constexpr const char16_t* SZipInvalidCentralHeader = u"Invalid Zip Central Header signature";
inline constexpr const char16_t* SZipInvalidLocalHeader = u"Invalid Zip Local Header signature";
inline constexpr const char16_t* SZipNotOpen = u"File must be open";
inline constexpr const char16_t* SZipNotOpenForReading = u"File must be open for reading";
inline constexpr const char16_t* SZipNotOpenForWriting = u"File must be open for writing";
inline constexpr const char16_t* SZipNotEmpty = u"Zip file must be empty";
inline constexpr const char16_t* SZipFileNotFound = u"The specified file was not found";

// Reads Count bytes, repeating short reads; fails with EZipException
// "Error reading zip file" when the stream ends first.
inline void ReadZipBytes(TStream& Stream, void* Buffer, std::int64_t Count) {
  auto* p = static_cast<std::uint8_t*>(Buffer);
  while (Count > 0) {
    const auto Piece = static_cast<std::int32_t>(Count < 0x40000000 ? Count : 0x40000000);
    const std::int32_t n = Stream.Read(p, Piece);
    if (n <= 0) throw EZipException(SZipErrorRead);
    p += n;
    Count -= n;
  }
}

inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void ReadZipField(TStream& Stream, std::uint16_t& Field) {
  std::uint8_t b[2];
  ReadZipBytes(Stream, b, 2);
  Field = GetU16(b);
}
inline void ReadZipField(TStream& Stream, std::uint32_t& Field) {
  std::uint8_t b[4];
  ReadZipBytes(Stream, b, 4);
  Field = GetU32(b);
}
inline void ReadZipField(TStream& Stream, TBytes& Field, std::uint16_t Length) {
  Field.assign(Length, 0);
  ReadZipBytes(Stream, Field.data(), Length);
}

// The four signature bytes, read without the exact-read test: a short read
// leaves zeros and so never matches.
inline std::uint32_t ReadZipSignature(TStream& Stream) {
  std::uint8_t b[4] = {};
  std::int32_t Got = 0;
  while (Got < 4) {
    const std::int32_t n = Stream.Read(b + Got, 4 - Got);
    if (n <= 0) break;
    Got += n;
  }
  return GetU32(b);
}
