// The view's picture stream as the viewer starts: a socket folder that is refused is named on
// standard error, once, and the viewer works on without a stream.
#include "AppTestSupport.h"

#include <filesystem>

using namespace apptest;

namespace
{

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

class StreamStartup : public ViewerTest
{
};

TEST_F(StreamStartup, ARefusedSocketFolderIsNamedOnceOnStandardError)
{
    // The socket folder is a link, as another user could plant it.
    const std::string runtime = dir.File("run");
    std::filesystem::create_directory(runtime);
    std::filesystem::create_directory(dir.File("elsewhere"));
    std::filesystem::create_directory_symlink(dir.File("elsewhere"), runtime + "/triglance");
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());

    ::testing::internal::CaptureStderr();
    const bool started = Start();
    bool shown = false;
    bool listening = true;
    if (started) {
        shown = WaitForFirstFrame();
        listening = !view->StreamSocketPath().empty();
        Command(wxID_NEW);
        PumpPending();
        Stop();
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(listening);
    EXPECT_EQ(Occurrences(errors, "no picture stream"), 1) << errors;
    EXPECT_NE(errors.find(runtime + "/triglance: not a folder"), std::string::npos) << errors;
}
