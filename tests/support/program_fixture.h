#pragma once

// The program object over the whole test binding: scripted randomness, counting yields, a
// recording surface, recording system services and the platform's real registry in a place
// of its own (test_registry.h), seen through a counting wrapper.

#include "host/program.h"
#include "host/services.h"
#include "host_binding.h"
#include "registry_test_support.h"
#include "temp_folder.h"
#include "test_binding.h"
#include "test_registry.h"

namespace halvick::test {

// Every service of the test binding but the registry.
struct TestPlatform {
  ScriptedUniform random;
  CountingYielder yielder;
  FixedVersion version;
  RecordingMessages messages;
  HostBinding host;

  Services With(RegistryApi& registry) {
    return {.Registry = registry,
            .Random = random,
            .Yields = yielder,
            .Version = version,
            .MessageBoxes = messages,
            .Instances = host,
            .Cursor = host,
            .Saver = host,
            .Passwords = host,
            .Time = host,
            .Control = host};
  }
};

struct ProgramFixture : TestPlatform {
  TempFolder folder;  // for the files a test needs, such as pictures
  TestRegistry store;
  CountingRegistry registry{store};
  Program program{With(registry)};
  RecordingSurface window;
};

}  // namespace halvick::test
