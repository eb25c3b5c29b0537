/*
 * Unpacks a zip header's packed DOS date and time into a TDateTime, rejecting any out-of-range
 * field, including a day past its month's length, with leap years counted.
 */
#include "zip/DosDateTime.h"

static bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

static int DaysInMonth(int Year, int Month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool TryDosDateTimeToDateTime(std::uint32_t Value, TDateTime& DateTime) {
  const std::uint32_t Date = Value >> 16, Time = Value & 0xFFFF;
  TDateTime T{};
  // Seven year bits cover 1980 to 2107, and no year is rejected.
  T.Year = static_cast<int>(Date >> 9) + 1980;
  T.Month = static_cast<int>((Date >> 5) & 0x0F);
  T.Day = static_cast<int>(Date & 0x1F);
  T.Hour = static_cast<int>(Time >> 11);
  T.Minute = static_cast<int>((Time >> 5) & 0x3F);
  // The stored value is halved seconds, so 30 becomes 60 and fails.
  T.Second = static_cast<int>(Time & 0x1F) * 2;
  if (T.Month < 1 || T.Month > 12 || T.Day < 1 || T.Day > DaysInMonth(T.Year, T.Month) || T.Hour > 23 ||
      T.Minute > 59 || T.Second > 59)
    return false;
  // DateTime is only written on success.
  DateTime = T;
  return true;
}
