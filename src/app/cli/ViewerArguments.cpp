/*
 * Walks the arguments once: before "--", any argument of two or more characters starting with '-'
 * stops with a problem. The first other argument becomes the file and a second stops with a
 * problem, e.g. "a.stl b.stl" keeps a.stl and reports b.stl.
 */
#include "app/cli/ViewerArguments.h"

ViewerArguments ParseViewerArguments(const std::vector<std::string>& args)
{
    ViewerArguments parsed;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A lone "-" is a name like any other; the viewer reads no standard input.
        if (options && arg.size() > 1 && arg[0] == '-') {
            parsed.problem = "'" + arg +
                             "' is not understood (a file whose name begins with '-' goes after "
                             "'--': triglance -- " +
                             arg + ")";
            return parsed;
        }
        if (!parsed.file.empty()) {
            parsed.problem = "'" + arg + "' is not understood: the viewer opens one FILE";
            return parsed;
        }
        parsed.file = arg;
    }
    return parsed;
}
