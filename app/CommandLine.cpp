#include "app/CommandLine.h"

namespace {

bool IsSeparator(char16_t C) { return C >= 1 && C <= 32; }

} // namespace

std::vector<String> SplitCommandLine(const char16_t* CommandLine)
{
  std::vector<String> Args;
  const char16_t* P = CommandLine;
  for (;;) {
    while (IsSeparator(*P))
      ++P;
    if (*P == 0)
      return Args;
    String Arg;
    bool InQuotes = false;
    for (; *P != 0 && (InQuotes || !IsSeparator(*P)); ++P) {
      if (*P == u'"')
        InQuotes = !InQuotes;
      else
        Arg += *P;
    }
    Args.push_back(std::move(Arg));
  }
}

std::vector<String> SplitCommandLine(const String& CommandLine)
{
  // c_str() stops the walk at the first embedded 0, as the raw form would.
  return SplitCommandLine(CommandLine.c_str());
}
