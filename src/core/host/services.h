#pragma once

#include "host/host_services.h"
#include "base/messages.h"
#include "maze/random_source.h"
#include "settings/registry_api.h"
#include "host/version_query.h"
#include "pacing/yielder.h"

namespace halvick {

// Every service of the platform that the program object uses, as the binding provides them.
// One object of the binding may stand behind several of them.
struct Services {
  RegistryApi& Registry;
  RandomSource& Random;
  Yielder& Yields;
  VersionQuery& Version;
  Messages& MessageBoxes;
  InstanceLookup& Instances;
  CursorControl& Cursor;
  SaverState& Saver;
  PasswordProvider& Passwords;
  Clock& Time;
  ProgramControl& Control;
};

}  // namespace halvick
