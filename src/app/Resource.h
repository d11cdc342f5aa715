// Command, window and resource ids of the viewer. Standard commands use wx's stock ids, so the
// document manager and the text controls of the parameter pane understand them; the viewer's
// own commands keep their own numbers.
#pragma once

#include <wx/defs.h>

// Commands of the framework's kind.
constexpr int ID_FILE_NEW = wxID_NEW;
constexpr int ID_FILE_OPEN = wxID_OPEN;
constexpr int ID_FILE_SAVE = wxID_SAVE;
constexpr int ID_FILE_PRINT = wxID_PRINT;
constexpr int ID_FILE_PRINT_PREVIEW = wxID_PREVIEW;
constexpr int ID_FILE_PRINT_SETUP = wxID_PRINT_SETUP;
constexpr int ID_FILE_MRU_FILE1 = wxID_FILE1; // the eight recent files follow in order
constexpr int ID_APP_ABOUT = wxID_ABOUT;
constexpr int ID_EDIT_UNDO = wxID_UNDO;
constexpr int ID_EDIT_CUT = wxID_CUT;
constexpr int ID_EDIT_COPY = wxID_COPY;
constexpr int ID_EDIT_PASTE = wxID_PASTE;

// The viewer's own commands, above wx's stock ids and below the 0x7FFF that menus accept.
constexpr int ID_VIEW_PREVIEW = wxID_HIGHEST + 71;
constexpr int ID_VIEW_BMP_OUTPUT = wxID_HIGHEST + 72;
constexpr int ID_VIEW_REDRAW_ON_CHANGE = wxID_HIGHEST + 74;
// The open button of the parameter pane's toolbar (its own open dialog, not the File menu's).
constexpr int ID_PANE_OPEN_STL = wxID_HIGHEST + 154;
// Following the file on disk, and stepping through the STL files of its folder.
constexpr int ID_VIEW_AUTO_RELOAD = wxID_HIGHEST + 75;
constexpr int ID_FILE_NEXT = wxID_HIGHEST + 76;
constexpr int ID_FILE_PREV = wxID_HIGHEST + 77;
// The view's own turn, zoom and pan given up for the orientation the parameters give.
constexpr int ID_VIEW_RESET = wxID_HIGHEST + 78;
constexpr int ID_NEXT_PANE = wxID_HIGHEST + 80;
// Not wx's stock exit: the toolkit would give that one a Ctrl+Q of its own.
constexpr int ID_APP_EXIT = wxID_HIGHEST + 65;
constexpr int ID_PREV_PANE = wxID_HIGHEST + 81;
// Show or hide the parameter pane (its entry in the pane list of the view menu).
constexpr int ID_VIEW_PROPERTIESWND = wxID_HIGHEST + 150;
// The customization dialog (below the pane list).
constexpr int ID_VIEW_CUSTOMIZE = wxID_HIGHEST + 126;

// How many recent files the File menu keeps.
constexpr int kRecentFileCount = 8;
