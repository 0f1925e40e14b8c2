/*
 * Turns the argument text into one start mode. The first two characters select it; only the saver
 * switch also asks about other instances, and only the password switch calls the password
 * provider.
 */
#include "host/startup.h"

#include <cctype>
#include <cmath>
#include <string>

#include "base/rounding.h"
#include "host/saver_window.h"
#include "settings/settings.h"

namespace halvick {

std::string IsolateSwitch(std::string_view argumentText) {
  std::string key(argumentText.substr(0, 2));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // No argument counts as "/C", and "/p 1234" gives "/P". A leading space is not skipped, so " /s"
  // matches no switch.
  return key.empty() ? "/C" : key;
}

bool IsFirstInstance(InstanceLookup& instances, std::string_view title) {
  return !instances.FindWindowA(std::string(title));
}

std::uint32_t PasswordOwner(std::string_view argumentText) {
  const std::optional<double> number =
      LeadingNumber(argumentText.size() > 2 ? argumentText.substr(2) : std::string_view{});
  if (!number) return 0;
  const double handle = RoundHalfEven(*number);
  // Handles print as unsigned or signed 32-bit numbers; anything wider names no window.
  if (handle < -2147483648.0 || handle > 4294967295.0) return 0;
  // Going through 64 bits keeps negative handles defined: -1 becomes 4294967295, where a direct
  // conversion from double would be undefined.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(handle));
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
    // The owner is 0 when no usable number follows the switch.
    passwords.PwdChangePasswordA("SCRSAVE", PasswordOwner(argumentText));
    return StartMode::kChangePassword;
  }
  return StartMode::kNone;
}

}  // namespace halvick
