// The document's ways of opening, its commands and their update rules: every way of opening
// ends in the same open, a file that cannot be opened changes nothing, and no command ever
// writes the STL file.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "stl/zuReadSTL.h"

#include <wx/dnd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A binary STL of 84 bytes whose count says 0.
std::string EmptyBinaryStl()
{
    return std::string(84, '\0');
}

} // namespace

class Document : public ViewerTest
{
  protected:
    // Starts on the bracket and remembers what is on show.
    void StartOnBracket()
    {
        bracket = CopyExample(dir, "bracket_binary.stl", "bracket.stl");
        ASSERT_TRUE(Start({bracket}));
        ASSERT_TRUE(WaitForFirstFrame());
        // A rebuilt scene has a new face, whose tag is 0 again.
        view->m_render.faceList.elements[0]->tag = kMarker;
        shownTitle = frame->GetTitle();
    }
    // The same face object as before: the scene was not rebuilt.
    bool SceneUnchanged() const
    {
        return view->m_render.faceList.count == 1 &&
               view->m_render.faceList.elements[0]->tag == kMarker;
    }

    static constexpr int kMarker = 4711;
    std::string bracket;
    wxString shownTitle;
};

TEST_F(Document, OpenDialogUsesTheStlFilterAndOpensTheChosenFile)
{
    StartOnBracket();
    const std::string gear = CopyExample(dir, "gear_ascii.stl", "gear.stl");
    prompts.openAnswers.push_back(wxString::FromUTF8(gear));
    Command(ID_FILE_OPEN);
    ASSERT_EQ(prompts.openFilters.size(), 1u);
    EXPECT_EQ(prompts.openFilters[0], "Triglance Files (*.stl)|*.stl");
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(gear));
    EXPECT_EQ(frame->GetTitle(), "gear.stl - Triglance");
    EXPECT_FALSE(SceneUnchanged());
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(gear));
}

TEST_F(Document, CancellingTheOpenDialogChangesNothing)
{
    StartOnBracket();
    Command(ID_FILE_OPEN); // no answer queued: cancelled
    EXPECT_EQ(prompts.openFilters.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(SceneUnchanged());
    EXPECT_EQ(frame->GetTitle(), shownTitle);
}

TEST_F(Document, AFileThatCannotBeOpenedIsReportedWithItsReasonAndChangesNothing)
{
    StartOnBracket();
    const std::string missing = dir.File("gone.stl");
    const std::string directory = dir.File("folder.stl");
    std::filesystem::create_directory(directory);
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c :
         {Case{missing, std::strerror(ENOENT)}, Case{directory, std::strerror(EISDIR)}}) {
        prompts.messages.clear();
        EXPECT_FALSE(manager->OpenDocumentFile(wxString::FromUTF8(c.path))) << c.path;
        ASSERT_EQ(prompts.messages.size(), 1u) << c.path;
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(c.path))) << c.path;
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(c.reason)))
            << prompts.messages[0].utf8_string();
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
        EXPECT_EQ(frame->GetTitle(), shownTitle);
        EXPECT_TRUE(SceneUnchanged());
        EXPECT_EQ(manager->GetHistoryFilesCount(), 1u);
    }
}

TEST_F(Document, AFileWithoutFacetsLeavesThePreviousModelOnScreen)
{
    StartOnBracket();
    int width = 0;
    int height = 0;
    const auto before = WindowPixels(*view->GetCanvas(), &width, &height);
    for (const std::string& bytes : {std::string(), EmptyBinaryStl()}) {
        const std::string empty = dir.File("empty.stl");
        WriteFile(empty, bytes);
        EXPECT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(empty)));
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(SceneUnchanged()) << bytes.size() << " bytes";
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(empty));
        PumpPending();
        EXPECT_EQ(WindowPixels(*view->GetCanvas(), &width, &height), before);
    }
}

TEST_F(Document, PreviewRereadsTheFileAndAVanishedFileEmptiesTheScene)
{
    StartOnBracket();
    std::filesystem::copy_file(ExamplePath("sphere_binary.stl"), bracket,
                               std::filesystem::copy_options::overwrite_existing);
    Command(ID_VIEW_PREVIEW);
    ASSERT_EQ(view->m_render.faceList.count, 1);
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0]);
    ASSERT_TRUE(face->mesh);
    EXPECT_EQ(face->mesh->FacetCount(), 3968) << "the sphere's facets";

    std::filesystem::remove(bracket);
    Command(ID_VIEW_PREVIEW);
    EXPECT_EQ(view->m_render.faceList.count, 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Document, FileNewEmptiesThePathButKeepsTheModelVisible)
{
    StartOnBracket();
    Command(ID_FILE_NEW);
    EXPECT_TRUE(doc->m_strFilePath.empty());
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("無題 - Triglance"));
    EXPECT_TRUE(SceneUnchanged());
    EXPECT_FALSE(Enabled(ID_VIEW_PREVIEW));
    EXPECT_FALSE(Enabled(ID_VIEW_BMP_OUTPUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_VIEW_REDRAW_ON_CHANGE));
    // The document object is the one from the start.
    EXPECT_EQ(manager->GetTriglanceDocument(), doc);
}

TEST_F(Document, RenderCommandsAreGreyAndDoNothingWhileTheViewIsBusy)
{
    StartOnBracket();
    view->m_bBusy = 1;
    EXPECT_FALSE(Enabled(ID_VIEW_PREVIEW));
    EXPECT_FALSE(Enabled(ID_VIEW_BMP_OUTPUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    prompts.saveAnswers.push_back(wxString::FromUTF8(dir.File("busy.bmp")));
    Command(ID_VIEW_BMP_OUTPUT);
    Command(ID_VIEW_PREVIEW);
    EXPECT_TRUE(prompts.saveFilters.empty());
    EXPECT_TRUE(SceneUnchanged());
    view->m_bBusy = 0;
    EXPECT_TRUE(Enabled(ID_VIEW_PREVIEW));
}

TEST_F(Document, AStreamMakesTheViewBusyUntilItsEndCode)
{
    StartOnBracket();
    // A start code without a picture: the view is busy and the render commands with it.
    COPYDATASTRUCT start;
    start.dwData = 10000;
    EXPECT_EQ(view->OnCopyData(&start), 0);
    EXPECT_FALSE(Enabled(ID_VIEW_PREVIEW));
    EXPECT_FALSE(Enabled(ID_VIEW_BMP_OUTPUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    // The buffer covers the client area, its width cut to a multiple of 4.
    EXPECT_EQ(view->m_bmStream.bmWidth, view->m_nClientWidth / 4 * 4);
    EXPECT_EQ(view->m_bmStream.bmHeight, view->m_nClientHeight);
    COPYDATASTRUCT end;
    end.dwData = 40000;
    view->OnCopyData(&end);
    EXPECT_TRUE(Enabled(ID_VIEW_PREVIEW));
    EXPECT_TRUE(Enabled(ID_VIEW_BMP_OUTPUT));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(view->StreamSocketPath().empty());
}

TEST_F(Document, TheRedrawSwitchTogglesItsCheckMark)
{
    StartOnBracket();
    EXPECT_TRUE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
    Command(ID_VIEW_REDRAW_ON_CHANGE);
    EXPECT_FALSE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
    EXPECT_EQ(doc->m_bAutoRedraw, 0);
    EXPECT_TRUE(Enabled(ID_VIEW_REDRAW_ON_CHANGE));
    Command(ID_VIEW_REDRAW_ON_CHANGE);
    EXPECT_TRUE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
}

TEST_F(Document, NoCommandWritesTheStlFile)
{
    StartOnBracket();
    const std::string original = ReadWhole(bracket);
    const auto modified = std::filesystem::last_write_time(bracket);
    prompts.saveAnswers.push_back(wxString::FromUTF8(dir.File("picture.bmp")));
    for (int id : {ID_FILE_SAVE, ID_VIEW_PREVIEW, ID_VIEW_BMP_OUTPUT, ID_EDIT_COPY,
                   ID_VIEW_REDRAW_ON_CHANGE, ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_PASTE, ID_FILE_NEW,
                   ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        Command(id);
        EXPECT_EQ(ReadWhole(bracket), original) << "command " << id;
    }
    EXPECT_TRUE(doc->Save());
    EXPECT_EQ(ReadWhole(bracket), original);
    EXPECT_EQ(std::filesystem::last_write_time(bracket), modified);
    // Saving asked nothing either.
    EXPECT_EQ(prompts.saveFilters.size(), 1u) << "only the BMP output asked for a path";
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Document, UndoCutAndPasteDoNothing)
{
    StartOnBracket();
    const double before = view->m_render.viewInfo.rotation[0];
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_PASTE}) {
        Command(id);
        EXPECT_TRUE(SceneUnchanged());
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
    }
    EXPECT_EQ(view->m_render.viewInfo.rotation[0], before);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Document, NineFilesLeaveTheLastEightInTheRecentList)
{
    ASSERT_TRUE(Start());
    std::vector<std::string> files;
    for (const char* name : {"m1.stl", "m2.stl", "m3.stl", "m4.stl", "m5.stl", "m6.stl", "m7.stl",
                             "m8.stl", "m9.stl"}) {
        files.push_back(CopyExample(dir, "sphere_binary.stl", name));
        ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(files.back())));
    }
    ASSERT_EQ(manager->GetHistoryFilesCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(manager->GetHistoryFile(i), wxString::FromUTF8(files[8 - i])) << i;

    wxMenu* file = frame->GetMenuBar()->GetMenu(0);
    const int first = file->FindItem(wxString("&1 ") + wxString::FromUTF8(files[8]));
    EXPECT_NE(first, wxNOT_FOUND);
    // Choosing an entry reopens it through the same open.
    Command(ID_FILE_MRU_FILE1 + 7);
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(files[1]));
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(files[1]));
}

TEST_F(Document, ARecentEntryThatNoLongerOpensIsReportedAndLeavesTheList)
{
    StartOnBracket();
    const std::string gone = CopyExample(dir, "gear_binary.stl", "gone.stl");
    ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(gone)));
    ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(bracket)));
    std::filesystem::remove(gone);
    Command(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
    ASSERT_EQ(manager->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(bracket));
}

TEST_F(Document, TheRecentListStartsAsTheGreyedPlaceholder)
{
    ASSERT_TRUE(Start());
    wxMenu* file = frame->GetMenuBar()->GetMenu(0);
    wxMenuItem* placeholder = file->FindItem(ID_FILE_MRU_FILE1);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetItemLabel(), wxString::FromUTF8("最近使ったファイル"));
    EXPECT_FALSE(placeholder->IsEnabled());
}

TEST_F(Document, FilesDroppedOnTheWindowAreOpened)
{
    StartOnBracket();
    const std::string gear = CopyExample(dir, "gear_binary.stl", "dropped gear.stl");
    // The event owns its array of names.
    auto* files = new wxString[1]{wxString::FromUTF8(gear)};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    drop.SetEventObject(frame);
    frame->ProcessWindowEvent(drop);
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(gear));
    EXPECT_EQ(frame->GetTitle(), "dropped gear.stl - Triglance");
}
