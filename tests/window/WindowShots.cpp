// Takes pictures of the extraction window for people to look at: starts
// QeDuzUzur.exe on an archive, waits for each requested state, saves the
// screen around the window as a BMP, and closes the window at the end.
//
//   window_shots PROGRAM ARCHIVE TARGET OUTDIR STATE...
//
// STATE is "running" (within a large file, the bar part-way), "finished" or
// "menu" (finished, with the programs menu open), taken in that order.
// "start-first" ends by choosing the menu's first program instead of Close.
// Exit code 0 when every picture was taken and the program ended with 0.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/window/Driver.h"

namespace {

constexpr int Margin = 16;

RECT Grow(RECT R, int By) { return RECT{R.left - By, R.top - By, R.right + By, R.bottom + By}; }

RECT Union(const RECT& A, const RECT& B)
{
  RECT R;
  UnionRect(&R, &A, &B);
  return R;
}

// The screen's pixels inside Area, as a 24-bit bottom-up BMP.
bool SaveScreen(RECT Area, const std::wstring& File)
{
  const int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
  Area.left = std::max<LONG>(Area.left, 0);
  Area.top = std::max<LONG>(Area.top, 0);
  Area.right = std::min<LONG>(Area.right, ScreenW);
  Area.bottom = std::min<LONG>(Area.bottom, ScreenH);
  const int W = Area.right - Area.left, H = Area.bottom - Area.top;
  if (W <= 0 || H <= 0)
    return false;

  HDC Screen = GetDC(nullptr);
  HDC Memory = CreateCompatibleDC(Screen);
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = W;
  Info.bmiHeader.biHeight = H;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP Bitmap = CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  const bool Copied = BitBlt(Memory, 0, 0, W, H, Screen, Area.left, Area.top, SRCCOPY);
  GdiFlush();
  const DWORD Stride = ((W * 3 + 3) / 4) * 4, ImageSize = Stride * H;

  BITMAPFILEHEADER Header{};
  Header.bfType = 0x4D42;
  Header.bfOffBits = sizeof Header + sizeof Info.bmiHeader;
  Header.bfSize = Header.bfOffBits + ImageSize;
  std::ofstream Out(std::filesystem::path(File), std::ios::binary);
  Out.write(reinterpret_cast<const char*>(&Header), sizeof Header);
  Out.write(reinterpret_cast<const char*>(&Info.bmiHeader), sizeof Info.bmiHeader);
  Out.write(static_cast<const char*>(Bits), ImageSize);
  const bool Written = Out.good();

  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  return Copied && Written;
}

RECT WindowRect(HWND Window)
{
  RECT R{};
  GetWindowRect(Window, &R);
  return R;
}

int Fail(const char* What)
{
  std::fprintf(stderr, "window_shots: %s\n", What);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  if (argc < 6)
    return Fail("usage: window_shots PROGRAM ARCHIVE TARGET OUTDIR STATE...");
  const std::wstring Program = argv[1], Archive = argv[2], Target = argv[3], OutDir = argv[4];
  const std::vector<std::wstring> States(argv + 5, argv + argc);
  auto Wanted = [&](const wchar_t* State) {
    return std::find(States.begin(), States.end(), State) != States.end();
  };

  TProcess Process(Program, L"-u \"" + Archive + L"\" \"" + Target + L"\"");
  HWND Form = nullptr;
  if (!WaitUntil([&] { return (Form = FindProcessWindow(Process.Id(), nullptr, ExtractionCaption)); }, 30000))
    return Fail("the window did not appear");
  std::wstring Problem;
  std::optional<TExtractionWindow> Found;
  WaitUntil([&] { return (Found = TExtractionWindow::Find(Form, Problem)).has_value(); }, 5000);
  if (!Found)
    return Fail("the window's controls are not where they belong");
  const TExtractionWindow& Window = *Found;
  // Out of the way, so no button shows as hovered.
  SetCursorPos(WindowRect(Form).left - 40, WindowRect(Form).bottom + 40);

  if (Wanted(L"running")) {
    // Part-way through a file large enough to bring several reports.
    const bool PartWay = WaitUntil(
        [&] {
          const int Bar = Window.Bar();
          return !Window.Finished() && Bar >= 30 && Bar <= 70;
        },
        120000);
    if (!PartWay)
      return Fail("the run gave no moment with the bar part-way");
    if (!SaveScreen(Grow(WindowRect(Form), Margin), OutDir + L"\\running.bmp"))
      return Fail("cannot save running.bmp");
  }

  if (!WaitUntil([&] { return Window.Finished(); }, 120000))
    return Fail("the run did not finish");
  Sleep(300);  // the last repaint
  if (Wanted(L"finished") && !SaveScreen(Grow(WindowRect(Form), Margin), OutDir + L"\\finished.bmp"))
    return Fail("cannot save finished.bmp");

  if (Wanted(L"menu")) {
    if (!IsWindowEnabled(Window.btnExecuteExtractedFile))
      return Fail("no programs were extracted: the menu button is disabled");
    // The menu opens at the pointer: just under the button, off any
    // control, so no hint covers the menu.
    const RECT Button = WindowRect(Window.btnExecuteExtractedFile);
    SetCursorPos(Button.left + 40, Button.bottom + 3);
    PostClick(Window.btnExecuteExtractedFile);
    HWND Menu = nullptr;
    if (!WaitUntil([&] { return (Menu = FindProcessWindow(Process.Id(), L"#32768", nullptr)); }, 30000))
      return Fail("the menu did not open");
    // The pointer resting on the first item, as when about to choose it.
    const RECT Items = WindowRect(Menu);
    MoveMouse(POINT{Items.left + 60, Items.top + 12});
    Sleep(500);
    const bool Saved = SaveScreen(Grow(Union(WindowRect(Form), WindowRect(Menu)), Margin), OutDir + L"\\menu.bmp");
    PostKey(Menu, VK_ESCAPE);
    WaitUntil([&] { return !FindProcessWindow(Process.Id(), L"#32768", nullptr); }, 10000);
    if (!Saved)
      return Fail("cannot save menu.bmp");
  }

  if (Wanted(L"start-first")) {
    // Ends the way a user who picks a program does.
    PostClick(Window.btnExecuteExtractedFile);
    HWND Menu = nullptr;
    if (!WaitUntil([&] { return (Menu = FindProcessWindow(Process.Id(), L"#32768", nullptr)); }, 30000))
      return Fail("the menu did not open");
    PostKey(Menu, VK_DOWN);
    PostKey(Menu, VK_RETURN);
  } else {
    PostClick(Window.btnOK);
  }
  const auto Code = Process.WaitForExit(30000);
  if (!Code)
    return Fail("the program did not end");
  return *Code == 0 ? 0 : Fail("the program ended with another exit code than 0");
}
