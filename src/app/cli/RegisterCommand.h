// `triglance --register` and `triglance --unregister`: the desktop registration the viewer
// refreshes at start-up, done or undone on request, with what changed printed.
#pragma once

// Returns the process exit status: 0 done (or nothing to do), 2 failed.
int RunRegisterCommand(bool unregister);
