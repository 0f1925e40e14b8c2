#pragma once

#include <string>

namespace halvick {

// What the core needs to tell the user about a failure.
class Messages {
 public:
  virtual ~Messages() = default;

  // A modal message box with an OK button only, the caption and the text (a carriage return,
  // character 13, breaks the line). Returns when the user has closed it.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

  // The running program's file name without folder and without extension: the source of a
  // numbered run-time error names it.
  virtual std::string ProgramName() const = 0;
};

}  // namespace halvick
