// Compiled with the core's include path only, by the CoreBoundary test: the include of a
// service's header must fail, since the core never sees a service or a binding.
#include "engine/maze.h"
#include "services/regfile/registry_file.h"
