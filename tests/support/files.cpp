/*
 * Moves whole files between disk and strings in binary mode, so line endings and NUL bytes survive
 * unchanged, and lists folders for tests to compare.
 */
#include "files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace halvick::test {

std::string ReadFileBytes(const std::filesystem::path& file) {
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // With an error code, a folder that cannot be opened gives an end iterator instead of an
  // exception, so the loop is skipped.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace halvick::test
