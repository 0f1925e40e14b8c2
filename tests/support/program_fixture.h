#pragma once

// The program object over the whole test binding: scripted randomness, counting yields, a
// recording surface, recording system services and the real registry file in a fresh
// temporary folder, seen through a counting wrapper.

#include "host/program.h"
#include "host/services.h"
#include "host_binding.h"
#include "platform/regfile/registry_file.h"
#include "registry_test_support.h"
#include "temp_folder.h"
#include "test_binding.h"

namespace halvick::test {

// Every service of the test binding but the registry.
struct TestPlatform {
  ScriptedUniform random;
  CountingYielder yielder;
  FixedVersion version;
  RecordingMessages messages;
  HostBinding host;

  Services With(RegistryApi& registry) {
    return {registry, random, yielder, version, messages, host, host, host, host, host, host};
  }
};

struct ProgramFixture : TestPlatform {
  TempFolder folder;
  regfile::RegistryFile file{folder.Path() / "halvick-maze" / "user.reg"};
  CountingRegistry registry{file};
  Program program{With(registry)};
  RecordingSurface window;
};

}  // namespace halvick::test
