#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "settings/registry_api.h"
#include "temp_folder.h"

namespace halvick::test {

std::vector<std::uint8_t> Bytes(std::string_view text);
// The REG_SZ form of text: its bytes and a NUL.
std::vector<std::uint8_t> SzBytes(std::string_view text);

RegResult SetValue(RegistryApi& registry, RegKey key, const char* name, std::uint32_t type,
                   const std::vector<std::uint8_t>& data);
// Reads a whole value; the result code, and type and data when it succeeds.
RegResult GetValue(RegistryApi& registry, RegKey key, const char* name, std::uint32_t& type,
                   std::vector<std::uint8_t>& data);

// A registry file in a fresh folder: file() is "<temp>/halvick-maze/user.reg".
class RegFileTest : public ::testing::Test {
 protected:
  const std::filesystem::path& folder() const { return temp_.Path(); }
  std::filesystem::path file() const { return temp_.Path() / "halvick-maze" / "user.reg"; }

 private:
  TempFolder temp_;
};

}  // namespace halvick::test
