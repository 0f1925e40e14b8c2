#pragma once

namespace halvick::qt {

// The whole program on Linux: reads the command line, makes the program object with the
// Linux services and shows what start-up asks for. Returns the exit status.
int RunProgram(int argc, char** argv);

}  // namespace halvick::qt
