// Compiled with the core's include path only, by the CoreBoundary test: the include of a
// binding's header must fail, since the core never sees a binding.
#include "engine/maze.h"
#include "platform/regfile/registry_file.h"
