// Where the main window was and how its panes were laid out, kept in the settings store
// between runs (section "Workspace").
#pragma once

#include <string>

class ProfileStore;
class wxTopLevelWindow;

constexpr int kDefaultFrameWidth = 1024;
constexpr int kDefaultFrameHeight = 768;

struct WindowPlacement {
    bool stored = false; // false: nothing stored yet, the defaults apply
    int x = 0;
    int y = 0;
    int width = kDefaultFrameWidth;
    int height = kDefaultFrameHeight;
    bool maximized = false;
};

WindowPlacement LoadWindowPlacement(const ProfileStore& store);
// A maximized window keeps the normal rectangle stored before.
void SaveWindowPlacement(const ProfileStore& store, const WindowPlacement& placement);

WindowPlacement CurrentWindowPlacement(const wxTopLevelWindow& window);
// Moves and sizes window as stored, when the stored rectangle is still on a display.
void ApplyWindowPlacement(wxTopLevelWindow& window, const WindowPlacement& placement);

// The docking manager's layout string; empty when none is stored.
std::string LoadPaneLayout(const ProfileStore& store);
void SavePaneLayout(const ProfileStore& store, const std::string& layout);
