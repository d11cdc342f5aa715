// The parts of the program that draw (OSMesa and its LLVM, wxWidgets and GTK) live in modules
// that are loaded only when a command needs them, so that `--info` starts like a plain program.
// Modules are looked up beside the executable (the build tree) and in the program's own library
// folder (an installed program); no search path or environment variable takes part.
#pragma once

// Loads module (a file name such as "triglance-headless.so"), calls its entry point with the
// whole command line and returns its exit status; 2 after a message when it cannot be loaded.
int RunModule(const char* module, const char* entry, int argc, char** argv);
