#pragma once
// MS-DOS date and time as zip headers store them: time in the low word
// (seconds / 2, minutes, hours), date in the high word (day, month, years
// since 1980).
#include <cstdint>

#include "rtl/FileSystem.h"

// False for a month, day, hour, minute or seconds field out of range.
bool TryDosDateTimeToDateTime(std::uint32_t Value, TDateTime& DateTime);
