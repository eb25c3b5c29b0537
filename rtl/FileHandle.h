#pragma once
// The operating system's file handle behind TFileStream; one back end per system.
#include <cstdint>
#include <memory>

#include "rtl/String.h"

class TFileHandle {
public:
  // nullptr on failure, with the system's error code in Error.
  static std::unique_ptr<TFileHandle> Open(const String& FileName, std::uint16_t Mode, int& Error);
  ~TFileHandle();
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // -1 on failure.
  std::int32_t Read(void* Buffer, std::int32_t Count);
  std::int32_t Write(const void* Buffer, std::int32_t Count);
  std::int64_t SeekTo(std::int64_t Pos);
  std::int64_t Size();

  std::intptr_t Native() const { return FNative; }

private:
  explicit TFileHandle(std::intptr_t Native) : FNative(Native) {}
  std::intptr_t FNative;
};
