// Archives made at test time by Info-ZIP zip, Python's zipfile and 7-Zip from
// one folder tree, extracted by the reader and by Info-ZIP unzip: the two
// trees must be the same, byte for byte. A tool that is not installed skips
// its case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "rtl/Encoding.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/TestArchive.h"
#include "zip/ZipFile.h"

namespace fs = std::filesystem;

namespace {

bool Have(const char* Tool) { return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0; }

int Shell(const std::string& Command) { return std::system(("LANG=C.UTF-8 LC_ALL=C.UTF-8 " + Command).c_str()); }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

void Put(const fs::path& p, const TBytes& Data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

// What a tree holds: each file's size and CRC-32, each folder as "folder".
std::map<std::string, std::string> Tree(const fs::path& Root) {
  std::map<std::string, std::string> Out;
  for (const auto& e : fs::recursive_directory_iterator(Root)) {
    const std::string Rel = fs::relative(e.path(), Root).generic_string();
    if (e.is_directory()) {
      Out[Rel] = "folder";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      const std::string Data(std::istreambuf_iterator<char>(in), {});
      Out[Rel] = std::to_string(Data.size()) + " bytes, CRC " + std::to_string(Crc32(TBytes(Data.begin(), Data.end())));
    }
  }
  return Out;
}

class PeerTools : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Have("unzip")) GTEST_SKIP() << "unzip is not installed";
    Src = Dir.path() / "src";
    Put(Src / "hello.txt", Bytes("Hello, world.\n"));
    Put(Src / "docs/readme.md", Pattern(10000, 2));
    Put(Src / "docs/empty.txt", {});
    Put(Src / "docs/my file (1).txt", Pattern(333, 3));
    Put(Src / "bin/app.exe", RandomBytes(300000, 4));
    Put(Src / "big/log.txt", Pattern(1500000, 5)); // many 65,536-byte input blocks
    Put(Src / "gr\xC3\xBC\xC3\x9F" "e.txt", Bytes("umlauts\n"));
    fs::create_directories(Src / "empty-dir");
  }

  // Makes the archive with Command, run in the source folder with {} standing
  // for the archive, then extracts it with both readers and compares.
  void Check(const std::string& Name, std::string Command) {
    SCOPED_TRACE(Name);
    const fs::path Archive = Dir.path() / (Name + ".zip");
    Command.replace(Command.find("{}"), 2, Quote(Archive));
    ASSERT_EQ(Shell("cd " + Quote(Src) + " && (" + Command + ") >/dev/null"), 0) << Command;
    const fs::path Ours = Dir.path() / (Name + "-ours"), Theirs = Dir.path() / (Name + "-unzip");
    TZipFile::ExtractZipFile(TTempDir::Native(Archive), TTempDir::Native(Ours));
    ASSERT_EQ(Shell("unzip -qo " + Quote(Archive) + " -d " + Quote(Theirs)), 0);
    // unzip decodes names as UTF-8 where the reader follows the archive-wide
    // rule: unless every entry carries the UTF-8 flag, names are code page 437.
    TZipFile Zip;
    Zip.Open(TTempDir::Native(Archive), zmRead);
    std::map<std::string, std::string> Expected;
    for (const auto& [Name, What] : Tree(Theirs))
      Expected[Zip.UTF8Support() ? Name : StrToUtf8(DecodeCp437(Bytes(Name)))] = What;
    EXPECT_EQ(Tree(Ours), Expected);
    EXPECT_EQ(Expected.size(), 11u); // every file and folder of the source tree

  }

  TTempDir Dir;
  fs::path Src;
};

TEST_F(PeerTools, InfoZip) {
  if (!Have("zip")) GTEST_SKIP() << "zip is not installed";
  Check("infozip-deflated", "zip -q -r -9 {} .");
  Check("infozip-stored", "zip -q -r -0 {} .");
  // Written to a pipe, zip cannot seek back: data descriptors after every entry.
  Check("infozip-streamed", "zip -q -r - . | cat > {}");
}

TEST_F(PeerTools, PythonZipfile) {
  if (!Have("python3")) GTEST_SKIP() << "python3 is not installed";
  const char* Script =
      "import os, sys, zipfile\n"
      "method = zipfile.ZIP_STORED if sys.argv[2] == 'stored' else zipfile.ZIP_DEFLATED\n"
      "stream = sys.argv[2] == 'stream'\n"
      "out = open(sys.argv[1], 'wb')\n"
      "class Unseekable:\n"
      "    def __init__(self, f): self.f = f\n"
      "    def write(self, b): return self.f.write(b)\n"
      "    def flush(self): self.f.flush()\n"
      "with zipfile.ZipFile(Unseekable(out) if stream else out, 'w', method) as z:\n"
      "    for root, dirs, files in sorted(os.walk('.')):\n"
      "        for d in sorted(dirs):\n"
      "            z.write(os.path.join(root, d))\n"
      "        for f in sorted(files):\n"
      "            z.write(os.path.join(root, f))\n"
      "out.close()\n";
  const fs::path Py = Dir.path() / "make.py";
  Put(Py, Bytes(Script));
  Check("python-deflated", "python3 " + Quote(Py) + " {} deflated");
  Check("python-stored", "python3 " + Quote(Py) + " {} stored");
  Check("python-streamed", "python3 " + Quote(Py) + " {} stream");
}

TEST_F(PeerTools, SevenZip) {
  const char* Tool = Have("7z") ? "7z" : Have("7zz") ? "7zz" : nullptr;
  if (!Tool) GTEST_SKIP() << "7z is not installed";
  auto Seven = [&](const std::string& Options) { return std::string(Tool) + " a -tzip " + Options + " {} ."; };
  Check("7z-deflated", Seven("-mx=9"));
  Check("7z-stored", Seven("-mx=0"));
}

} // namespace
