#pragma once

#include <string>
#include <string_view>

#include "base/messages.h"
#include "settings/registry_api.h"
#include "settings/settings.h"

namespace halvick {

// The key below HKEY_CURRENT_USER that holds the saver's settings as string values.
inline constexpr std::string_view kSettingsKey = "Software\\Halvick\\MazeScreenSaver";

// Reads the stored settings over the current ones. A missing key is created empty; a value
// that is missing, has another name or does not convert leaves its setting as it is. Names
// compare exactly (letter case included); every value whose name begins with "Image" is the
// next picture path, up to Settings::kMaxImages of them, in enumeration order.
void LoadSettings(Settings& settings, RegistryApi& registry, Messages& messages);

// Writes every setting, then the picture paths Image0 .. Image<n - 1> (n = ImageCount, at most
// Settings::kMaxImages), then deletes Image<n> .. Image101, all in one group of changes. A
// name the key holds in another letter case, and the picture entries from the first one that
// would not load back in its place, are deleted first, so that the load finds what was saved.
// Stops at the first error: what was written before stays written, and the error's
// description is shown in a message box (also when the group's end cannot store the save).
// True when everything was written.
bool SaveSettings(const Settings& settings, RegistryApi& registry, Messages& messages);

// Appends a picture path to the list; false (and nothing changes) when the list already
// holds Settings::kMaxImages entries.
bool AddImageFile(Settings& settings, const std::string& path);

}  // namespace halvick
