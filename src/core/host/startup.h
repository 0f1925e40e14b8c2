#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/host_services.h"
#include "settings/settings.h"

namespace halvick {

// What start-up leaves the binding to do.
enum class StartMode {
  kConfigure,       // show the configuration dialog, not modally and without an owner
  kSaver,           // show the saver window
  kAlreadyRunning,  // "/S" while another copy's saver window is open: end
  kPreview,         // "/P": end without a window
  kChangePassword,  // "/A": the platform's dialog has run; end
  kNone,            // any other switch: end
};

// The switch of a command line's argument text (the text after the program's name): its
// first two characters in upper case, "/C" when it is empty.
std::string IsolateSwitch(std::string_view argumentText);

// True when no top-level window has the title.
bool IsFirstInstance(InstanceLookup& instances, std::string_view title);

// The owner window of "/A": the decimal number at the start of the text after the switch
// (leading blanks skipped, rounded), as a 32-bit handle; 0 when there is no number or it
// does not fit in 32 bits.
std::uint32_t PasswordOwner(std::string_view argumentText);

// The seed of "--seed N" after the switch ("/S --seed 7"; also "--seed=N"), N a decimal
// number that fits in 64 bits: the same seed shows the same mazes again. Nothing when the
// text has no such option or N is not such a number; the switch itself is read as ever.
std::optional<std::uint64_t> SeedOption(std::string_view argumentText);

// The monitor setting of "--monitors MODE" after the switch ("/S --monitors primary"; also
// "--monitors=MODE"), MODE "every", "primary" or "across" in any letter case, for one run as
// the Linux program's option of that name. Nothing when the text has no such option or
// names no such mode: the stored setting then holds.
std::optional<MonitorMode> MonitorsOption(std::string_view argumentText);

// Start-up: reads the switch and acts on it as far as the core can. "/A" asks the password
// provider to change the password at once; "/S" checks for a running saver: a window with
// the saver's title, then the claim of the session's one saver.
StartMode Main(std::string_view argumentText, InstanceLookup& instances,
               PasswordProvider& passwords);

}  // namespace halvick
