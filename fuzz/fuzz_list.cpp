// Opens arbitrary bytes as an archive held in memory and asks every question
// the catalogue answers, decoding every name and comment, then reads every
// entry into memory. The reader's failures are all Exception subclasses; any
// other exception escapes to libFuzzer and counts as a finding.
#include <cstddef>
#include <cstdint>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "zip/ZipFile.h"

namespace {

// A zip bomb is no defect of a reader that delivers what the archive asks for;
// once the entries read so far add up to this, the rest are listed but not read.
constexpr std::uint64_t MaxTotalRead = 64u << 20;

template <typename F>
void Try(F&& Query) {
  try {
    Query();
  } catch (const Exception&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TMemoryStream Stream(TBytes(Data, Data + Size));
  TZipFile Zip;
  try {
    Zip.Open(Stream, zmRead);
  } catch (const Exception&) {
    return 0;
  }
  const std::int32_t Count = Zip.FileCount();
  std::uint64_t Budget = MaxTotalRead;
  Try([&] { Zip.Comment(); });
  Try([&] { Zip.FileNames(); });
  for (std::int32_t i = 0; i < Count; ++i) {
    // Each entry on its own: one that fails to decode must not hide the rest.
    const TZipHeader Info = Zip.FileInfo(i);
    Try([&] {
      const String Name = Zip.FileName(i);
      // The entry itself matches its own name, so the search ends at it or before.
      const std::int32_t Found = Zip.IndexOf(Name);
      if (Found < 0 || Found > i) __builtin_trap();
    });
    Try([&] { Zip.FileComment(i); });
    Try([&] {
      String UnicodePath;
      TZipFile::GetUTF8PathFromExtraField(Info, UnicodePath);
    });
    if (Info.UncompressedSize <= Budget) {
      Budget -= Info.UncompressedSize;
      Try([&] {
        TBytes Content;
        Zip.Read(i, Content);
        if (Content.size() != Info.UncompressedSize) __builtin_trap();
      });
    }
  }
  Zip.Close();
  return 0;
}
