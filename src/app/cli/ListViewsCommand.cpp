/*
 * Prints each running view on its own line, process id and path separated by a tab; with none
 * running it says so and returns 1.
 */
#include "app/cli/ListViewsCommand.h"

#include <cstdio>

#include "app/stream/ViewSocketDirectory.h"

int RunListViewsCommand()
{
    const std::vector<RunningView> views = ListRunningViews();
    for (const RunningView& view : views)
        std::printf("%d\t%s\n", int(view.pid), view.path.c_str());
    if (views.empty()) {
        std::fputs("triglance: no view is running\n", stderr);
        return 1;
    }
    return 0;
}
