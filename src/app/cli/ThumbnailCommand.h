// `triglance --thumbnail SIZE FILE OUT.png`: a square PNG of FILE for file managers, drawn
// headless with the user's stored rendering parameters.
#pragma once

// Takes the whole command line; returns the process exit status.
int RunThumbnailCommand(int argc, char** argv);
