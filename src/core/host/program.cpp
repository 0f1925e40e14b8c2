/*
 * Builds the program's parts over one settings record and one set of services, and carries out the
 * program-wide actions. Start-up goes straight to the free Main. The saver window and the
 * configuration dialog receive this object, through which the window has the settings loaded and
 * the program ended.
 */
#include "host/program.h"

#include <exception>
#include <string>

#include "settings/persistence.h"
#include "base/runtime_error.h"

namespace halvick {

Program::Program(const Services& services)
    : services_(services),
      engine_(settings_, services.Random, services.Yields),
      mazes_(settings_, services.Random, services.Yields),
      queries_(services.Registry, services.Version),
      saver_(engine_, mazes_, queries_, *this,
             {.Cursor = services.Cursor,
              .Saver = services.Saver,
              .Passwords = services.Passwords,
              .Time = services.Time}),
      configuration_(settings_, services.Registry, services.MessageBoxes, *this) {}

StartMode Program::Main(std::string_view argumentText) {
  return halvick::Main(argumentText, services_.Instances, services_.Passwords);
}

void Program::InitSettings() {
  settings_ = Settings{};
  engine_.ResetRunState();
  services_.Random.Randomize();
  // This runs inside a window's load handler, which nothing may leave by an exception.
  try {
    LoadSettings(settings_, services_.Registry, services_.MessageBoxes);
  } catch (const std::exception&) {
    // A load that throws may have filled part of the record, so the defaults are put back whole.
    settings_ = Settings{};
    services_.MessageBoxes.ShowMessage(FaultBoxText(CurrentFault()), std::string(kAppTitle));
  }
}

void Program::EndProgram() {
  if (Ended()) return;
  // Recorded before the binding closes its windows: a close request arriving meanwhile finds
  // Ended() true and passes without the password query.
  services_.Yields.End();
  services_.Control.EndProgram();
}

}  // namespace halvick
