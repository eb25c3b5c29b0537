/*
 * Checks a job path by setting aside an optional long-path prefix, testing the characters of the
 * rest, then asking the caller's callback whether its folder exists.
 */
#include "app/JobPath.h"

#include <string_view>

namespace {

constexpr std::u16string_view LongPathPrefix = u"\\\\?\\";
constexpr std::size_t MaxPath = 260;

bool IsForbidden(char16_t C)
{
  return C < 32 || C == u'<' || C == u'>' || C == u'"' || C == u'|' || C == u'?' || C == u'*';
}

bool IsDriveLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

bool IsWellFormed(std::u16string_view Path)
{
  if (Path.find_first_not_of(u' ') == std::u16string_view::npos)
    return false;
  for (std::size_t I = 0; I < Path.size(); ++I) {
    const char16_t C = Path[I];
    if (IsForbidden(C))
      return false;
    // The test runs on the body after the prefix, so "\\?\C:\x" passes while "C:\a:b" fails at its
    // second colon, index 4.
    if (C == u':' && !(I == 1 && IsDriveLetter(Path[0])))
      return false;
  }
  return true;
}

} // namespace

bool IsValidJobPath(const String& Path, const TFolderExists& FolderExists)
{
  std::u16string_view Body = Path;
  // Without the prefix, a path of 260 or more characters is refused before any character is looked
  // at.
  if (Body.starts_with(LongPathPrefix))
    Body.remove_prefix(LongPathPrefix.size());
  else if (Path.size() >= MaxPath)
    return false;
  if (!IsWellFormed(Body))
    return false;
  const String Folder = ExtractFilePath(Path);
  return Folder.empty() || FolderExists(Folder);
}
