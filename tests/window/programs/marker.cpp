// A tiny program that the window tests and the demo pack into update
// archives. Started from the extraction window's menu, it proves that it ran:
// it writes its own path + ".ran" beside itself, holding the command line it
// got, then says hello. With QE_MARKER_SILENT set (the tests set it for the
// program they start, and the shell passes the environment on) it ends
// without the message box, so nothing is left waiting for a click.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
  wchar_t Self[MAX_PATH * 4];
  const DWORD Length = GetModuleFileNameW(nullptr, Self, static_cast<DWORD>(std::size(Self)));
  if (Length == 0 || Length >= std::size(Self))
    return 1;
  const std::wstring Marker = std::wstring(Self, Length) + L".ran";

  const HANDLE File = CreateFileW(Marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE)
    return 2;
  const std::wstring CommandLine = GetCommandLineW();
  const int Bytes = WideCharToMultiByte(CP_UTF8, 0, CommandLine.c_str(),
                                        static_cast<int>(CommandLine.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string Utf8(static_cast<std::size_t>(Bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, CommandLine.c_str(), static_cast<int>(CommandLine.size()),
                      Utf8.data(), Bytes, nullptr, nullptr);
  DWORD Written = 0;
  const bool Ok = WriteFile(File, Utf8.data(), static_cast<DWORD>(Utf8.size()), &Written, nullptr) &&
                  Written == Utf8.size();
  CloseHandle(File);
  if (!Ok)
    return 3;

  if (GetEnvironmentVariableW(L"QE_MARKER_SILENT", nullptr, 0) == 0) {
    const std::wstring Text = L"The update's marker program is running.\n\nIt wrote\n" + Marker;
    MessageBoxW(nullptr, Text.c_str(), L"Marker program",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
  }
  return 0;
}
