#pragma once

#include <filesystem>

namespace halvick::test {

// A fresh folder under the system's temporary folder, removed with everything in it, even
// where a test took the permissions away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace halvick::test
