#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace halvick::qt {

// Memory for an image's 32-bit pixels that a presenter hands the surface, such as a block the
// display server reads from directly: the surface draws into it and the presenter puts from
// it, so the pixels exist once.
struct PixelMemory {
  std::uint32_t* Pixels = nullptr;
  std::ptrdiff_t BytesPerLine = 0;
  // Keeps the memory, and whatever it is shared with, alive; the memory goes with the last
  // copy.
  std::shared_ptr<void> Owner;
};

}  // namespace halvick::qt
