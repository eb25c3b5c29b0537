#include "app/FileJobs.h"

#include <windows.h>

#include <vector>

#include "app/JobPath.h"
#include "rtl/FileSystem.h"

namespace {

LPCWSTR W(const String& S) { return reinterpret_cast<LPCWSTR>(S.c_str()); }

// Creates the missing levels of Folder outermost first. Levels that cannot be
// created are passed over: a failure shows up as a failed copy afterwards.
// Walks positions rather than recursing, so a deep "\\?\" path cannot
// exhaust the stack.
void CreateFolderChain(const String& Folder)
{
  std::vector<std::size_t> LevelEnds;
  for (std::size_t I = 1; I < Folder.size(); ++I)
    if (Folder[I] == u'\\' && Folder[I - 1] != u'\\')
      LevelEnds.push_back(I);
  if (Folder.back() != u'\\')
    LevelEnds.push_back(Folder.size());

  std::size_t FirstMissing = LevelEnds.size();
  while (FirstMissing > 0 && !DirectoryExists(Folder.substr(0, LevelEnds[FirstMissing - 1])))
    --FirstMissing;
  for (std::size_t K = FirstMissing; K < LevelEnds.size(); ++K)
    ::CreateDirectoryW(W(Folder.substr(0, LevelEnds[K])), nullptr);
}

void CopyOver(const String& Source, const String& Destination)
{
  if (!IsValidJobPath(Source, DirectoryExists) || !IsValidJobPath(Destination, DirectoryExists))
    return;
  if (!FileExists(Source))
    return;
  ::CopyFileW(W(Source), W(Destination), FALSE);
}

} // namespace

void RunCopyJob(const String& Source, const String& Destination)
{
  if (!FileExists(Source))
    return;
  const String Folder = ExtractFilePath(Destination);
  if (Folder.empty())
    return;
  if (!DirectoryExists(Folder))
    CreateFolderChain(Folder);
  try {
    CopyOver(Source, Destination);
  } catch (...) {
    // The caller learns the outcome from the file system alone.
  }
}

void RunDeleteJob(const String& Path)
{
  if (IsValidJobPath(Path, DirectoryExists))
    ::DeleteFileW(W(Path));
}
