// `triglance --list-views`: the user's running views, one a line: process id, tab, socket.
#pragma once

// Returns the process exit status: 0 when a view runs, 1 when none does.
int RunListViewsCommand();
