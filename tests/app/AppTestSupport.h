// Helpers for the viewer's in-process tests: prompts that answer from a script, a fixture that
// starts the viewer on a scratch settings store and ends it again, event pumping with a
// deadline, and the pixels of the view's window as shown.
#pragma once

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/CMainFrame.h"
#include "app/CTRIGLANCEApp.h"
#include "app/CTRIGLANCEDoc.h"
#include "app/CTRIGLANCEDocManager.h"
#include "app/CTRIGLANCEView.h"
#include "app/UiPrompts.h"
#include "app/WxGLCanvasPort.h"

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/generic/printps.h>
#include <wx/menu.h>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace apptest
{

using Rgb = std::array<int, 3>;

// Answers every prompt from what the test queued and records what was asked.
class ScriptedPrompts : public UiPrompts
{
  public:
    int ShowMessage(wxWindow*, const wxString& message, const wxString& caption, long) override
    {
        messages.push_back(message);
        captions.push_back(caption);
        return wxOK;
    }
    wxString ChooseOpenPath(wxWindow*, const wxString& filter, const wxString& folder) override
    {
        openFilters.push_back(filter);
        openFolders.push_back(folder);
        return Next(openAnswers);
    }
    wxColour ChooseColour(wxWindow*, const wxColour& initial) override
    {
        colourStarts.push_back(initial);
        if (colourAnswers.empty())
            return {};
        const wxColour answer = colourAnswers.front();
        colourAnswers.pop_front();
        return answer;
    }
    // The type answered is the front of saveTypes (BMP when none is queued).
    wxString ChooseSaveTypeAndPath(wxWindow*, const wxString& filter,
                                   const std::vector<wxString>& extensions, const wxString& folder,
                                   const wxString& name, int* type) override
    {
        saveFilters.push_back(filter);
        saveExtensions.push_back(extensions.empty() ? wxString() : extensions[0]);
        saveFolders.push_back(folder);
        saveNames.push_back(name);
        *type = saveTypes.empty() ? 0 : saveTypes.front();
        if (!saveTypes.empty())
            saveTypes.pop_front();
        return Next(saveAnswers);
    }
    void WatchProgress(wxDialog& dialog, int stage) override
    {
        progressStages.push_back(stage);
        if (onProgress)
            onProgress(dialog, stage);
    }
    int ShowModal(wxDialog& dialog) override
    {
        if (onModal)
            onModal(dialog);
        ++modalCount;
        return wxID_OK;
    }
    void ShowPopupMenu(wxWindow& owner, wxMenu& menu, const wxPoint& at) override
    {
        // The menu's items are brought up to date as the toolkit does before showing it.
        menu.UpdateUI(owner.GetEventHandler());
        popups.push_back({});
        for (wxMenuItem* item : menu.GetMenuItems())
            popups.back().push_back({item->GetItemLabel(), item->IsEnabled(), item->GetId()});
        popupPoints.push_back(at);
    }

    // The print dialog answered with a file: the job goes through wx's PostScript printer to
    // it (the toolkit's own print operation needs a print service that no test has).
    bool Print(wxWindow* parent, wxPrintDialogData& data, wxPrintout& printout) override
    {
        ++printCount;
        if (printFiles.empty())
            return false;
        data.GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        data.GetPrintData().SetFilename(Next(printFiles));
        printedOrientations.push_back(data.GetPrintData().GetOrientation());
        wxPostScriptPrinter printer(&data);
        if (!printer.Print(parent, &printout, false))
            return false;
        data = printer.GetPrintDialogData();
        return true;
    }
    bool SetUpPrinter(wxWindow*, wxPageSetupDialogData& data) override
    {
        ++printerSetupCount;
        if (!onPrinterSetup)
            return false;
        onPrinterSetup(data);
        return true;
    }

    struct PopupItem {
        wxString label;
        bool enabled;
        int id;
    };

    std::deque<wxString> openAnswers; // empty answers cancel
    std::deque<wxString> saveAnswers;
    std::deque<wxColour> colourAnswers; // none cancels
    std::vector<wxColour> colourStarts;
    std::deque<int> saveTypes;
    std::vector<int> progressStages;
    std::function<void(wxDialog&, int)> onProgress;
    std::function<void(wxDialog&)> onModal;
    std::deque<wxString> printFiles; // empty: the print dialog is cancelled
    std::vector<int> printedOrientations;
    std::function<void(wxPageSetupDialogData&)> onPrinterSetup; // unset: cancelled
    int printCount = 0;
    int printerSetupCount = 0;
    std::vector<wxString> messages;
    std::vector<wxString> captions;
    std::vector<wxString> openFilters;
    std::vector<wxString> saveFilters;
    std::vector<wxString> saveExtensions;
    std::vector<wxString> openFolders; // where each open dialog started
    std::vector<wxString> saveFolders; // where each save dialog started, with its name
    std::vector<wxString> saveNames;
    std::vector<std::vector<PopupItem>> popups;
    std::vector<wxPoint> popupPoints;
    int modalCount = 0;

  private:
    static wxString Next(std::deque<wxString>& answers)
    {
        if (answers.empty())
            return {};
        wxString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Handles events until condition holds or the deadline passes; returns the condition.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));
// Handles whatever is waiting now, idle processing included.
void PumpPending();

// The view window's pixels as shown on screen (top row first); empty when none.
std::vector<unsigned char> WindowPixels(WxGLCanvasPort& canvas, int* width, int* height);
// The size the view's X window has now (which may lag behind what the toolkit reports).
wxSize ShownWindowSize(WxGLCanvasPort& canvas);
// The screen's pixels in a rectangle of the root window (top row first); empty when none.
std::vector<unsigned char> ScreenPixels(const wxRect& rect);
Rgb PixelAt(const std::vector<unsigned char>& rgb, int width, int x, int y);
bool Near(const Rgb& a, const Rgb& b, int tolerance);

// A mouse event for the view's window as the toolkit sends it: at a point, with a button held
// (wxMOUSE_BTN_LEFT or wxMOUSE_BTN_MIDDLE, or none) and Shift.
void SendMouse(WxGLCanvasPort& canvas, wxEventType type, wxPoint at, int held = 0,
               bool shift = false);
// Notches of the vertical wheel at a point, positive away from the person.
void SendWheel(WxGLCanvasPort& canvas, wxPoint at, int notches);

// A copy of an example model in the scratch directory.
std::string CopyExample(const TempDir& dir, const std::string& example, const std::string& as);
std::string ExamplePath(const std::string& example);
std::string ReadWhole(const std::string& path);
// Writes a binary STL of a UV sphere of radius 100 with 2 * slices * (stacks - 1) facets (a
// big model where the test needs one); returns path, or an empty string when it cannot.
std::string WriteSphereStl(const std::string& path, int slices, int stacks);

// Starts the viewer for one test on its own settings store, with scripted prompts.
class ViewerTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // The start-up sequence with these arguments; false when it ended the program.
    bool Start(const std::vector<std::string>& args = {});
    // Closes the frame as the user would and ends the instance (saving the workspace).
    void Stop();
    // Waits until the view has presented a frame on screen.
    bool WaitForFirstFrame();

    // Sends a command to the frame as a key or a menu would.
    void Command(int id);
    bool Enabled(int id) { return frame->IsCommandEnabled(id); }
    bool Checked(int id);

    CTRIGLANCEApp& App() { return wxGetApp(); }
    std::string StoreValue(const std::string& section, const std::string& entry);

    TempDir dir{"triglance-app"};
    std::unique_ptr<ScopedEnv> config;
    ScriptedPrompts prompts;
    CMainFrame* frame = nullptr;
    CTRIGLANCEDocManager* manager = nullptr;
    CTRIGLANCEDoc* doc = nullptr;
    CTRIGLANCEView* view = nullptr;
    bool running = false;
};

// A viewer showing the example bracket, with the picture it put on screen.
class ShownBracketTest : public ViewerTest
{
  protected:
    void SetUp() override;

    std::string model;
    std::vector<unsigned char> shown;
    int width = 0;
    int height = 0;
};

} // namespace apptest
