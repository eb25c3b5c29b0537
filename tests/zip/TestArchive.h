#pragma once
// A small zip writer for the reader's tests: every field of every header can
// be set, so that damaged and unusual archives are as easy to make as good ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/String.h"

TBytes Bytes(std::string_view Text);
TBytes Pattern(std::size_t Size, std::uint32_t Seed = 1);  // varied, compressible bytes
TBytes RandomBytes(std::size_t Size, std::uint32_t Seed = 1); // incompressible
TBytes RawDeflate(const TBytes& Data, int Level = 6);
std::uint32_t Crc32(const TBytes& Data);

// Data in the local header and central header, as a writer would produce it;
// the optional members override what would be written.
struct TTestEntry {
  std::string Name;                 // raw name bytes, both headers
  TBytes Data;                      // uncompressed content
  std::uint16_t Method = 0;         // 0 stored, 8 deflated (compressed here); others: Data as is
  std::uint16_t Flag = 0x0800;      // UTF-8 names by default
  std::uint16_t MadeByVersion = 20; // host 0: MS-DOS
  std::uint32_t ExternalAttributes = 0x20;
  std::uint32_t ModifiedDateTime = 0x58A66C21; // 2024-05-06 13:33:02
  bool Descriptor = false;          // flag bit 3: local CRC and sizes 0, data descriptor after the data
  TBytes LocalExtra, CentralExtra, Comment;
  std::optional<std::string> CentralName;
  std::optional<TBytes> Compressed; // the bytes stored as the entry's data
  std::optional<std::uint32_t> Crc, CentralUncompressedSize, LocalUncompressedSize, CentralCompressedSize;
  std::optional<std::uint16_t> CentralMethod;
  std::optional<std::uint32_t> LocalSignature;
};

// A file with its content (Method 0 stored, 8 deflated), and a folder entry
// (MS-DOS folder attribute; the name should end in '/').
TTestEntry Entry(std::string Name, TBytes Data, std::uint16_t Method = 0);
TTestEntry Folder(std::string Name);

struct TTestArchive {
  std::vector<TTestEntry> Entries;
  TBytes Prefix;                    // bytes before the first local header (offsets not adjusted)
  TBytes ArchiveComment;
  std::optional<std::uint16_t> EndEntryCount, EndCommentLength;
  std::optional<std::uint32_t> EndDirectoryOffset;
  TBytes Trailer;                   // bytes after the end record's comment

  TBytes Build() const;
  // Where each entry's local header and the central directory start in Build()'s bytes.
  std::vector<std::uint32_t> LocalOffsets() const;
  std::uint32_t DirectoryOffset() const;
};

// Writes Data to a file named by the core's path.
void WriteFileBytes(const String& Path, const TBytes& Data);
TBytes ReadFileBytes(const String& Path);
