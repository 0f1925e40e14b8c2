// The test registry on POSIX: the registry file in a fresh temporary folder.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "services/regfile/registry_file.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace halvick::test {

struct TestRegistry::Place {
  TempFolder folder;
  std::filesystem::path file = folder.Path() / "halvick-maze" / "user.reg";
  std::optional<regfile::RegistryFile> store{file};
};

TestRegistry::TestRegistry() : place_(std::make_unique<Place>()) { store_ = &*place_->store; }

TestRegistry::~TestRegistry() = default;

void TestRegistry::RefuseWrites(const std::string&) {
  // Nothing can be written below a regular file, not even by root.
  const std::filesystem::path folder = place_->file.parent_path();
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::ofstream(folder) << "not a folder";
  place_->store.emplace(place_->file);
  store_ = &*place_->store;
}

std::filesystem::path TestRegistry::File() const { return place_->file; }

}  // namespace halvick::test
