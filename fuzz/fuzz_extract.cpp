// Opens arbitrary bytes as an archive held in memory and extracts it into a
// fresh folder, then checks that nothing appeared anywhere else.
//
// Layout of the per-process temporary root (watched after every run):
//   <root>/sentinel/       must stay empty
//   <root>/outer/target/   the extraction target, removed after each run
// so that names climbing out by one or two levels land in a watched folder:
// <root> may hold only outer/ and sentinel/, and outer/ only target/.
// The reader's failures are all Exception subclasses; anything else escapes to
// libFuzzer and counts as a finding, as does a file outside the target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "zip/ZipFile.h"

namespace fs = std::filesystem;

namespace {

// A zip bomb is no defect of a reader that writes what the archive asks for;
// archives that would write more than this in total are opened but not extracted.
constexpr std::uint64_t MaxTotalWrite = 64u << 20;

[[noreturn]] void Finding(const std::string& What) {
  std::fprintf(stderr, "fuzz_extract: %s\n", What.c_str());
  std::abort();
}

// The core speaks Windows paths on every system.
String CorePath(const fs::path& p) {
  String s = StrFromUtf8(p.string());
  for (char16_t& c : s)
    if (c == u'/') c = u'\\';
  return s;
}

struct TTempRoot {
  fs::path Root, Sentinel, Outer, Target;

  TTempRoot() {
    std::string Pattern = (fs::temp_directory_path() / "qe-fuzz-XXXXXX").string();
    if (!::mkdtemp(Pattern.data())) Finding("cannot create the temporary root");
    Root = Pattern;
    Sentinel = Root / "sentinel";
    Outer = Root / "outer";
    Target = Outer / "target";
    fs::create_directory(Sentinel);
    fs::create_directory(Outer);
  }
  ~TTempRoot() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  static std::size_t CountEntries(const fs::path& Dir) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(Dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
    if (ec) Finding("cannot list " + Dir.string() + ": " + ec.message());
    return n;
  }

  void CheckNothingOutsideTarget() const {
    if (CountEntries(Root) != 2) Finding("something was created beside the work folder in " + Root.string());
    if (!fs::is_directory(Sentinel) || CountEntries(Sentinel) != 0) Finding("the sentinel folder was touched");
    if (CountEntries(Outer) > 1 || (CountEntries(Outer) == 1 && !fs::is_directory(fs::symlink_status(Target))))
      Finding("something was created beside the target folder");
  }
};

TTempRoot& Temp() {
  static TTempRoot Instance;
  return Instance;
}

bool IsBelow(const String& Path, const String& Folder) {
  return Path.size() > Folder.size() + 1 && Path.compare(0, Folder.size(), Folder) == 0 && Path[Folder.size()] == u'\\';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TTempRoot& T = Temp();
  fs::create_directory(T.Target);
  const String Target = CorePath(T.Target);
  {
    TMemoryStream Stream(TBytes(Data, Data + Size));
    TZipFile Zip;
    // Every reported output path must name something inside the target.
    Zip.SetOnProgress([&](TZipFile*, const String& FileName, const TZipHeader&, std::int64_t) {
      if (!IsBelow(FileName, Target)) Finding("progress reported a path outside the target: " + StrToUtf8(FileName));
    });
    try {
      Zip.Open(Stream, zmRead);
      std::uint64_t Total = 0;
      for (const TZipHeader& H : Zip.FileInfos()) Total += H.UncompressedSize;
      if (Total <= MaxTotalWrite) Zip.ExtractAll(Target);
    } catch (const Exception&) {
    }
  }
  T.CheckNothingOutsideTarget();
  std::error_code ec;
  // Files marked read-only keep nothing alive on POSIX: removal needs only the folder's write bit.
  fs::remove_all(T.Target, ec);
  if (ec) Finding("cannot remove the target folder: " + ec.message());
  return 0;
}
