#include "settings/persistence.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "settings/registry.h"
#include "base/runtime_error.h"

namespace halvick {

namespace {

// The value names in the order the settings are written.
constexpr std::string_view kRandomColors = "RandomColors";
constexpr std::string_view kBackgroundColor = "BackgroundColor";
constexpr std::string_view kWallColor = "WallColor";
constexpr std::string_view kAheadColor = "AheadColor";
constexpr std::string_view kBacktrackColor = "BacktrackColor";
constexpr std::string_view kMinHallWidth = "MinHallWidth";
constexpr std::string_view kSolutionDelay = "SolutionDelay";
constexpr std::string_view kMaxHallWidth = "MaxHallWidth";
constexpr std::string_view kImagePrefix = "Image";
// Stored only when they differ from their defaults.
constexpr std::string_view kMonitors = "Monitors";
constexpr std::string_view kKeepColorsVisible = "KeepColorsVisible";
constexpr std::string_view kIdleMinutes = "IdleMinutes";

// Names of the picture entries that a save deletes beyond the list: up to Image101, since a
// list of 102 entries saved by an earlier version left Image100 and Image101 behind, and the
// load would take them back as pictures the user had removed.
constexpr int kImageNamesCleared = Settings::kImageSlots;

cRegistry SettingsKey(RegistryApi& registry, Messages& messages) {
  cRegistry key(registry, messages);
  key.ClassKey(static_cast<std::int32_t>(kHkeyCurrentUser));
  key.SectionKey(std::string(kSettingsKey));
  return key;
}

std::string ImageName(int index) { return std::string(kImagePrefix) + std::to_string(index); }

template <typename T>
void Assign(T& setting, std::optional<T> converted) {
  if (converted) setting = *converted;
}

// Stores the text in the setting whose name matches exactly; other names change nothing.
void ApplyValue(Settings& s, const std::string& name, const std::string& text) {
  if (name == kRandomColors) s.RandomColors = text == "True";
  if (name == kBackgroundColor) Assign(s.BackgroundColor, TextToInt32(text));
  if (name == kWallColor) Assign(s.WallColor, TextToInt32(text));
  if (name == kAheadColor) Assign(s.AheadColor, TextToInt32(text));
  if (name == kBacktrackColor) Assign(s.BacktrackColor, TextToInt32(text));
  if (name == kMinHallWidth) Assign(s.MinHallWidth, TextToInt16(text));
  if (name == kSolutionDelay) {
    if (const auto delay = TextToInt16(text)) s.SolutionDelay = static_cast<float>(*delay);
  }
  if (name == kMaxHallWidth) Assign(s.MaxHallWidth, TextToInt16(text));
  if (name == kMonitors) Assign(s.Monitors, TextToMonitorMode(text));
  if (name == kKeepColorsVisible && (text == "True" || text == "False")) {
    s.KeepColorsVisible = text == "True";
  }
  if (name == kIdleMinutes) Assign(s.IdleMinutes, TextToInt16(text));
  if (name.starts_with(kImagePrefix) && s.ImageCount >= 0 && s.ImageCount < Settings::kMaxImages) {
    s.ImageFiles[static_cast<std::size_t>(s.ImageCount)] = text;
    ++s.ImageCount;
  }
}

// Writes one string value; throws RuntimeError 26001 when the registry refuses.
void Write(cRegistry& key, std::string_view name, const std::string& text) {
  key.ValueKey(std::string(name));
  key.value(text);
}

// Deletes one value; throws RuntimeError 26001 when the registry refuses.
void Delete(cRegistry& key, const std::string& name, Messages& messages) {
  key.ValueKey(name);
  if (key.DeleteValue()) return;
  throw RuntimeError(kRegistryWriteError, messages.ProgramName() + ".cRegistry",
                     "Failed to delete registry value Key: '" + std::to_string(key.ClassKey()) +
                         "',Section: '" + key.SectionKey() + "',Key: '" + key.ValueKey() + "'");
}

// A setting that is stored only when it differs from its default: written then, else deleted.
void WriteUnlessDefault(cRegistry& key, std::string_view name, const std::string& text,
                        bool isDefault, Messages& messages) {
  if (isDefault) {
    Delete(key, std::string(name), messages);
  } else {
    Write(key, name, text);
  }
}

bool SameLetters(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// The values a save must delete before it writes, so that what it writes loads back. The
// registry keeps the spelling a value was created with and a value written again keeps its
// place, while the load takes names in their exact case and pictures in enumeration order.
// So a setting stored in another letter case is deleted and written anew, and so is every
// picture entry from the first one that is missing, spelt otherwise or out of order.
std::vector<std::string> NamesToRenew(const std::vector<RegistryValueEntry>& stored, int count) {
  auto position = [&](std::string_view name, bool& exact) -> std::size_t {
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (SameLetters(stored[i].Name, name)) {
        exact = stored[i].Name == name;
        return i;
      }
    }
    return stored.size();
  };
  std::vector<std::string> renew;
  for (std::string_view name :
       {kRandomColors, kBackgroundColor, kWallColor, kAheadColor, kBacktrackColor, kMinHallWidth,
        kSolutionDelay, kMaxHallWidth, kMonitors, kKeepColorsVisible, kIdleMinutes}) {
    bool exact = false;
    if (position(name, exact) < stored.size() && !exact) renew.emplace_back(name);
  }
  bool inOrder = true;
  std::size_t previous = 0;
  for (int i = 0; i < count; ++i) {
    bool exact = false;
    const std::size_t at = position(ImageName(i), exact);
    inOrder = inOrder && at < stored.size() && exact && (i == 0 || at > previous);
    previous = at;
    if (!inOrder && at < stored.size()) renew.push_back(ImageName(i));
  }
  return renew;
}

}  // namespace

void LoadSettings(Settings& settings, RegistryApi& registry, Messages& messages) {
  cRegistry key = SettingsKey(registry, messages);
  if (!key.KeyExists()) {
    key.CreateKey();
    return;
  }
  std::vector<RegistryValueEntry> values;
  std::int16_t count = 0;
  key.EnumerateValues(values, count);
  for (auto& [name, text] : values) {
    if (!text.empty() && text.back() == '\0') text.pop_back();
    ApplyValue(settings, name, text);
  }
}

bool SaveSettings(const Settings& settings, RegistryApi& registry, Messages& messages) {
  // One group: a store that supports it writes the whole save at once.
  RegistryChangeGroup group(registry);
  cRegistry key = SettingsKey(registry, messages);
  if (!key.KeyExists()) key.CreateKey();
  const int count = std::clamp<int>(settings.ImageCount, 0, Settings::kMaxImages);
  try {
    std::vector<RegistryValueEntry> stored;
    std::int16_t storedCount = 0;
    key.EnumerateValues(stored, storedCount);
    for (const std::string& name : NamesToRenew(stored, count)) Delete(key, name, messages);

    Write(key, kRandomColors, BoolText(settings.RandomColors));
    Write(key, kBackgroundColor, NumberText(std::int64_t{settings.BackgroundColor}));
    Write(key, kWallColor, NumberText(std::int64_t{settings.WallColor}));
    Write(key, kAheadColor, NumberText(std::int64_t{settings.AheadColor}));
    Write(key, kBacktrackColor, NumberText(std::int64_t{settings.BacktrackColor}));
    Write(key, kMinHallWidth, NumberText(std::int64_t{settings.MinHallWidth}));
    Write(key, kSolutionDelay, NumberText(settings.SolutionDelay));
    Write(key, kMaxHallWidth, NumberText(std::int64_t{settings.MaxHallWidth}));
    const Settings defaults;
    WriteUnlessDefault(key, kMonitors, MonitorModeText(settings.Monitors),
                       settings.Monitors == defaults.Monitors, messages);
    WriteUnlessDefault(key, kKeepColorsVisible, BoolText(settings.KeepColorsVisible),
                       settings.KeepColorsVisible == defaults.KeepColorsVisible, messages);
    WriteUnlessDefault(key, kIdleMinutes, NumberText(std::int64_t{settings.IdleMinutes}),
                       settings.IdleMinutes == defaults.IdleMinutes, messages);

    for (int i = 0; i < count; ++i) {
      Write(key, ImageName(i), settings.ImageFiles[static_cast<std::size_t>(i)]);
    }
    for (int i = count; i < kImageNamesCleared; ++i) Delete(key, ImageName(i), messages);
    if (group.End() != kRegSuccess) {
      throw RuntimeError(kRegistryWriteError, messages.ProgramName() + ".cRegistry",
                         "Failed to save registry values Key: '" + std::to_string(key.ClassKey()) +
                             "',Section: '" + key.SectionKey() + "'");
    }
  } catch (const std::exception&) {
    // What was applied before the failure is stored, and the lock let go, before the box
    // waits for the user.
    group.End();
    messages.ShowMessage(CurrentFault().Description, std::string(kAppTitle));
    return false;
  }
  return true;
}

bool AddImageFile(Settings& settings, const std::string& path) {
  if (settings.ImageCount < 0) settings.ImageCount = 0;
  if (settings.ImageCount >= Settings::kMaxImages) return false;
  settings.ImageFiles[static_cast<std::size_t>(settings.ImageCount)] = path;
  ++settings.ImageCount;
  return true;
}

}  // namespace halvick
