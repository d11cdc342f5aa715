// Where the main window was and how its panes were laid out, kept in the settings store
// between runs (section "Workspace"). The size kept is the client area's, which is the same
// before and after the window manager adds its frame; every value read back is held to the
// displays that exist and to sizes that leave something to see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/gdicmn.h>

class ProfileStore;
class wxTopLevelWindow;

constexpr int kDefaultFrameWidth = 1024;
constexpr int kDefaultFrameHeight = 768;

struct WindowPlacement {
    bool stored = false; // false: nothing stored yet, the defaults apply
    int x = 0;
    int y = 0;
    int width = kDefaultFrameWidth; // of the client area
    int height = kDefaultFrameHeight;
    bool maximized = false;
};

WindowPlacement LoadWindowPlacement(const ProfileStore& store);
// A maximized window keeps the normal rectangle stored before.
void SaveWindowPlacement(const ProfileStore& store, const WindowPlacement& placement);

WindowPlacement CurrentWindowPlacement(const wxTopLevelWindow& window);
// Moves and sizes window as stored, on the displays that exist.
void ApplyWindowPlacement(wxTopLevelWindow& window, const WindowPlacement& placement);

// Where a stored placement goes on displays with these work areas (the first is the primary):
// the window, its client area plus frameExtra (menu bar, decorations), held to the work area
// of the display it was on (the primary when it was on none) and moved wholly onto it.
struct PlacedWindow {
    wxPoint position;
    wxSize clientSize;
};
PlacedWindow PlaceOnDisplays(const WindowPlacement& placement, const wxSize& frameExtra,
                             const std::vector<wxRect>& workAreas);

// The docking manager's layout string; empty when none is stored or the stored one is out of
// bounds.
std::string LoadPaneLayout(const ProfileStore& store);
void SavePaneLayout(const ProfileStore& store, const std::string& layout);
// Whether a layout string is short enough, names few enough panes and gives no size or
// position beyond any display, so that the docking manager can take it at once.
bool IsPaneLayoutWithinBounds(std::string_view layout);
