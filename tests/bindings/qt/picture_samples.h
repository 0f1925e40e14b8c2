#pragma once

// Files that look like pictures to a reader's first glance: the headers of picture bombs.

#include <cstdint>
#include <string>

namespace halvick::test {

// A BMP header of the size with no pixels after it: what a picture bomb looks like.
inline std::string BmpHeader(std::int32_t width, std::int32_t height) {
  std::string bytes(54, '\0');
  auto put = [&bytes](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54, 4);  // the file's size as the header gives it
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return bytes;
}

// A PNG chunk: its length, type, data and check sum.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  auto bigEndian = [](std::uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
    return bytes;
  };
  const std::string body = type + data;
  std::uint32_t crc = 0xffffffffu;
  for (const char byte : body) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
  }
  return bigEndian(static_cast<std::uint32_t>(data.size())) + body + bigEndian(~crc);
}

// A PNG of the size whose pixel data is one empty chunk: what a picture bomb's header is.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  std::string header;
  for (std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>(value >> shift);
  }
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", "") +
         PngChunk("IEND", "");
}

}  // namespace halvick::test
