#pragma once

// Strands for the tests of several mazes: the Windows saver's fibers on Windows, and
// threads that pass a baton elsewhere.

#ifdef _WIN32
#include "services/strands/fiber_strands.h"
#else
#include "services/strands/thread_strands.h"
#endif

namespace halvick::test {

#ifdef _WIN32
using PlatformStrands = strands::FiberStrands;
#else
using PlatformStrands = strands::ThreadStrands;
#endif

}  // namespace halvick::test
