#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace halvick {

// A numbered run-time error: a number, the component that raised it and a text for the user.
struct RuntimeError : std::exception {
  RuntimeError(std::int32_t number, std::string source, std::string description)
      : Number(number), Source(std::move(source)), Description(std::move(description)) {}

  const char* what() const noexcept override { return Description.c_str(); }

  std::int32_t Number = 0;
  std::string Source;
  std::string Description;
};

// Raised by cRegistry when the registry refuses a write.
inline constexpr std::int32_t kRegistryWriteError = 26001;

// Numbers of the run-time faults that ordinary C++ exceptions stand for.
inline constexpr std::int32_t kFaultInvalidCall = 5;  // any other std::exception
inline constexpr std::int32_t kFaultOverflow = 6;     // std::overflow_error
inline constexpr std::int32_t kFaultOutOfMemory = 7;  // std::bad_alloc
inline constexpr std::int32_t kFaultSubscript = 9;    // std::out_of_range

// The exception being handled as a numbered fault. Call only inside a catch block that
// caught a std::exception (a RuntimeError comes back as it is). Source is left empty for
// faults that did not carry one.
RuntimeError CurrentFault();

// "ERROR # 7 : Out of memory" + "\r" + "Please exit and try again.": the number follows the
// '#' with one blank, which a minus sign replaces for negative numbers.
std::string FaultBoxText(const RuntimeError& fault);

}  // namespace halvick
