// Start-up and shutdown of the viewer: the empty start, a file on the command line, a file
// that cannot be opened, the program's directory and the workspace kept between runs.
#include "AppTestSupport.h"

#include "app/ModelPrefetch.h"
#include "app/Resource.h"
#include "platform/ProfileStore.h"
#include "stl/zuReadSTL.h"

#include <wx/stdpaths.h>

#include "StandardError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

// Converts UTF-8 literals, such as the Japanese title, to wxString so that comparisons with window
// text work.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

} // namespace

// Adds nothing to ViewerTest; every case uses its Start, Stop, prompt recorder, temporary dir and
// command helpers.
class Startup : public ViewerTest
{
};

TEST_F(Startup, WithoutAFileShowsAnEmptyUntitledViewWithTheRenderCommandsGrey)
{
    // Start with no arguments opens no file.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFirstFrame());
    EXPECT_EQ(frame->GetTitle(), U("無題 - Triglance"));
    EXPECT_TRUE(doc->m_strFilePath.empty());
    // With no model, preview, BMP output and copy are disabled, while redraw-on-change stays
    // enabled and checked.
    EXPECT_FALSE(Enabled(ID_VIEW_PREVIEW));
    EXPECT_FALSE(Enabled(ID_VIEW_BMP_OUTPUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_VIEW_REDRAW_ON_CHANGE));
    EXPECT_TRUE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
    EXPECT_TRUE(view->m_render.faceList.count() == 0);
    // No toolbar and no status bar.
    EXPECT_EQ(frame->GetToolBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar(), nullptr);
}

TEST_F(Startup, WithAFileShowsItsModelFittedInTheView)
{
    // The file name alone makes up the single command-line argument.
    const std::string model = ExamplePath("bracket_binary.stl");
    ASSERT_TRUE(Start({model}));
    ASSERT_TRUE(WaitForFirstFrame());
    EXPECT_EQ(frame->GetTitle(), U("bracket_binary.stl - Triglance"));
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(model));
    EXPECT_FALSE(view->m_render.faceList.count() == 0);
    // A false m_bFitPending means that fitting the model has already happened by the first frame.
    EXPECT_FALSE(view->m_bFitPending);
    EXPECT_TRUE(Enabled(ID_VIEW_PREVIEW));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));

    int width = 0;
    int height = 0;
    // WindowPixels fills width and height with the canvas size and returns RGB triples, row by
    // row.
    const auto pixels = WindowPixels(*view->GetCanvas(), &width, &height);
    ASSERT_FALSE(pixels.empty());
    // The default gradient: (204, 204, 255) at the top edge, white at the bottom; the model
    // covers the middle in grey.
    // Row 0 takes a little of the floor texture's far edge; row 4 is the plain gradient.
    const Rgb top = PixelAt(pixels, width, 2, 4);
    // A tolerance of 6 per channel lets the top rows differ slightly from the gradient's end
    // colour.
    EXPECT_TRUE(Near(top, {204, 204, 255}, 6)) << top[0] << " " << top[1] << " " << top[2];
    const Rgb centre = PixelAt(pixels, width, width / 2, height / 2);
    // The centre must differ by more than 20 from the left edge at the same height, where the
    // background shows.
    EXPECT_FALSE(Near(centre, PixelAt(pixels, width, 2, height / 2), 20));
    // A grey pixel has red and blue close together; the sky at (204, 204, 255) has blue 51 above
    // red.
    EXPECT_LT(std::abs(centre[0] - centre[2]), 12) << "a grey model, not the blue sky";
}

TEST_F(Startup, ARelativePathOnTheCommandLineIsKeptAsAFullPath)
{
    const std::string model = CopyExample(dir, "gear_binary.stl", "gear.stl");
    // The working directory is put back before the assertion, so a failed start cannot leave later
    // tests running in dir.path.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    // The relative name resolves against dir.path, where the copy lies.
    const bool started = Start({"gear.stl"});
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);
    // Both the document path and history entry 0 must be the absolute path CopyExample returned,
    // not "gear.stl".
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(model));
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(model));
}

TEST_F(Startup, AFileThatCannotBeShownIsReportedAndTheWindowStaysEmpty)
{
    const std::string empty = dir.File("empty.stl");
    // 84 zero bytes are an 80-byte binary STL header and a facet count of 0: a well-formed file
    // with no facets.
    std::ofstream(empty, std::ios::binary) << std::string(84, '\0');
    struct Case {
        std::string file;
        std::string reason;
    };
    for (const Case& c :
         {Case{dir.File("no such model.stl"), std::strerror(ENOENT)}, Case{empty, "no facets"}}) {
        // The recorder keeps entries across starts, so clearing it lets the size check count only
        // this start's messages.
        prompts.messages.clear();
        prompts.captions.clear();
        ASSERT_TRUE(Start({c.file})) << c.file;
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(c.file)));
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(c.reason)))
            << prompts.messages[0].utf8_string();
        EXPECT_EQ(prompts.captions[0], "Triglance");
        // As after File New: untitled, no path, nothing to render.
        EXPECT_EQ(frame->GetTitle(), U("無題 - Triglance"));
        EXPECT_TRUE(doc->m_strFilePath.empty());
        EXPECT_FALSE(Enabled(ID_VIEW_PREVIEW));
        // A file that failed to open is not added to the recent list.
        EXPECT_EQ(manager->GetHistoryFilesCount(), 0u);
        EXPECT_TRUE(WaitForFirstFrame());
        // Stop ends this viewer so that the next case's Start builds a fresh one.
        Stop();
    }
}

TEST_F(Startup, EveryStartPublishesTheProgramsDirectory)
{
    ASSERT_TRUE(Start());
    const std::string stored = StoreValue("ETC", "PATH");
    // parent_path drops the final separator, so "/" is appended to match the stored form.
    const std::string expected =
        std::filesystem::path(wxStandardPaths::Get().GetExecutablePath().utf8_string())
            .parent_path()
            .string() +
        "/";
    EXPECT_EQ(stored, expected);
    // Checked on its own so that a wrong directory still shows whether the trailing slash was
    // kept.
    EXPECT_EQ(stored.back(), '/');
}

TEST_F(Startup, PlacementPaneLayoutAndRecentFilesComeBackAtTheNextStart)
{
    const std::string first = CopyExample(dir, "bracket_binary.stl", "first.stl");
    const std::string second = CopyExample(dir, "sphere_binary.stl", "second.stl");
    ASSERT_TRUE(Start({first}));
    // Opening the second file puts it ahead of the first in the history.
    ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(second)));
    frame->SetSize(40, 30, 700, 500);
    // The pane floats away from its dock.
    frame->GetDockingManager().GetPane("Properties").Float().FloatingPosition(500, 400);
    // Update applies the pane change; PumpPending lets size and float events settle before the
    // rectangle is read.
    frame->GetDockingManager().Update();
    PumpPending();
    // The rectangle is read back rather than taken from SetSize, so it holds what the frame
    // actually got.
    const wxRect placed = frame->GetRect();
    Stop();

    // Stop has written the workspace and recent list; File1 is the most recent.
    EXPECT_EQ(StoreValue("Workspace", "Width"), std::to_string(placed.width));
    EXPECT_EQ(StoreValue("Recent File List", "File1"), second);
    EXPECT_EQ(StoreValue("Recent File List", "File2"), first);

    // The second start opens no file, so everything checked comes from the store.
    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->GetRect(), placed);
    EXPECT_TRUE(frame->GetDockingManager().GetPane("Properties").IsFloating());
    EXPECT_EQ(frame->GetDockingManager().GetPane("Properties").caption, "Rendering Parameter");
    ASSERT_EQ(manager->GetHistoryFilesCount(), 2u);
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(second));
    EXPECT_EQ(manager->GetHistoryFile(1), wxString::FromUTF8(first));
}

TEST_F(Startup, AReadOnlyStoreIsReadNotWrittenAndThatIsSaidOnce)
{
    const std::string store = dir.File("store.conf");
    // The value is written while the file is still writable, so the store exists with content to
    // read.
    ASSERT_TRUE(ProfileStore().WriteProfileInt("ETC", "ANGLE", 30));
    // Only read bits remain, for owner, group and others.
    std::filesystem::permissions(store, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    const std::string before = ReadWhole(store);
    // StandardErrorOf runs the lambda with standard error sent to the given file and returns what
    // was printed; an ASSERT inside returns from the lambda only.
    const std::string printed = StandardErrorOf(dir.File("stderr.txt"), [this] {
        ASSERT_TRUE(Start());
        // Changes that would be stored: the window, the pane's values, the recent files.
        frame->SetClientSize(640, 480);
        ASSERT_TRUE(
            manager->OpenDocumentFile(wxString::FromUTF8(ExamplePath("sphere_binary.stl"))));
        Stop();
    });
    // The store must be byte-for-byte unchanged after all the attempted writes.
    EXPECT_EQ(ReadWhole(store), before);
    const std::string warning = "triglance: warning: cannot write " + store +
                                ": the file is read-only; settings changed now are not kept\n";
    const size_t first = printed.find(warning);
    EXPECT_NE(first, std::string::npos) << printed;
    // Searching past the first warning must find no second "read-only", even though three kinds of
    // setting changed.
    EXPECT_EQ(printed.find("read-only", first + warning.size()), std::string::npos) << printed;
}

TEST_F(Startup, ThePaneIsDockedOnTheLeftAtFirstStart)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFirstFrame());
    wxAuiPaneInfo& pane = frame->GetDockingManager().GetPane("Properties");
    EXPECT_TRUE(pane.IsShown());
    EXPECT_TRUE(pane.IsDocked());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(pane.caption, "Rendering Parameter");
    // Screen rectangles compare the pane's and canvas's real positions, not the layout's intent.
    const wxRect paneRect = frame->GetParameterPane()->GetScreenRect();
    const wxRect viewRect = view->GetCanvas()->GetScreenRect();
    EXPECT_LT(paneRect.GetRight(), viewRect.GetLeft());
}

TEST_F(Startup, TheModelReadDuringStartUpIsTheOneShown)
{
    const std::string model = CopyExample(dir, "gear_binary.stl", "gear.stl");
    // The read of the file begins before the viewer starts; Start then opens the same path.
    ModelPrefetch::Start(model);
    ASSERT_TRUE(Start({model}));
    // A null reader from Take means the start-up open already took the read.
    EXPECT_EQ(ModelPrefetch::Take(model).reader, nullptr) << "the first reload took it";
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    EXPECT_EQ(face->mesh->FacetCount(), 4352) << "the gear's facets";
    // A later preview reads the file itself.
    std::filesystem::copy_file(ExamplePath("sphere_binary.stl"), model,
                               std::filesystem::copy_options::overwrite_existing);
    Command(ID_VIEW_PREVIEW);
    face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    EXPECT_EQ(face->mesh->FacetCount(), 3968);
}

TEST_F(Startup, AReadOfAnotherFileIsNotTaken)
{
    const std::string gear = CopyExample(dir, "gear_binary.stl", "gear.stl");
    const std::string sphere = CopyExample(dir, "sphere_binary.stl", "sphere.stl");
    // The gear is read ahead, but the sphere is opened.
    ModelPrefetch::Start(gear);
    ASSERT_TRUE(Start({sphere}));
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    EXPECT_EQ(face->mesh->FacetCount(), 3968);
    // The read of the gear was let go when the sphere was opened instead.
    EXPECT_EQ(ModelPrefetch::Take(gear).reader, nullptr);
}

TEST(ModelPrefetch, AReadThatFailsHandsOverItsReason)
{
    TempDir dir;
    // The path is a directory, so the read fails with EISDIR.
    ModelPrefetch::Start(dir.path);
    const ModelPrefetch::Model model = ModelPrefetch::Take(dir.path);
    // A failed read is still handed over, with reader set but loaded false.
    ASSERT_NE(model.reader, nullptr);
    EXPECT_FALSE(model.loaded);
    EXPECT_EQ(model.failure.Message(), "cannot read " + dir.path + ": " + std::strerror(EISDIR));
}
