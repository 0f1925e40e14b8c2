#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "pacing/engine_yields.h"

namespace halvick {

// Makes v hold n zeroed entries. Fresh memory costs its page faults when first written, a
// tenth of a second for a maze of 3840 x 2160 cells, so given the engine's yields the
// entries are written a block at a time with the binding's step yield between blocks.
// Returns false, with v empty, when the end or a restart comes in one of them. Throws as vector
// does when the memory cannot be had.
template <typename T>
bool ZeroedBlocks(std::vector<T>& v, std::size_t n, EngineYields* yields) {
  constexpr std::size_t kBlockBytes = std::size_t{1024} * 1024;
  constexpr std::size_t kBlock = std::max<std::size_t>(1, kBlockBytes / sizeof(T));
  std::vector<T>().swap(v);
  v.reserve(n);
  while (v.size() < n) {
    v.resize(std::min(n, v.size() + kBlock));
    if (!yields || v.size() == n) continue;
    if (!yields->CallBinding()) {
      std::vector<T>().swap(v);
      return false;
    }
  }
  return true;
}

}  // namespace halvick
