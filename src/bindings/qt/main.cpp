/*
 * Hands the command line to RunProgram and returns its exit status.
 */
#include "bindings/qt/app.h"

int main(int argc, char** argv) { return halvick::qt::RunProgram(argc, argv); }
