#pragma once
// A fresh folder under the system's temporary folder, removed with its content.
#include <filesystem>
#include <random>

#include "rtl/String.h"

class TTempDir {
public:
  TTempDir() {
    std::random_device rd;
    FPath = std::filesystem::temp_directory_path() / ("qe-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(FPath);
  }
  ~TTempDir() {
    std::error_code ec;
    // Read-only files left by a test must not keep the folder alive.
    for (auto& e : std::filesystem::recursive_directory_iterator(FPath, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
  }
  const std::filesystem::path& path() const { return FPath; }
  // The folder as the core names it: Windows separators on both systems.
  String Str() const { return Native(FPath); }
  String operator/(const char* Name) const { return Str() + u"\\" + StrFromUtf8(Name); }

  static String Native(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    String s = StrFromUtf8(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
    for (char16_t& c : s)
      if (c == u'/') c = u'\\';
    return s;
  }

private:
  std::filesystem::path FPath;
};
