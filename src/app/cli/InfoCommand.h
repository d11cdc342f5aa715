// `triglance --info FILE`: reads FILE as the viewer does and prints what it found.
#pragma once

// Returns the process exit status: 0 facets read, 1 none, 2 the file cannot be opened.
int RunInfoCommand(const char* path);
