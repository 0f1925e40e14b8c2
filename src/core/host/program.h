#pragma once

#include <string_view>

#include "engine/maze.h"
#include "host/monitor_mazes.h"
#include "host/saver_window.h"
#include "host/services.h"
#include "host/startup.h"
#include "host/system_queries.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"
#include "settings/settings.h"

namespace halvick {

// The one program object of a process: the settings record, the maze engine (the primary
// monitor's, over the record and the program's generator), the further monitors' mazes, the
// system queries, and the logic of the saver window and of the two dialogs. The binding makes one
// with its services, calls Main, shows what it asks for and forwards events to the handlers.
class Program : public ProgramActions {
 public:
  explicit Program(const Services& services);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up with the command line's argument text.
  StartMode Main(std::string_view argumentText);

  // Every setting to its default, the run state reset, the generator seeded from the clock,
  // then the stored settings loaded over the defaults. Never throws: a load that fails (out
  // of memory, say) keeps the defaults and tells the user.
  void InitSettings() override;
  // Records the end of the program where the engine's loops and the paced yielder read it
  // (Yielder::End: the run cycle returns once the yield it is in has returned) and tells
  // the binding, which closes its windows. Later calls do nothing.
  void EndProgram() override;
  bool Ended() const override { return services_.Yields.Ended(); }

  Settings& SettingsRecord() { return settings_; }
  Maze& Engine() { return engine_; }
  MonitorMazes& Mazes() { return mazes_; }
  SystemQueries& Queries() { return queries_; }
  SaverWindow& Saver() { return saver_; }
  ConfigurationDialog& Configuration() { return configuration_; }
  AboutBox& About() { return about_; }

 private:
  Services services_;
  Settings settings_;
  Maze engine_;
  MonitorMazes mazes_;
  SystemQueries queries_;
  SaverWindow saver_;
  ConfigurationDialog configuration_;
  AboutBox about_;
};

}  // namespace halvick
