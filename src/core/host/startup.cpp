/*
 * Turns the command line's argument text into a start mode and reads the options behind the
 * switch. The first two characters alone select the mode; whatever follows is read separately, as
 * an owner handle or as named options. SeedOption and MonitorsOption share one word scanner and
 * give nothing for a value they cannot use. Only Main acts on the platform: it looks for a running
 * saver, claims the instance or asks for the password change.
 */
#include "host/startup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "base/rounding.h"
#include "host/saver_window.h"
#include "settings/settings.h"

namespace halvick {

// Text glued to the switch is dropped, so "/configure" gives "/C". A leading blank counts as a
// character: " /S" gives " /", which Main answers with kNone.
std::string IsolateSwitch(std::string_view argumentText) {
  std::string key(argumentText.substr(0, 2));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key.empty() ? "/C" : key;
}

bool IsFirstInstance(InstanceLookup& instances, std::string_view title) {
  return !instances.FindWindowA(std::string(title));
}

std::uint32_t PasswordOwner(std::string_view argumentText) {
  // The size test comes first because substr(2) throws on text shorter than two characters.
  const std::optional<double> number =
      LeadingNumber(argumentText.size() > 2 ? argumentText.substr(2) : std::string_view{});
  if (!number) return 0;
  const double handle = RoundHalfEven(*number);
  // Handles print as unsigned or signed 32-bit numbers; anything wider names no window.
  if (handle < -2147483648.0 || handle > 4294967295.0) return 0;
  // The step through 64 bits keeps a negative handle defined: -1 becomes 4294967295, while
  // converting a negative double straight to unsigned is undefined.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(handle));
}

namespace {

// The value of the option after the switch: the word after "--name" or after "--name=" (words
// separated by blanks); nothing when the text has no such option or the value is missing.
std::optional<std::string_view> OptionValue(std::string_view argumentText,
                                            std::string_view option) {
  std::string_view rest = argumentText.size() > 2 ? argumentText.substr(2) : std::string_view{};
  // Takes the next word off the front of rest; an empty word means the text is used up.
  const auto nextWord = [&rest]() {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return rest = {}, std::string_view{};
    // The last word has no blank after it, so npos is cut down to the end of the text.
    const std::size_t end = std::min(rest.find_first_of(" \t", start), rest.size());
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
  };
  const auto found = [](std::string_view value) -> std::optional<std::string_view> {
    if (value.empty()) return std::nullopt;
    return value;
  };
  // The first match decides, even when its value is missing; a later repeat of the option is not
  // looked at.
  for (std::string_view word = nextWord(); !word.empty(); word = nextWord()) {
    if (word == option) return found(nextWord());
    // The "=" must follow the name directly, so "--seeds=7" does not pass for "--seed".
    if (word.size() > option.size() && word.substr(0, option.size()) == option &&
        word[option.size()] == '=') {
      return found(word.substr(option.size() + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> SeedOption(std::string_view argumentText) {
  const std::optional<std::string_view> text = OptionValue(argumentText, "--seed");
  if (!text) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // Digits must fill the whole word: "7x" stops early and "-1" does not parse as unsigned, so both
  // give nothing.
  if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
  return value;
}

std::optional<MonitorMode> MonitorsOption(std::string_view argumentText) {
  const std::optional<std::string_view> text = OptionValue(argumentText, "--monitors");
  if (!text) return std::nullopt;
  constexpr std::pair<std::string_view, MonitorMode> kModes[] = {{"every", MonitorMode::kEvery},
                                                                 {"primary", MonitorMode::kPrimary},
                                                                 {"across", MonitorMode::kAcross}};
  for (const auto& [name, mode] : kModes) {
    // The four-iterator form compares lengths too, so "prim" does not match "primary".
    const bool same =
        std::equal(name.begin(), name.end(), text->begin(), text->end(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    if (same) return mode;
  }
  return std::nullopt;
}

StartMode Main(std::string_view argumentText, InstanceLookup& instances,
               PasswordProvider& passwords) {
  const std::string key = IsolateSwitch(argumentText);
  if (key == "/C") return StartMode::kConfigure;
  if (key == "/S") {
    // The claim also settles two copies started together, which both find no window.
    return IsFirstInstance(instances, kSaverWindowTitle) && instances.ClaimSaverInstance()
               ? StartMode::kSaver
               : StartMode::kAlreadyRunning;
  }
  if (key == "/P") return StartMode::kPreview;
  if (key == "/A") {
    passwords.PwdChangePasswordA("SCRSAVE", PasswordOwner(argumentText));
    return StartMode::kChangePassword;
  }
  return StartMode::kNone;
}

}  // namespace halvick
