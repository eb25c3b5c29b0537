// The demo archive's second program: shows where the update put it.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
  wchar_t Self[MAX_PATH * 4];
  const DWORD Length = GetModuleFileNameW(nullptr, Self, static_cast<DWORD>(std::size(Self)));
  const std::wstring Text =
      L"Hello from the update.\n\nThis program was extracted to\n" + std::wstring(Self, Length);
  MessageBoxW(nullptr, Text.c_str(), L"Hello", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
  return 0;
}
