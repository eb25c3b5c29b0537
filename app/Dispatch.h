#pragma once
// Picking the job from the split command line.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/String.h"

struct TJobActions {
  std::function<void(const String& Source, const String& Destination)> Copy;
  std::function<void(const String& Path)> Delete;
  std::function<void(std::int32_t Milliseconds)> Wait;
  std::function<void(const String& ZipFile, const String& TargetDir)> Unpack;
};

// Args[0] is the program's own path and is not counted. Two arguments copy,
// one deletes (the first is never a switch then); three or more unpack when
// the first is exactly "-u" or "/u", waiting first only when there are
// exactly four and the fourth reads as a positive delay. Anything else does
// nothing.
void DispatchCommandLine(const std::vector<String>& Args, const TJobActions& Actions);
