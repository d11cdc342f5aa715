// A long load shows its progress and can be cancelled: cancelled in the middle, the document,
// the title, the recent files and the picture stay exactly as they were.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "platform/sys/LittleEndian.h"
#include "scene/COPGLFace.h"

#include <wx/progdlg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace apptest;

namespace
{

// Far more than half a second of reading and welding: a strip of triangles whose neighbours
// share corners.
constexpr int kBigFacets = 3000000;

void WriteBigStrip(const std::string& path)
{
    std::string bytes(84 + 50 * static_cast<size_t>(kBigFacets), '\0');
    const uint32_t count = kBigFacets;
    std::memcpy(&bytes[80], &count, 4); // the test machines are little-endian like the format
    for (int i = 0; i < kBigFacets; ++i) {
        const float x = static_cast<float>(i);
        const float record[12] = {0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 1, 0};
        std::memcpy(&bytes[84 + 50 * static_cast<size_t>(i)], record, sizeof record);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// Presses the dialog's cancel button as a click does.
void PressCancel(wxDialog& dialog)
{
    wxWindow* button = dialog.FindWindow(wxID_CANCEL);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), wxString::FromUTF8("キャンセル"));
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

} // namespace

class LoadProgress : public ViewerTest
{
  protected:
    void StartOnBracket()
    {
        bracket = CopyExample(dir, "bracket_binary.stl", "bracket.stl");
        big = dir.File("big.stl");
        WriteBigStrip(big);
        ASSERT_TRUE(Start({bracket}));
        ASSERT_TRUE(WaitForFirstFrame());
        view->m_render.faceList.elements[0]->tag = kMarker;
        title = frame->GetTitle();
        PumpPending();
        shown = WindowPixels(*view->GetCanvas(), &width, &height);
    }

    static constexpr int kMarker = 4711;
    std::string bracket;
    std::string big;
    wxString title;
    std::vector<unsigned char> shown;
    int width = 0;
    int height = 0;
};

TEST_F(LoadProgress, CancelInTheMiddleLeavesEverythingAsItWas)
{
    StartOnBracket();
    struct Case {
        const char* how;
        int way; // 0 open, 1 preview
    };
    for (const Case& c : {Case{"open", 0}, Case{"preview", 1}}) {
        SCOPED_TRACE(c.how);
        int pressed = -1;
        prompts.progressStages.clear();
        prompts.onProgress = [&](wxDialog& dialog, int stage) {
            if (pressed < 0) {
                pressed = stage;
                PressCancel(dialog);
            }
        };
        if (c.way == 0) {
            prompts.openAnswers.push_back(wxString::FromUTF8(big));
            Command(ID_FILE_OPEN);
        } else {
            // The file on show became big on disk; the preview reads it (not followed here,
            // so that only the preview reads it).
            Command(ID_VIEW_AUTO_RELOAD);
            std::filesystem::copy_file(big, bracket,
                                       std::filesystem::copy_options::overwrite_existing);
            Command(ID_VIEW_PREVIEW);
        }
        ASSERT_GE(pressed, 0) << "the dialog showed";
        EXPECT_LT(pressed, 2) << "cancelled before the scene";
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(bracket));
        EXPECT_TRUE(prompts.messages.empty());
        ASSERT_EQ(view->m_render.faceList.count, 1);
        EXPECT_EQ(view->m_render.faceList.elements[0]->tag, kMarker) << "the same scene";
        PumpPending();
        int w = 0;
        int h = 0;
        EXPECT_EQ(WindowPixels(*view->GetCanvas(), &w, &h), shown) << "the same picture";
    }
}

TEST_F(LoadProgress, ALongLoadShowsItsStagesAndEndsWithTheModel)
{
    StartOnBracket();
    prompts.openAnswers.push_back(wxString::FromUTF8(big));
    Command(ID_FILE_OPEN);
    ASSERT_FALSE(prompts.progressStages.empty()) << "the dialog showed";
    EXPECT_TRUE(std::is_sorted(prompts.progressStages.begin(), prompts.progressStages.end()));
    EXPECT_EQ(prompts.progressStages.back(), 2) << "the scene comes last";
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(big));
    EXPECT_EQ(frame->GetTitle(), "big.stl - Triglance");
    ASSERT_EQ(view->m_render.faceList.count, 1);
    EXPECT_EQ(static_cast<COPGLFace*>(view->m_render.faceList.elements[0])->mesh->FacetCount(),
              kBigFacets);
    // The dialog is gone with the load.
    EXPECT_TRUE(PumpUntil([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxGenericProgressDialog*>(window) != nullptr && window->IsShown())
                return false;
        return true;
    }));
}
