/*
 * Implements the file handle over a Win32 HANDLE kept as an integer: Open maps the mode word to
 * access, share and disposition values for CreateFileW, and every other call wraps one Win32 call,
 * giving -1 on failure.
 */
#include <windows.h>

#include "rtl/FileHandle.h"
#include "rtl/Stream.h"

static HANDLE H(std::intptr_t Native) { return reinterpret_cast<HANDLE>(Native); }

std::unique_ptr<TFileHandle> TFileHandle::Open(const String& FileName, std::uint16_t Mode, int& Error) {
  static const DWORD Access[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  DWORD Share;
  // Only fmShareDenyWrite and fmShareDenyNone grant sharing; fmShareExclusive, no share bits or
  // any mix of them opens exclusively.
  switch (Mode & 0xF0) {
    case fmShareDenyWrite: Share = FILE_SHARE_READ; break;
    case fmShareDenyNone: Share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: Share = 0; break; // exclusive
  }
  DWORD Want, Disposition;
  if ((Mode & fmCreate) == fmCreate) {
    Want = GENERIC_READ | GENERIC_WRITE;
    // CREATE_ALWAYS truncates a file that already exists.
    Disposition = CREATE_ALWAYS;
  } else {
    // Low bits of 3 have no entry in Access and fall back to read.
    Want = Access[(Mode & 3) < 3 ? (Mode & 3) : 0];
    Disposition = OPEN_EXISTING;
  }
  HANDLE h = ::CreateFileW(reinterpret_cast<LPCWSTR>(FileName.c_str()), Want, Share, nullptr, Disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  return std::unique_ptr<TFileHandle>(new TFileHandle(reinterpret_cast<std::intptr_t>(h)));
}

TFileHandle::~TFileHandle() { ::CloseHandle(H(FNative)); }

std::int32_t TFileHandle::Read(void* Buffer, std::int32_t Count) {
  DWORD n = 0;
  // ReadFile succeeds with zero bytes at the end of the file, so 0 here means end and -1 means
  // failure.
  if (!::ReadFile(H(FNative), Buffer, static_cast<DWORD>(Count), &n, nullptr)) return -1;
  return static_cast<std::int32_t>(n);
}

std::int32_t TFileHandle::Write(const void* Buffer, std::int32_t Count) {
  DWORD n = 0;
  if (!::WriteFile(H(FNative), Buffer, static_cast<DWORD>(Count), &n, nullptr)) return -1;
  return static_cast<std::int32_t>(n);
}

std::int64_t TFileHandle::SeekTo(std::int64_t Pos) {
  LARGE_INTEGER To, At;
  To.QuadPart = Pos;
  if (!::SetFilePointerEx(H(FNative), To, &At, FILE_BEGIN)) return -1;
  return At.QuadPart;
}

std::int64_t TFileHandle::Size() {
  LARGE_INTEGER S;
  return ::GetFileSizeEx(H(FNative), &S) ? S.QuadPart : -1;
}
