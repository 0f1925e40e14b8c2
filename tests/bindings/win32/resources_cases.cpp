// The .scr's resources, read from the file without running it.

#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "driver_support.h"

namespace halvick::wine {

// Checks what the .scr carries for Windows to show or obey: its name string, icon group, manifest
// and version block. The first three are read through a module handle, the version block through
// the file's path, so the module is released in between. A missing module or version block ends
// the case early, while a missing icon or manifest skips only its own checks.
void ResourcesCase(const CaseArguments& run) {
  HMODULE module = LoadLibraryExA(run.Scr.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the .scr loads as a data file");
  if (!module) return;
  char name[256] = {};
  LoadStringA(module, 1, name, sizeof name);
  CheckEqual(std::string(name), std::string("Halvick Maze Screen Saver"), "string 1");
  HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  Check(group != nullptr, "icon group 1 exists");
  if (group) {
    // The pointer leads into the mapped module, so it needs no freeing but is valid only until
    // FreeLibrary.
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    CheckEqual(static_cast<long>(count), 2L, "the icon has two pictures");
    for (WORD i = 0; i < count; ++i) {
      // The group header is three WORDs with the count last, at offset 4. Entries follow at 6 and
      // take 14 bytes each in a resource, not the 16 of an .ico file, so the second starts at 20.
      const BYTE* entry = directory + 6 + 14 * i;
      const int size = entry[0];
      const int colours = entry[2];
      Check((size == 32 || size == 16) && colours == 16,
            "icon picture " + std::to_string(i) + " is 32 or 16 pixels with 16 colours");
    }
  }
  // The application manifest: resource 1 of type RT_MANIFEST (24).
  HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  Check(manifest != nullptr, "manifest 1 exists");
  if (manifest) {
    // The resource has no promised terminating null, so its size sets the string's length.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    // Parts are matched byte for byte, so other spacing or attribute order in the manifest fails
    // too.
    for (const char* part : {
             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
             "PerMonitorV2, PerMonitor</dpiAwareness>",
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
             "true/pm</dpiAware>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
         }) {
      Check(text.find(part) != std::string::npos, std::string("the manifest has ") + part);
    }
  }
  FreeLibrary(module);

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(run.Scr.c_str(), &handle);
  Check(size > 0, "the .scr has a version block");
  if (size == 0) return;
  std::vector<char> block(size);
  GetFileVersionInfoA(run.Scr.c_str(), 0, size, block.data());
  // VerQueryValueA points this into block, which must outlive it.
  struct Translation {
    WORD Language, CodePage;
  }* translation = nullptr;
  UINT length = 0;
  VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &length);
  Check(translation && length >= sizeof(Translation), "the version block has a translation");
  if (!translation) return;
  char prefix[64];
  // Only the first translation is used; language 0x0409 with code page 0x04b0 gives
  // "\StringFileInfo\040904b0\".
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
    // A field not found leaves text null, which is compared as an empty string.
    CheckEqual(std::string(text ? text : ""), std::string(expected), field);
  }
}

}  // namespace halvick::wine
