// The viewer's in-process tests run inside one wx application on a private X server; each test
// starts and ends the viewer itself (ViewerTest).
#include <gtest/gtest.h>

#include "PrivateXServer.h"
#include "app/CTRIGLANCEApp.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

// An assert of the toolkit is a fault of ours: fail the test that caused it.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& cond,
                  const wxString& message)
{
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << function.utf8_string()
                  << " (" << file.utf8_string() << ":" << line << "): " << message.utf8_string();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    std::unique_ptr<PrivateXServer> server;
    if (const char* given = std::getenv("TRIGLANCE_TEST_DISPLAY")) {
        ::setenv("DISPLAY", given, 1);
    } else {
        server = std::make_unique<PrivateXServer>();
        if (server->Display().empty()) {
            std::fputs("app_tests: cannot start Xvfb\n", stderr);
            return 1;
        }
        ::setenv("DISPLAY", server->Display().c_str(), 1);
    }
    ::setenv("GDK_BACKEND", "x11", 1);
    // No clipboard manager or accessibility bus in the private server.
    ::setenv("NO_AT_BRIDGE", "1", 1);

    wxApp::SetInstance(new CTRIGLANCEApp);
    if (!wxEntryStart(argc, argv)) {
        std::fputs("app_tests: the toolkit did not start\n", stderr);
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
