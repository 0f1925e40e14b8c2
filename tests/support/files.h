#pragma once

// Whole files and folders as the tests read and write them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halvick::test {

// Every byte of the file; empty when it cannot be read (or the path is empty).
std::string ReadFileBytes(const std::filesystem::path& file);
// Replaces the file with the bytes, making its folder when needed.
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);
// Names of the entries of a folder, sorted; none when it cannot be listed.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace halvick::test
