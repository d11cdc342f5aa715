#include "app/ViewerMain.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/CTRIGLANCEApp.h"
#include "app/ModelPrefetch.h"
#include "app/cli/ViewerArguments.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Asserts of the toolkit are not worth a modal box in front of the user; they go to stderr.
void PrintAssert(const wxString& file, int line, const wxString& function, const wxString& cond,
                 const wxString& message)
{
    std::fprintf(stderr, "triglance: wx assertion %s failed in %s (%s:%d): %s\n",
                 cond.utf8_str().data(), function.utf8_str().data(), file.utf8_str().data(), line,
                 message.utf8_str().data());
}

int NoDisplay()
{
    std::fputs(AppStrings::NoDisplayMessage(), stderr);
    return 3;
}

} // namespace

int RunViewer(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0')
        return NoDisplay();
    // The window's GL port speaks GLX: the toolkit must use X11 (XWayland under Wayland).
    ::setenv("GDK_BACKEND", "x11", 1);

    // Taken as bytes before the toolkit converts them: a name need not be UTF-8.
    std::vector<std::string> args(argv + 1, argv + argc);
    // The model is read while the toolkit starts; the document's first reload takes it.
    const std::string file = ParseViewerArguments(args).file;
    if (!file.empty())
        ModelPrefetch::Start(file);

    auto* app = new CTRIGLANCEApp;
    app->SetArguments(std::move(args));
    wxApp::SetInstance(app);
    bool started = false;
    {
        // The toolkit's own complaint about the display is replaced by ours.
        wxLogNull quiet;
        started = wxEntryStart(argc, argv);
    }
    if (!started) {
        ModelPrefetch::Discard();
        return NoDisplay();
    }
    wxSetAssertHandler(PrintAssert);
    // Errors the toolkit logs are shown on stderr, never as a box that waits.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // Before the first window: every text comes in the user's language.
    AppText::Use(AppText::UserLanguage());

    int status = 2;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    } else {
        CTRIGLANCEApp& app = wxGetApp();
        app.ExitInstance();
    }
    wxEntryCleanup();
    ModelPrefetch::Discard();
    return status;
}
