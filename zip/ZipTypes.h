#pragma once
// The reader's records and its exception: the open state, one entry's header
// and the fixed part of the end-of-central-directory record.
#include <cstdint>

#include "rtl/Exceptions.h"
#include "rtl/String.h"

RTL_DECLARE_EXCEPTION(EZipException, Exception);

enum TZipMode { zmClosed, zmRead, zmReadWrite, zmWrite };

// One entry's header. The catalogue fills it from the central directory
// header; the local-header reader fills the fields a local header has and
// leaves the others 0 or empty. Fields in central-header order.
struct TZipHeader {
  std::uint16_t MadeByVersion = 0;      // high byte: host system, 0 = MS-DOS
  std::uint16_t RequiredVersion = 0;
  std::uint16_t Flag = 0;               // bit 3: data descriptor; bit 11: UTF-8 names
  std::uint16_t CompressionMethod = 0;
  std::uint32_t ModifiedDateTime = 0;   // MS-DOS time in the low word, date in the high word
  std::uint32_t CRC32 = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::uint16_t FileNameLength = 0;
  std::uint16_t ExtraFieldLength = 0;
  std::uint16_t FileCommentLength = 0;
  std::uint16_t DiskNumberStart = 0;
  std::uint16_t InternalAttributes = 0;
  std::uint32_t ExternalAttributes = 0; // low byte: MS-DOS attributes
  std::uint32_t LocalHeaderOffset = 0;  // counted from where the archive stream stood at Open
  TBytes FileName;                      // raw, undecoded
  TBytes ExtraField;
  TBytes FileComment;                   // raw, undecoded

  bool operator==(const TZipHeader&) const = default;
};

constexpr std::uint16_t ZipFlagDataDescriptor = 0x0008;
constexpr std::uint16_t ZipFlagUtf8 = 0x0800;

// The end-of-central-directory record after its signature, in file order.
struct TZipEndRecord {
  std::uint16_t DiskIndex = 0;
  std::uint16_t DirectoryDiskIndex = 0;
  std::uint16_t DiskEntryCount = 0;
  std::uint16_t DirectoryEntryCount = 0; // number of central headers read
  std::uint32_t DirectorySize = 0;
  std::uint32_t DirectoryOffset = 0;     // absolute position in the stream
  std::uint16_t ArchiveCommentLength = 0;
};
