// The document's ways of opening, its commands and their update rules: every way of opening
// ends in the same open, a file that cannot be opened changes nothing, and no command ever
// writes the STL file.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "platform/sys/LittleEndian.h"
#include "stl/zuReadSTL.h"

#include <wx/arrstr.h>
#include <wx/dnd.h>
#include <wx/strconv.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A binary STL of 84 bytes whose count says 0.
std::string EmptyBinaryStl()
{
    // 80 header bytes and a 4-byte facet count, all zero.
    return std::string(84, '\0');
}

} // namespace

// Tests the document from a started viewer showing a copy of the bracket example. SceneUnchanged
// tells whether a later action rebuilt the scene.
class Document : public ViewerTest
{
  protected:
    // Starts on the bracket and remembers what is on show.
    void StartOnBracket()
    {
        // A copy in the test folder, so tests may overwrite or delete it.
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
        // Fails both on an added face and on a replaced one.
        return view->m_render.faceList.count() == 1 &&
               view->m_render.faceList.elements[0]->tag == kMarker;
    }

    // Any value other than 0, the tag of a fresh face, would serve.
    static constexpr int kMarker = 4711;
    std::string bracket;
    wxString shownTitle;
};

TEST_F(Document, OpenDialogUsesTheStlFilterAndOpensTheChosenFile)
{
    StartOnBracket();
    const std::string gear = CopyExample(dir, "gear_ascii.stl", "gear.stl");
    // The queued path is what the stubbed open dialog returns. The filter and the folder it was
    // asked with are recorded.
    prompts.openAnswers.push_back(wxString::FromUTF8(gear));
    Command(ID_FILE_OPEN);
    ASSERT_EQ(prompts.openFilters.size(), 1u);
    EXPECT_EQ(prompts.openFilters[0], "Triglance Files (*.stl)|*.stl");
    // In the folder of the model on show.
    EXPECT_EQ(prompts.openFolders[0],
              wxString::FromUTF8(std::filesystem::path(bracket).parent_path().string()));
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(gear));
    EXPECT_EQ(frame->GetTitle(), "gear.stl - Triglance");
    EXPECT_FALSE(SceneUnchanged());
    // The opened file becomes history entry 0.
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(gear));
}

TEST_F(Document, CancellingTheOpenDialogChangesNothing)
{
    StartOnBracket();
    Command(ID_FILE_OPEN); // no answer queued: cancelled
    // The dialog was still asked, once.
    EXPECT_EQ(prompts.openFilters.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(SceneUnchanged());
    EXPECT_EQ(frame->GetTitle(), shownTitle);
}

// A missing file and a directory named .stl must each give one message naming the path and the
// system's reason (ENOENT, EISDIR). They must leave the path, title, scene and one-entry history
// as they were.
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

// Both a 0-byte file and an 84-byte binary with count 0 count as having no facets. The window's
// pixels, after pending events run, must not change.
TEST_F(Document, AFileWithoutFacetsSaysSoAndChangesNothing)
{
    StartOnBracket();
    int width = 0;
    int height = 0;
    const auto before = WindowPixels(*view->GetCanvas(), &width, &height);
    for (const std::string& bytes : {std::string(), EmptyBinaryStl()}) {
        prompts.messages.clear();
        const std::string empty = dir.File("empty.stl");
        WriteFile(empty, bytes);
        EXPECT_FALSE(manager->OpenDocumentFile(wxString::FromUTF8(empty)));
        ASSERT_EQ(prompts.messages.size(), 1u) << bytes.size() << " bytes";
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(empty)));
        EXPECT_TRUE(prompts.messages[0].Contains("no facets")) << prompts.messages[0].utf8_string();
        EXPECT_TRUE(SceneUnchanged()) << bytes.size() << " bytes";
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
        EXPECT_EQ(frame->GetTitle(), shownTitle);
        ASSERT_EQ(manager->GetHistoryFilesCount(), 1u);
        EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(bracket));
        PumpPending();
        EXPECT_EQ(WindowPixels(*view->GetCanvas(), &width, &height), before);
    }
}

// Of the cut file, (40000 - 84) / 50 = 798 whole 50-byte records remain. The message must name
// that exact number, while the mesh only has to hold more than 788 facets.
TEST_F(Document, ABinaryFileCutShortIsShownAndTheHeaderIsNamedOnce)
{
    StartOnBracket();
    // The gear cut inside its records, as an export that stopped half-way leaves it.
    const std::string whole = ReadWhole(ExamplePath("gear_binary.stl"));
    const std::string cut = dir.File("cut gear.stl");
    WriteFile(cut, whole.substr(0, 40000));
    const uint32_t promised =
        ReadLittleEndianUInt32(reinterpret_cast<const unsigned char*>(whole.data()) + 80);
    const int held = (40000 - 84) / 50;
    ASSERT_GT(static_cast<int>(promised), held);
    EXPECT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(cut)));
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    EXPECT_GT(face->mesh->FacetCount(), held - 10) << "what the file holds is shown";
    EXPECT_EQ(frame->GetTitle(), "cut gear.stl - Triglance");
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::string expected = "the header promises " + std::to_string(promised) +
                                 " facets, the file holds " + std::to_string(held);
    EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(expected)))
        << prompts.messages[0].utf8_string();
    EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(cut)));
    // Said once: a preview reads it again without saying it again.
    Command(ID_VIEW_PREVIEW);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// Overwrites the bracket file with the sphere, so a preview must show 3968 facets. Then it deletes
// the file: the next preview reports ENOENT and keeps the sphere and its picture.
TEST_F(Document, PreviewRereadsTheFileAndOneThatCannotBeReadSaysWhyAndStaysOnShow)
{
    StartOnBracket();
    std::filesystem::copy_file(ExamplePath("sphere_binary.stl"), bracket,
                               std::filesystem::copy_options::overwrite_existing);
    Command(ID_VIEW_PREVIEW);
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    ASSERT_TRUE(face->mesh);
    EXPECT_EQ(face->mesh->FacetCount(), 3968) << "the sphere's facets";
    // Re-marks the new face so SceneUnchanged applies to the sphere from here on.
    face->tag = kMarker;
    PumpPending();
    int width = 0;
    int height = 0;
    const auto shown = WindowPixels(*view->GetCanvas(), &width, &height);

    std::filesystem::remove(bracket);
    Command(ID_VIEW_PREVIEW);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(bracket)));
    EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(std::strerror(ENOENT))))
        << prompts.messages[0].utf8_string();
    EXPECT_TRUE(SceneUnchanged()) << "the model stays on show";
    EXPECT_EQ(frame->GetTitle(), shownTitle);
    PumpPending();
    EXPECT_EQ(WindowPixels(*view->GetCanvas(), &width, &height), shown);
}

// Builds a path of over 100,000 characters. The ENAMETOOLONG message must keep every line within
// 100 characters and keep the first and last 40 characters of the path.
TEST_F(Document, APathTooLongToShowIsCutInItsMiddleInTheMessage)
{
    StartOnBracket();
    // Far longer than any path the system takes: the message says why, and stays narrow.
    std::string path = dir.path;
    while (path.size() < 100000)
        path += "/folder-of-a-deep-tree";
    path += "/model.stl";
    EXPECT_FALSE(manager->OpenDocumentFile(wxString::FromUTF8(path)));
    ASSERT_EQ(prompts.messages.size(), 1u);
    const wxString& message = prompts.messages[0];
    EXPECT_TRUE(message.Contains(wxString::FromUTF8(std::strerror(ENAMETOOLONG))))
        << message.utf8_string();
    for (const wxString& line : wxSplit(message, '\n'))
        EXPECT_LE(line.length(), 100u) << line.utf8_string();
    // Its start and its end are kept.
    EXPECT_TRUE(message.Contains(wxString::FromUTF8(path.substr(0, 40))));
    EXPECT_TRUE(message.Contains(wxString::FromUTF8(path.substr(path.size() - 40))));
}

TEST_F(Document, PicturesThatCannotBeWrittenSayWhereAndWhy)
{
    StartOnBracket();
    // BMP, then PNG, into a folder that is not there.
    for (int type : {0, 1}) {
        prompts.messages.clear();
        const std::string target =
            dir.File("no such folder/picture") + (type == 0 ? ".bmp" : ".png");
        prompts.saveAnswers.push_back(wxString::FromUTF8(target));
        prompts.saveTypes.push_back(type);
        Command(ID_VIEW_BMP_OUTPUT);
        ASSERT_EQ(prompts.messages.size(), 1u) << type;
        const wxArrayString lines = wxSplit(prompts.messages[0], '\n');
        ASSERT_GE(lines.size(), 3u) << prompts.messages[0].utf8_string();
        EXPECT_EQ(lines[0], wxString::FromUTF8("BMPファイル出力に失敗しました。"));
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(target)));
        EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(std::strerror(ENOENT))))
            << prompts.messages[0].utf8_string();
    }
}

// Without a path the render commands are greyed, the redraw switch stays usable, and the same
// document object is reused.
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

// While m_bBusy is set, the greyed commands do nothing: no save dialog is asked for and the scene
// stays as it was.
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
    // Clearing the flag enables the commands again at once.
    view->m_bBusy = 0;
    EXPECT_TRUE(Enabled(ID_VIEW_PREVIEW));
}

// Sends a stream start code, then an end code, through OnCopyData. The render commands are greyed
// in between.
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
    // After the end code the stream socket path is set.
    EXPECT_FALSE(view->StreamSocketPath().empty());
}

TEST_F(Document, TheRedrawSwitchTogglesItsCheckMark)
{
    StartOnBracket();
    EXPECT_TRUE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
    Command(ID_VIEW_REDRAW_ON_CHANGE);
    EXPECT_FALSE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
    // The switch's state is the document's m_bAutoRedraw.
    EXPECT_FALSE(doc->m_bAutoRedraw);
    EXPECT_TRUE(Enabled(ID_VIEW_REDRAW_ON_CHANGE));
    Command(ID_VIEW_REDRAW_ON_CHANGE);
    EXPECT_TRUE(Checked(ID_VIEW_REDRAW_ON_CHANGE));
}

// Runs every edit, file and view command and then Save, checking after each that the STL's bytes
// are unchanged. Save also leaves the modification time untouched.
TEST_F(Document, NoCommandWritesTheStlFile)
{
    StartOnBracket();
    const std::string original = ReadWhole(bracket);
    const auto modified = std::filesystem::last_write_time(bracket);
    // The single queued answer serves the BMP output, the only command that asks for a path.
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
    // The view's rotation is compared too, so these commands also leave the view as it was.
    const double before = view->m_render.viewInfo.rotation[0];
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_PASTE}) {
        Command(id);
        EXPECT_TRUE(SceneUnchanged());
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
    }
    EXPECT_EQ(view->m_render.viewInfo.rotation[0], before);
    EXPECT_TRUE(prompts.messages.empty());
}

// The history keeps the last eight, newest first: entry i is files[8 - i], so m9 is entry 0 and m1
// is dropped.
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
    // Menu entries read "&1 " and the full path, with m9 first.
    const int first = file->FindItem(wxString("&1 ") + wxString::FromUTF8(files[8]));
    EXPECT_NE(first, wxNOT_FOUND);
    // Choosing an entry reopens it through the same open.
    Command(ID_FILE_MRU_FILE1 + 7);
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(files[1]));
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(files[1]));
}

// gone.stl is opened, then the bracket again, so the bracket stays a single entry and gone.stl is
// entry 1. Choosing gone.stl after it is deleted reports once and removes it.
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
    // The first recent-file id holds a disabled placeholder while the history is empty.
    wxMenuItem* placeholder = file->FindItem(ID_FILE_MRU_FILE1);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetItemLabel(), wxString::FromUTF8("最近使ったファイル"));
    EXPECT_FALSE(placeholder->IsEnabled());
}

// A name holding a byte that is not UTF-8 opens as usual. Title and menu show U+FFFD in its place,
// and the store keeps the raw bytes so the entry reopens after a restart.
TEST_F(Document, NamesThatAreNotUtf8AreOpenedKeptAndShownWithReplacementCharacters)
{
    StartOnBracket();
    // "\xff" is no UTF-8 byte: the name is bytes only.
    const std::string odd = CopyExample(dir, "gear_binary.stl", "gear\xff.stl");
    // As the open dialog hands it over: the toolkit's own conversion of file names.
    prompts.openAnswers.push_back(wxString(odd.c_str(), *wxConvFileName));
    Command(ID_FILE_OPEN);
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].utf8_string();
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    EXPECT_EQ(
        static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get())->mesh->FacetCount(),
        4352)
        << "the gear's facets";
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("gear\uFFFD.stl - Triglance"));
    wxMenu* file = frame->GetMenuBar()->GetMenu(0);
    EXPECT_NE(file->FindItem(wxString("&1 ") + wxString::FromUTF8(dir.path + "/gear\uFFFD.stl")),
              wxNOT_FOUND);
    // The store keeps the bytes, and the entry opens again from there.
    Stop();
    EXPECT_EQ(StoreValue("Recent File List", "File1"), odd);
    ASSERT_TRUE(Start());
    // The bracket and the odd name, with the odd name as entry 1, the newest.
    ASSERT_EQ(manager->GetHistoryFilesCount(), 2u);
    Command(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("gear\uFFFD.stl - Triglance"));
    Stop();
    EXPECT_EQ(StoreValue("Recent File List", "File1"), odd);
}

TEST_F(Document, FilesDroppedOnTheWindowAreOpened)
{
    StartOnBracket();
    const std::string gear = CopyExample(dir, "gear_binary.stl", "dropped gear.stl");
    // The event owns its array of names.
    auto* files = new wxString[1]{wxString::FromUTF8(gear)};
    // A dropped-files event on the frame goes through the same open: the path and title follow.
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    drop.SetEventObject(frame);
    frame->ProcessWindowEvent(drop);
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(gear));
    EXPECT_EQ(frame->GetTitle(), "dropped gear.stl - Triglance");
}
