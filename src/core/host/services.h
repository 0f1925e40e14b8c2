#pragma once

#include "platform/host_services.h"
#include "platform/messages.h"
#include "platform/random_source.h"
#include "platform/registry_api.h"
#include "platform/version_query.h"
#include "platform/yielder.h"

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
