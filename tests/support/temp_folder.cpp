/*
 * Gives a test its own folder for the lifetime of one object: the constructor creates it and the
 * destructor deletes the tree.
 */
#include "temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <stdexcept>
#include <system_error>

namespace halvick::test {

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                      ("halvick-test-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(counter++) + "-" + std::to_string(seed()));
    std::error_code error;
    // True only when this call made the folder. A name already taken gives false, so an existing
    // folder is not adopted, and the next attempt draws a new counter and random number.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  // Tests may leave folders without permissions; give them back before removing.
  std::error_code error;
  // The walk visits a folder before its contents, so the owner's permissions are back before the
  // iterator steps into it.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::remove_all(path_, error);
}

}  // namespace halvick::test
