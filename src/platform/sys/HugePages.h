// Starting the program again with glibc's allocator on transparent huge pages, for commands
// that fill hundreds of megabytes at once (a large model, its scene and the renderer's arrays):
// 2 MiB pages cost a fraction of the page faults and TLB misses of 4 KiB ones. glibc reads this
// choice only when a process starts, hence the new start. Freed memory up to 64 MiB stays with
// the allocator for reuse rather than going back to the system at once.
#pragma once

// Replaces the process by the same program with the same arguments and huge pages chosen,
// unless the environment already makes that choice (then, or when the new start fails, it
// returns and the caller goes on as it is). Called again in the new process, it puts the
// caller's environment back, so that the programs this one starts do not inherit the choice.
void RestartWithHugePages(char** argv);
