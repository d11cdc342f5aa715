// The main menu bar, the view's context menu and the frame's keys, with their exact texts.
// The caller owns what is returned (the frame takes the menu bar).
#pragma once

#include <wx/accel.h>

#include <cstddef>
#include <vector>

class wxMenu;
class wxMenuBar;

struct MainMenuParts {
    wxMenuBar* menuBar = nullptr;
    wxMenu* fileMenu = nullptr;     // holds the recent-file list
    size_t recentFilesPosition = 0; // where the recent-file list goes in fileMenu
    wxMenu* paneMenu = nullptr; // "パラメータ ウィンドウ(&T)": one checked item per pane
};

MainMenuParts CreateMainMenu();

// The popup "編集" with its single copy item.
wxMenu* CreateEditPopupMenu();

// Every key of the program's own, including those the menus also show.
std::vector<wxAcceleratorEntry> MainAcceleratorEntries();
// The keys other viewers have taught people (F5 preview, Ctrl+Q exit): theirs until the
// person gives them to another command or takes them away.
std::vector<wxAcceleratorEntry> DefaultAcceleratorEntries();
