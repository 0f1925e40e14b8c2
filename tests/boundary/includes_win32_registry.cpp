// Compiled with the core's include path only, by the CoreBoundary test: the Win32 registry,
// which the core's tests link on Windows, is still out of the core's reach.
#include "engine/maze.h"
#include "services/win32/win32_registry.h"
