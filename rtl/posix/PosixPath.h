#pragma once
#include <string>

#include "rtl/String.h"

// The core speaks Windows paths; the system here wants '/'.
inline std::string PosixPath(const String& Path) {
  std::string s = StrToUtf8(Path);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}
