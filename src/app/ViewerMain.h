// The viewer's single entry point: runs the window until it is closed. Everything the viewer
// keeps lives inside this library.
#pragma once

// argv as given to main. Returns the exit status: 0 after a normal close (also when the file on
// the command line could not be opened: the window said why), 2 when the window cannot be made,
// 3 when no display can be opened.
int RunViewer(int argc, char** argv);
