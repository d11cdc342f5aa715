// The viewer's command line, `triglance [--] [FILE]`: read by the program before it loads the
// viewer (to refuse what it does not understand) and by the viewer (to find its file). An
// argument after "--" is a file name even when it begins with '-'.
#pragma once

#include <string>
#include <vector>

struct ViewerArguments {
    std::string file;    // the file to open, as bytes; empty when none is given
    std::string problem; // what was not understood, for a message; empty when all was
};

// args without the program's name.
ViewerArguments ParseViewerArguments(const std::vector<std::string>& args);
