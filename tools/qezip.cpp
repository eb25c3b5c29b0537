// qezip: the archive reader on the command line, for looking into an update
// archive and for timing the reader.
//
//   qezip list ARCHIVE         one line per entry
//   qezip extract ARCHIVE DIR  ExtractAll, one line per progress event
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/String.h"
#include "zip/ZipFile.h"

namespace {

// Exit codes: 0 on success or help, 2 on bad arguments (usage to stderr), 1 when the reader
// throws.
const char Usage[] =
    "usage: qezip list ARCHIVE\n"
    "       qezip extract ARCHIVE DIR\n"
    "       qezip --help\n"
    "\n"
    "list     prints one line per entry, fields separated by tabs:\n"
    "         INDEX METHOD COMPRESSED-SIZE UNCOMPRESSED-SIZE CRC-32 FLAG NAME\n"
    "         (method number, sizes in bytes, CRC-32 and flag in hexadecimal,\n"
    "         the name as stored in the central directory, decoded)\n"
    "extract  extracts every entry into DIR and prints each progress event as\n"
    "         progress<TAB>POSITION<TAB>FILENAME\n"
    "         then ok<TAB>N, N being the files written (a new output path\n"
    "         counts once, as the extraction window counts them)\n"
    "\n"
    "A failure prints error<TAB>EXCEPTION-CLASS<TAB>MESSAGE and exits with code 1.\n";

// Writes the bytes as they are, with no format parsing.
void Print(const std::string& Line) { std::fwrite(Line.data(), 1, Line.size(), stdout); }

std::string Dec(std::int64_t Value) { return StrToUtf8(IntToStr(Value)); }
std::string Hex(std::uint64_t Value, int Digits) { return StrToUtf8(UIntToHex(Value, Digits)); }

// The index printed is the position in FileInfos, which is also the index passed to FileName for
// the decoded name.
void List(const String& Archive) {
  TZipFile Zip;
  Zip.Open(Archive, zmRead);
  const std::vector<TZipHeader> Headers = Zip.FileInfos();
  for (std::size_t i = 0; i < Headers.size(); ++i) {
    const TZipHeader& H = Headers[i];
    Print(Dec(static_cast<std::int64_t>(i)) + '\t' + Dec(H.CompressionMethod) + '\t' + Dec(H.CompressedSize) + '\t' +
          Dec(H.UncompressedSize) + '\t' + Hex(H.CRC32, 8) + '\t' + Hex(H.Flag, 4) + '\t' +
          StrToUtf8(Zip.FileName(static_cast<std::int32_t>(i))) + '\n');
  }
}

// A file is counted when the event's name differs from the previous event's; several events for
// one file count once, but the same name coming back after another file counts again.
void Extract(const String& Archive, const String& Folder) {
  int Files = 0;
  String Last;
  TZipFile Zip;
  Zip.Open(Archive, zmRead);
  Zip.SetOnProgress([&](TZipFile*, const String& FileName, const TZipHeader&, std::int64_t Position) {
    if (FileName != Last) {
      ++Files;
      Last = FileName;
    }
    Print("progress\t" + Dec(Position) + '\t' + StrToUtf8(FileName) + '\n');
  });
  Zip.ExtractAll(Folder);
  Zip.Close();
  Print("ok\t" + Dec(Files) + '\n');
}

// Only exact argument counts are accepted: one for help, two for list, three for extract.
int Run(const std::vector<String>& Args) {
  if (Args.size() == 1 && (Args[0] == u"--help" || Args[0] == u"-h")) {
    Print(Usage);
    return 0;
  }
  const bool IsList = Args.size() == 2 && Args[0] == u"list";
  const bool IsExtract = Args.size() == 3 && Args[0] == u"extract";
  if (!IsList && !IsExtract) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    if (IsList) List(Args[1]);
    else Extract(Args[1], Args[2]);
    return 0;
  } catch (const Exception& E) {
    Print(std::string("error\t") + E.ClassName() + '\t' + StrToUtf8(E.Message()) + '\n');
  } catch (const std::exception& E) {
    Print(std::string("error\tstd::exception\t") + E.what() + '\n');
  }
  return 1;
}

} // namespace

// Output is fully buffered in a 64 KiB static buffer and flushed once before returning, so a long
// extraction is not slowed by per-line writes.
int Main(const std::vector<String>& Args) {
  static char Out[1 << 16];
  std::setvbuf(stdout, Out, _IOFBF, sizeof Out);
  const int Code = Run(Args);
  std::fflush(stdout);
  return Code;
}

#ifdef _WIN32
// Skips argv[0]; wchar_t is 16-bit on Windows, so each argument maps directly to char16_t.
int wmain(int argc, wchar_t** argv) {
  std::vector<String> Args;
  for (int i = 1; i < argc; ++i) Args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return Main(Args);
}
#else
int main(int argc, char** argv) {
  std::vector<String> Args;
  for (int i = 1; i < argc; ++i) Args.push_back(StrFromUtf8(argv[i]));
  return Main(Args);
}
#endif
