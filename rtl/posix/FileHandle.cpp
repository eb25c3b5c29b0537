/*
 * Implements the file handle over a POSIX descriptor: Open maps the stream's mode word to open
 * flags, and the descriptor is closed when the handle is destroyed. Read and Write retry on EINTR
 * and report failure as -1.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rtl/FileHandle.h"
#include "rtl/Stream.h"
#include "rtl/posix/PosixPath.h"

std::unique_ptr<TFileHandle> TFileHandle::Open(const String& FileName, std::uint16_t Mode, int& Error) {
  int Flags;
  // All fmCreate bits must be present; low bits of 3 fall through to read-only.
  if ((Mode & fmCreate) == fmCreate) Flags = O_RDWR | O_CREAT | O_TRUNC;
  else if ((Mode & 3) == fmOpenWrite) Flags = O_WRONLY;
  else if ((Mode & 3) == fmOpenReadWrite) Flags = O_RDWR;
  else Flags = O_RDONLY;
  // Share modes have no counterpart here.
  int fd = ::open(PosixPath(FileName).c_str(), Flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    Error = errno;
    return nullptr;
  }
  // A folder is not a file; only a read-only open can succeed on one.
  struct stat st;
  // Opening a folder for writing already fails inside open, so only the read-only case needs this
  // check.
  if (Flags == O_RDONLY && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Error = EISDIR;
    return nullptr;
  }
  return std::unique_ptr<TFileHandle>(new TFileHandle(fd));
}

TFileHandle::~TFileHandle() { ::close(static_cast<int>(FNative)); }

std::int32_t TFileHandle::Read(void* Buffer, std::int32_t Count) {
  ssize_t n;
  do n = ::read(static_cast<int>(FNative), Buffer, static_cast<size_t>(Count));
  while (n < 0 && errno == EINTR);
  return static_cast<std::int32_t>(n);
}

std::int32_t TFileHandle::Write(const void* Buffer, std::int32_t Count) {
  // The system may take less than asked; a stream write means all of it.
  auto* p = static_cast<const char*>(Buffer);
  std::int32_t Done = 0;
  while (Done < Count) {
    ssize_t n = ::write(static_cast<int>(FNative), p + Done, static_cast<size_t>(Count - Done));
    if (n < 0 && errno == EINTR) continue;
    // Bytes already written are reported as a short count; -1 comes only when nothing went out.
    if (n <= 0) return Done > 0 ? Done : -1;
    Done += static_cast<std::int32_t>(n);
  }
  return Done;
}

std::int64_t TFileHandle::SeekTo(std::int64_t Pos) {
  return ::lseek(static_cast<int>(FNative), Pos, SEEK_SET);
}

std::int64_t TFileHandle::Size() {
  struct stat st;
  return ::fstat(static_cast<int>(FNative), &st) == 0 ? st.st_size : -1;
}
