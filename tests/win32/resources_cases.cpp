// The .scr's resources, read from the file without running it.

#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "driver_support.h"

namespace halvick::wine {

// Checks the name string, the icon group and the version block of the screen saver file named in
// run. The module is mapped as data, so none of its code runs, and it is freed before the version
// functions open the same file by its path. The case stops early when there is no module, no
// version block or no translation, because the steps after each of these read from it.
void ResourcesCase(const CaseArguments& run) {
  HMODULE module = LoadLibraryExA(run.Scr.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the .run.Scr loads as a data file");
  if (!module) return;
  char name[256] = {};
  LoadStringA(module, 1, name, sizeof name);
  CheckEqual(std::string(name), std::string("Halvick Maze Screen Saver"), "string 1");
  HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  Check(group != nullptr, "icon group 1 exists");
  if (group) {
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    CheckEqual(static_cast<long>(count), 2L, "the icon has two pictures");
    for (WORD i = 0; i < count; ++i) {
      // The group starts with a 6-byte header whose last word is the count, and entries of 14
      // bytes follow, so entry 1 begins at 6 + 14 = 20.
      const BYTE* entry = directory + 6 + 14 * i;
      const int size = entry[0];
      const int colours = entry[2];
      Check((size == 32 || size == 16) && colours == 16,
            "icon picture " + std::to_string(i) + " is 32 or 16 pixels with 16 colours");
    }
  }
  FreeLibrary(module);

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(run.Scr.c_str(), &handle);
  Check(size > 0, "the .run.Scr has a version block");
  if (size == 0) return;
  std::vector<char> block(size);
  GetFileVersionInfoA(run.Scr.c_str(), 0, size, block.data());
  struct Translation {
    WORD Language, CodePage;
  }* translation = nullptr;
  UINT length = 0;
  VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &length);
  Check(translation && length >= sizeof(Translation), "the version block has a translation");
  if (!translation) return;
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation->Language,
                translation->CodePage);
  for (const auto& [field, expected] :
       {std::pair{"FileVersion", "0.00.0123"}, std::pair{"ProductVersion", "0.00.0123"},
        std::pair{"FileDescription", "Halvick Maze Screen Saver"},
        std::pair{"ProductName", "Halvick Maze Screen Saver"}}) {
    char* text = nullptr;
    UINT textLength = 0;
    VerQueryValueA(block.data(), (std::string(prefix) + field).c_str(),
                   reinterpret_cast<void**>(&text), &textLength);
    CheckEqual(std::string(text ? text : ""), std::string(expected), field);
  }
}

}  // namespace halvick::wine
