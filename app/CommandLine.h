#pragma once
// Splitting the raw process command line into arguments.
#include <vector>

#include "rtl/String.h"

// Arguments are separated by characters 1 to 32 outside double quotes; the
// text ends at the first character 0. A double quote opens a stretch that
// runs to the next double quote (or to the end) in which separators are
// ordinary; the quotes themselves are dropped and the stretch joins whatever
// stands before and after it. There is no escape character: a backslash
// before a quote stays, and the quote still closes the stretch. "" is an
// empty argument and counts.
//
// The first element is the program's own path as written on the command line.
std::vector<String> SplitCommandLine(const char16_t* CommandLine);
std::vector<String> SplitCommandLine(const String& CommandLine);
