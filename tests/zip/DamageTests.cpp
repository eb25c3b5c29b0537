// Bad input never costs data: a small archive (a stored file with an extra
// field, a folder, a deflated file with a comment, a stored file last) is
// damaged in every way the tables below list, then opened, listed and
// extracted. For every variant:
// - the reader succeeds or fails with one of its documented exception classes,
//   exactly, never another type;
// - nothing appears beside the target folder;
// - when the open fails, nothing is written at all;
// - the entries that the damage cannot reach (those before it) are extracted
//   complete, byte for byte, whatever happens to the later ones;
// - when the extraction succeeds, the target holds exactly the entries the
//   catalogue names, all of them names of the originals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"
#include "tests/rtl/TempDir.h"
#include "tests/zip/TestArchive.h"
#include "zip/ZStream.h"
#include "zip/ZipFile.h"

namespace fs = std::filesystem;

namespace {

// The classes the reader documents for its failures, its own and those of the
// platform's streams, files, paths, lists, text decoding and zlib.
const std::set<std::string> DocumentedErrors = {
    "EZipException",    "EReadError",        "EWriteError",
    "EFOpenError",      "EFCreateError",     "EInOutError",
    "EArgumentException", "EArgumentOutOfRangeException", "EEncodingError",
    "EListError",       "EZDecompressionError",
};

struct TOriginal {
  std::string Name;
  TBytes Data;
  bool IsFolder() const { return Name.back() == '/'; }
};

TTestArchive SmallArchive() {
  TTestArchive A;
  TTestEntry First;
  First.Name = "first.txt";
  First.Data = Pattern(300, 1);
  // An extended-timestamp block, so that both headers carry an extra field.
  First.LocalExtra = First.CentralExtra = {0x55, 0x54, 5, 0, 1, 0x21, 0x6C, 0xA6, 0x58};
  TTestEntry Folder;
  Folder.Name = "docs/";
  Folder.ExternalAttributes = 0x10;
  TTestEntry Deflated;
  Deflated.Name = "docs/second.txt";
  Deflated.Data = Pattern(5000, 2);
  Deflated.Method = 8;
  Deflated.Comment = Bytes("the deflated one");
  TTestEntry Last;
  Last.Name = "last.bin";
  Last.Data = RandomBytes(200, 3);
  A.Entries = {First, Folder, Deflated, Last};
  A.ArchiveComment = Bytes("damaged on purpose");
  return A;
}

// The archive's bytes and where its structures stand in them.
struct TLayout {
  TBytes Bytes;
  std::vector<TOriginal> Entries;
  std::vector<std::size_t> Local, LocalEnd, Central; // per entry: local header, end of its data, central header
  std::size_t Directory = 0, End = 0;                // central directory, end record
  std::vector<std::size_t> Boundaries;               // where each record and each of its parts begins

  TLayout() {
    const TTestArchive A = SmallArchive();
    Bytes = A.Build();
    for (const TTestEntry& E : A.Entries) Entries.push_back({E.Name, E.Data});
    for (std::uint32_t Offset : A.LocalOffsets()) Local.push_back(Offset);
    Directory = A.DirectoryOffset();
    std::size_t At = Directory;
    for (std::size_t i = 0; i < A.Entries.size(); ++i) {
      const TTestEntry& E = A.Entries[i];
      LocalEnd.push_back(i + 1 < Local.size() ? Local[i + 1] : Directory);
      Central.push_back(At);
      // fixed part + name + extra (+ data) (+ comment)
      const std::size_t LocalName = Local[i] + 30, CentralName = At + 46;
      Boundaries.insert(Boundaries.end(), {Local[i], LocalName, LocalName + E.Name.size(),
                                           LocalName + E.Name.size() + E.LocalExtra.size(), At, CentralName,
                                           CentralName + E.Name.size(), CentralName + E.Name.size() + E.CentralExtra.size()});
      At += 46 + E.Name.size() + E.CentralExtra.size() + E.Comment.size();
    }
    End = At;
    Boundaries.insert(Boundaries.end(), {End, End + 22, Bytes.size()});
  }
};

const TLayout& Layout() {
  static const TLayout L;
  return L;
}

// One damaged archive and how many leading entries the damage cannot reach.
struct TVariant {
  std::string What;
  TBytes Bytes;
  std::size_t Intact;
};

struct TField {
  const char* Name;
  std::size_t Offset, Size;
};

// Offsets from the start of each record.
constexpr TField LocalFields[] = {
    {"signature", 0, 4},  {"version needed", 4, 2}, {"flag", 6, 2},           {"method", 8, 2},
    {"time", 10, 2},      {"date", 12, 2},          {"crc-32", 14, 4},        {"compressed size", 18, 4},
    {"uncompressed size", 22, 4}, {"name length", 26, 2}, {"extra length", 28, 2},
};
constexpr TField CentralFields[] = {
    {"signature", 0, 4},          {"version made by", 4, 2},    {"version needed", 6, 2},
    {"flag", 8, 2},               {"method", 10, 2},            {"time", 12, 2},
    {"date", 14, 2},              {"crc-32", 16, 4},            {"compressed size", 20, 4},
    {"uncompressed size", 24, 4}, {"name length", 28, 2},       {"extra length", 30, 2},
    {"comment length", 32, 2},    {"disk number start", 34, 2}, {"internal attributes", 36, 2},
    {"external attributes", 38, 4}, {"local header offset", 42, 4},
};
constexpr TField EndFields[] = {
    {"signature", 0, 4},        {"disk", 4, 2},             {"directory disk", 6, 2},
    {"entries on disk", 8, 2},  {"entries", 10, 2},         {"directory size", 12, 4},
    {"directory offset", 16, 4}, {"comment length", 20, 2},
};

std::vector<TVariant> FieldVariants() {
  const TLayout& L = Layout();
  std::vector<TVariant> Out;
  auto Add = [&](const std::string& Record, std::size_t At, const TField& F, std::size_t Intact) {
    for (std::uint8_t Value : {0x00, 0xFF}) {
      TBytes b = L.Bytes;
      std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(At + F.Offset), F.Size, Value);
      Out.push_back({Record + " " + F.Name + (Value ? " = max" : " = 0"), std::move(b), Intact});
    }
  };
  for (std::size_t i = 0; i < L.Entries.size(); ++i) {
    for (const TField& F : LocalFields) Add("local header " + std::to_string(i), L.Local[i], F, i);
    for (const TField& F : CentralFields) Add("central header " + std::to_string(i), L.Central[i], F, i);
  }
  for (const TField& F : EndFields) Add("end record", L.End, F, 0);
  return Out;
}

std::size_t EntriesEndingBy(std::size_t Cut) {
  const TLayout& L = Layout();
  return static_cast<std::size_t>(std::count_if(L.LocalEnd.begin(), L.LocalEnd.end(), [&](std::size_t e) { return e <= Cut; }));
}

// Where the archive is cut: after every byte below Limit natively; under Wine,
// where each variant costs file-system calls through the Wine server, at
// every structure boundary and one byte either side of it.
std::vector<std::size_t> CutPoints(std::size_t Limit) {
  std::set<std::size_t> Cuts;
#ifdef _WIN32
  for (std::size_t b : Layout().Boundaries)
    for (std::size_t c : {b - 1, b, b + 1})
      if (b > 0 && c < Limit) Cuts.insert(c);
  Cuts.insert(0);
#else
  for (std::size_t c = 0; c < Limit; ++c) Cuts.insert(c);
#endif
  return {Cuts.begin(), Cuts.end()};
}

// The archive cut short: only a cut inside the archive comment leaves the end
// record whole.
std::vector<TVariant> Truncations() {
  const TLayout& L = Layout();
  std::vector<TVariant> Out;
  for (std::size_t Cut : CutPoints(L.Bytes.size()))
    Out.push_back({"cut after " + std::to_string(Cut) + " bytes", TBytes(L.Bytes.begin(), L.Bytes.begin() + static_cast<std::ptrdiff_t>(Cut)),
                   Cut >= L.End + 22 ? L.Entries.size() : 0});
  return Out;
}

// The entries' bytes lost from a position on, the central directory and
// end record kept and found (the directory offset follows them): local headers
// and data cut short, or missing, behind an intact catalogue.
std::vector<TVariant> LostEntryData() {
  const TLayout& L = Layout();
  std::vector<TVariant> Out;
  for (std::size_t Cut : CutPoints(L.Directory)) {
    TBytes b(L.Bytes.begin(), L.Bytes.begin() + static_cast<std::ptrdiff_t>(Cut));
    b.insert(b.end(), L.Bytes.begin() + static_cast<std::ptrdiff_t>(L.Directory), L.Bytes.end());
    const std::size_t OffsetField = Cut + (L.End - L.Directory) + 16;
    for (int k = 0; k < 4; ++k) b[OffsetField + k] = static_cast<std::uint8_t>(Cut >> (8 * k));
    Out.push_back({"entry data lost after " + std::to_string(Cut) + " bytes", std::move(b), EntriesEndingBy(Cut)});
  }
  return Out;
}

TBytes FileContent(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const TOriginal* OriginalNamed(const std::string& Name) {
  for (const TOriginal& E : Layout().Entries)
    if (E.Name == Name) return &E;
  return nullptr;
}

void ExpectExtracted(const fs::path& Target, const TOriginal& E) {
  const fs::path p = Target / E.Name;
  if (E.IsFolder()) {
    EXPECT_TRUE(fs::is_directory(p)) << E.Name << " missing";
  } else {
    ASSERT_TRUE(fs::is_regular_file(p)) << E.Name << " missing";
    EXPECT_TRUE(FileContent(p) == E.Data) << E.Name << " differs from the original";
  }
}

// After a successful extraction every entry with a name is in the target,
// and the target holds nothing else: no file under a name the archive does
// not hold (an entry without a name writes nothing). Contents are compared
// for the entries the damage cannot reach only: a damaged size or method
// changes what a reader that trusts the headers writes.
void ExpectOnlyArchiveNames(const fs::path& Target, const std::vector<String>& Names) {
  std::set<std::string> Expected;
  for (const String& Name : Names) {
    if (Name.empty()) continue;
    const std::string n = StrToUtf8(Name);
    EXPECT_TRUE(OriginalNamed(n)) << "extracted an entry named " << n << ", which the archive does not hold";
    EXPECT_TRUE(fs::exists(Target / n)) << n << " missing";
    Expected.insert(n);
  }
  for (const auto& e : fs::recursive_directory_iterator(Target)) {
    const std::string Name = fs::relative(e.path(), Target).generic_string() + (e.is_directory() ? "/" : "");
    // A folder may also be there as the parent of a named entry.
    const bool Named = Expected.count(Name) || (e.is_directory() && std::any_of(Expected.begin(), Expected.end(), [&](const std::string& n) {
                                                   return n.compare(0, Name.size(), Name) == 0;
                                                 }));
    EXPECT_TRUE(Named) << "the target holds " << Name << ", which no entry names";
  }
}

// Runs one step; a failure must be of a documented class. Returns whether it succeeded.
template <typename F>
bool Step(const char* What, F&& Run) {
  try {
    Run();
    return true;
  } catch (const Exception& e) {
    EXPECT_TRUE(DocumentedErrors.count(e.ClassName())) << What << " failed with " << e.ClassName() << ": " << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << What << " failed with an exception of no documented class: " << e.what();
  } catch (...) {
    ADD_FAILURE() << What << " failed with something that is not an exception class";
  }
  return false;
}

// Empties the target between variants; under Wine a fresh temporary folder
// for each of thousands of variants costs more than the reading.
void EmptyFolder(const fs::path& Dir) {
  if (fs::is_empty(Dir)) return;
  // Read-only files (MS-DOS attributes from the archive) must not stay behind.
  for (const auto& e : fs::recursive_directory_iterator(Dir))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  fs::remove_all(Dir);
  fs::create_directory(Dir);
}

void Check(const TVariant& V, const TTempDir& Root) {
  SCOPED_TRACE(V.What);
  const fs::path Target = Root.path() / "outer" / "target";
  fs::create_directories(Target);
  EmptyFolder(Target);

  TMemoryStream Stream(V.Bytes);
  TZipFile Zip;
  const bool Opened = Step("Open", [&] { Zip.Open(Stream, zmRead); });
  bool Extracted = false;
  std::vector<String> Names;
  if (Opened) {
    Step("FileNames", [&] { Names = Zip.FileNames(); });
    Step("Comment", [&] { Zip.Comment(); });
    for (std::int32_t i = 0; i < Zip.FileCount(); ++i) Step("FileComment", [&] { Zip.FileComment(i); });
    Extracted = Step("ExtractAll", [&] { Zip.ExtractAll(TTempDir::Native(Target)); });
  }
  Zip.Close();

  // Names that climb out by one or two levels land in a watched folder.
  for (const auto& e : fs::recursive_directory_iterator(Root.path())) {
    const fs::path Rel = fs::relative(e.path(), Target);
    const bool Inside = !Rel.empty() && *Rel.begin() != "..";
    EXPECT_TRUE(Inside || e.path() == Target.parent_path()) << "written outside the target: " << e.path();
  }

  if (!Opened) {
    EXPECT_TRUE(fs::is_empty(Target)) << "written although the open failed";
    return;
  }
  for (std::size_t i = 0; i < V.Intact && i < Layout().Entries.size(); ++i) ExpectExtracted(Target, Layout().Entries[i]);
  if (Extracted) ExpectOnlyArchiveNames(Target, Names);
}

// Printed for a failing row instead of its bytes.
void PrintTo(const TVariant& V, std::ostream* os) { *os << V.What; }

class DamagedField : public testing::TestWithParam<TVariant> {};

TEST_P(DamagedField, FailsCleanlyAndKeepsEarlierEntries) { Check(GetParam(), TTempDir()); }

std::string VariantName(const testing::TestParamInfo<TVariant>& Info) {
  std::string s;
  for (char c : Info.param.What) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Headers, DamagedField, testing::ValuesIn(FieldVariants()), VariantName);

TEST(Damage, TheUndamagedArchiveExtractsCompletely) {
  const TLayout& L = Layout();
  ASSERT_EQ(L.End + 22 + 18, L.Bytes.size()); // the layout above matches the bytes
  TTempDir Root;
  TMemoryStream Stream(L.Bytes);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  Zip.ExtractAll(Root.Str());
  for (const TOriginal& E : L.Entries) ExpectExtracted(Root.path(), E);
}

TEST(Damage, ArchiveCutShort) {
  const TTempDir Root;
  for (const TVariant& V : Truncations()) Check(V, Root);
}

TEST(Damage, EntryDataLost) {
  const TTempDir Root;
  for (const TVariant& V : LostEntryData()) Check(V, Root);
}

} // namespace
