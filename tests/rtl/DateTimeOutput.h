#pragma once
// Lets a failed comparison of times show them readably.
#include <cstdio>
#include <ostream>

#include "rtl/FileSystem.h"

inline std::ostream& operator<<(std::ostream& Out, const TDateTime& t) {
  char Text[48];
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second, t.Millisecond);
  return Out << Text;
}
