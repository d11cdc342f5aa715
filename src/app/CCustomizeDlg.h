// The customization dialog: what wx can offer of the framework's customization. The pane can
// be shown and hidden, and keys can be assigned to the menu commands (and taken back); a key
// that some command has already is refused with a message. Every change takes effect at once
// through the hooks the frame gives; the key bindings are the frame's.
#pragma once

#include "app/KeyBindings.h"

#include <wx/dialog.h>

#include <functional>
#include <utility>
#include <vector>

class wxCheckBox;
class wxListBox;
class wxMenuBar;
class wxTextCtrl;

class CCustomizeDlg : public wxDialog
{
  public:
    struct Hooks {
        std::function<bool()> isPaneShown;
        std::function<void(bool)> showPane;
        // The key bindings changed: the frame takes the new keys and stores them.
        std::function<void()> keysChanged;
    };
    // A menu command and its name in the dialog.
    using Command = std::pair<int, wxString>;

    // Window ids of the controls.
    enum {
        ID_SHOW_PANE = wxID_HIGHEST + 300,
        ID_COMMANDS,
        ID_KEYS,
        ID_NEW_KEY,
        ID_ASSIGN,
        ID_REMOVE,
        ID_RESET,
    };

    CCustomizeDlg(wxWindow* parent, CKeyBindings& keys, std::vector<Command> commands, Hooks hooks);

    // The assignable commands as the menus name them ("表示 > BMPファイル出力"), in menu order.
    static std::vector<Command> MenuCommands(wxMenuBar& menuBar);

    // The key entered in the new-key field (as if pressed there).
    void SetNewKey(const wxAcceleratorEntry& key);
    // Selects a command of the list; false when it is not there.
    bool SelectCommand(int command);
    // The keys listed for the selected command, as shown.
    std::vector<wxString> ListedKeys() const;

  private:
    void OnCommandSelected(wxCommandEvent& event);
    void OnNewKeyDown(wxKeyEvent& event);
    void OnShowPane(wxCommandEvent& event);
    void OnAssign(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnUpdateButtons(wxUpdateUIEvent& event);

    int SelectedCommand() const;
    // The name of a command for a message: the menu's, or its short name.
    wxString NameOf(int command) const;
    void RefreshKeys();
    void Tell(const wxString& message);

    CKeyBindings& m_keys;
    std::vector<Command> m_commands;
    Hooks m_hooks;
    wxCheckBox* m_pShowPane = nullptr;
    wxListBox* m_pCommands = nullptr;
    wxListBox* m_pKeys = nullptr;
    wxTextCtrl* m_pNewKey = nullptr;
    wxAcceleratorEntry m_newKey;
    // The entries of m_pKeys: the keys, and whether each is the program's own.
    std::vector<std::pair<wxAcceleratorEntry, bool>> m_listed;
};
