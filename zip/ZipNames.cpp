// Entry names and comments: the archive-wide choice between UTF-8 and code
// page 437, the Info-ZIP Unicode Path extra field, and the extraction name.
#include <zlib.h>

#include <algorithm>

#include "rtl/Encoding.h"
#include "rtl/Exceptions.h"
#include "zip/ZipFile.h"
#include "zip/ZipFormat.h"

String TZipFile::DecodeZipText(const TBytes& Bytes) const {
  return FUTF8Support ? DecodeUtf8(Bytes) : DecodeCp437(Bytes);
}

// Info-ZIP Unicode Path extra field:
//   0  2  id 0x7075 ("up")
//   2  2  data size: version, CRC and name
//   4  1  version (not examined)
//   5  4  CRC-32 of the raw name bytes of the header that carries the field
//   9  .. the full name in UTF-8, '/' separators
// The id is looked for at every byte position, not only where a block begins;
// the first occurrence decides.
bool TZipFile::GetUTF8PathFromExtraField(const TZipHeader& AHeader, String& AFileName) {
  constexpr std::uint16_t UnicodePathId = 0x7075;
  constexpr std::size_t FixedPart = 9;
  AFileName.clear();
  const TBytes& Extra = AHeader.ExtraField;
  const std::size_t Length = std::min<std::size_t>(AHeader.ExtraFieldLength, Extra.size());
  for (std::size_t p = 0; p + 1 < Length; ++p) {
    if (GetU16(&Extra[p]) != UnicodePathId) continue;
    if (p + FixedPart > Length) return false;
    const std::uint16_t DataSize = GetU16(&Extra[p + 2]);
    const std::uint32_t StoredCrc = GetU32(&Extra[p + 5]);
    const auto NameCrc = static_cast<std::uint32_t>(
        crc32(0, AHeader.FileName.data(), static_cast<uInt>(AHeader.FileName.size())));
    if (NameCrc != StoredCrc) return false;
    const int Count = DataSize - 5;
    if (Count < 0 || p + FixedPart + static_cast<std::size_t>(Count) > Length)
      throw EEncodingError(u"Invalid count (" + IntToStr(Count) + u")");
    AFileName = DecodeUtf8(Extra.data() + p + FixedPart, static_cast<std::size_t>(Count));
    return true;
  }
  return false;
}

// The name under which an entry is written: the local header's Unicode Path
// field when it matches, else the central name decoded; '/' becomes '\'.
// Nothing else is changed here: whether the name may be used is the
// extraction's decision.
String TZipFile::GetEntryPath(std::int32_t Index, const TZipHeader& LocalHeader) const {
  String Name;
  if (!GetUTF8PathFromExtraField(LocalHeader, Name)) Name = DecodeZipText(FFiles[static_cast<std::size_t>(Index)].FileName);
  std::replace(Name.begin(), Name.end(), u'/', u'\\');
  return Name;
}
