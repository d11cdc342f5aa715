/*
 * Builds the customization dialog from the assignable commands found in the menu bar and lets the
 * user bind keys to them through the CKeyBindings the frame passes in. When a command is chosen,
 * RefreshKeys rebuilds m_listed and the key list together, the fixed keys first, so a list row and
 * its m_listed entry share an index. Key presses in the read-only field become m_newKey. Assign,
 * Remove and Reset change the bindings, refresh the list and call the keysChanged hook. The
 * buttons' enabled state is worked out in update-UI events.
 */
#include "app/CCustomizeDlg.h"

#include "app/AppStrings.h"
#include "app/UiPrompts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

// A menu text without its mnemonic ("(&B)" or "&") and its key.
wxString Plain(const wxString& label)
{
    // Removes the shortcut after the tab, then every "(&X)" group, then any other '&'. For
    // example, "Save(&S)\tCtrl+S" becomes "Save". An "(&" with no closing bracket ends the loop,
    // because find would otherwise return the same position forever.
    wxString text = label.BeforeFirst('\t');
    for (size_t open = text.find("(&"); open != wxString::npos; open = text.find("(&")) {
        const size_t close = text.find(')', open);
        if (close == wxString::npos)
            break;
        text.erase(open, close - open + 1);
    }
    text.Replace("&", "");
    return text;
}

// Submenus are walked with the top menu's title, so an item inside a submenu is named "Title >
// Item" without the submenu's name. Only ids listed as assignable are collected.
void CollectCommands(wxMenu& menu, const wxString& title, std::vector<CCustomizeDlg::Command>& out)
{
    const std::vector<int>& assignable = CKeyBindings::AssignableCommands();
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetSubMenu() != nullptr) {
            CollectCommands(*item->GetSubMenu(), title, out);
            continue;
        }
        if (std::find(assignable.begin(), assignable.end(), item->GetId()) != assignable.end())
            out.emplace_back(item->GetId(), title + " > " + Plain(item->GetItemLabel()));
    }
}

} // namespace

// The top menus are taken in order, so commands keep their menu order.
std::vector<CCustomizeDlg::Command> CCustomizeDlg::MenuCommands(wxMenuBar& menuBar)
{
    std::vector<Command> commands;
    for (size_t i = 0; i < menuBar.GetMenuCount(); ++i)
        CollectCommands(*menuBar.GetMenu(i), Plain(menuBar.GetMenuLabel(i)), commands);
    return commands;
}

CCustomizeDlg::CCustomizeDlg(wxWindow* parent, CKeyBindings& keys, std::vector<Command> commands,
                             Hooks hooks)
    : wxDialog(parent, wxID_ANY, AppStrings::CustomizeCaption(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_keys(keys), m_commands(std::move(commands)), m_hooks(std::move(hooks))
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    m_pShowPane = new wxCheckBox(this, ID_SHOW_PANE, AppStrings::ShowPaneLabel());
    // With no isPaneShown hook, the box starts unchecked.
    m_pShowPane->SetValue(m_hooks.isPaneShown && m_hooks.isPaneShown());
    top->Add(m_pShowPane, 0, wxALL, 10);

    auto* keyboard = new wxStaticBoxSizer(wxVERTICAL, this, AppStrings::KeyboardGroup());
    wxWindow* box = keyboard->GetStaticBox();
    // The grid has a row of labels and a row of lists. Only the list row grows, and extra width
    // goes 3:2 to the command list and the key list.
    auto* lists = new wxFlexGridSizer(2, 2, 4, 10);
    lists->AddGrowableCol(0, 3);
    lists->AddGrowableCol(1, 2);
    lists->AddGrowableRow(1);
    wxArrayString names;
    for (const Command& command : m_commands)
        names.Add(command.second);
    // List row i is m_commands[i], and SelectedCommand and SelectCommand rely on this.
    m_pCommands =
        new wxListBox(box, ID_COMMANDS, wxDefaultPosition, wxSize(320, 240), names, wxLB_SINGLE);
    m_pKeys =
        new wxListBox(box, ID_KEYS, wxDefaultPosition, wxSize(200, 240), 0, nullptr, wxLB_SINGLE);
    lists->Add(new wxStaticText(box, wxID_ANY, AppStrings::CommandsLabel()));
    lists->Add(new wxStaticText(box, wxID_ANY, AppStrings::CurrentKeysLabel()));
    lists->Add(m_pCommands, 1, wxEXPAND);
    lists->Add(m_pKeys, 1, wxEXPAND);
    keyboard->Add(lists, 1, wxEXPAND | wxALL, 6);

    auto* entry = new wxBoxSizer(wxHORIZONTAL);
    entry->Add(new wxStaticText(box, wxID_ANY, AppStrings::NewKeyLabel()), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Keys pressed here are taken as they are, not typed.
    m_pNewKey = new wxTextCtrl(box, ID_NEW_KEY, wxString(), wxDefaultPosition, wxSize(160, -1),
                               wxTE_READONLY | wxWANTS_CHARS);
    entry->Add(m_pNewKey, 1, wxALIGN_CENTER_VERTICAL);
    keyboard->Add(entry, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(box, ID_ASSIGN, AppStrings::AssignKeyButton()), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(box, ID_REMOVE, AppStrings::RemoveKeyButton()), 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(box, ID_RESET, AppStrings::ResetKeysButton()));
    keyboard->Add(buttons, 0, wxEXPAND | wxALL, 6);
    top->Add(keyboard, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    // The stock label would be the toolkit's English one.
    auto* close = new wxStdDialogButtonSizer;
    close->AddButton(new wxButton(this, wxID_CLOSE, AppStrings::CloseButton()));
    close->Realize();
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(close, 0, wxEXPAND | wxALL, 10);
    // Both Escape and the Close button end the dialog with wxID_CLOSE.
    SetEscapeId(wxID_CLOSE);
    SetAffirmativeId(wxID_CLOSE);
    SetSizerAndFit(top);

    m_pShowPane->Bind(wxEVT_CHECKBOX, &CCustomizeDlg::OnShowPane, this);
    m_pCommands->Bind(wxEVT_LISTBOX, &CCustomizeDlg::OnCommandSelected, this);
    m_pNewKey->Bind(wxEVT_KEY_DOWN, &CCustomizeDlg::OnNewKeyDown, this);
    Bind(wxEVT_BUTTON, &CCustomizeDlg::OnAssign, this, ID_ASSIGN);
    Bind(wxEVT_BUTTON, &CCustomizeDlg::OnRemove, this, ID_REMOVE);
    Bind(wxEVT_BUTTON, &CCustomizeDlg::OnReset, this, ID_RESET);
    // Both buttons share one handler, which tells them apart by id.
    Bind(wxEVT_UPDATE_UI, &CCustomizeDlg::OnUpdateButtons, this, ID_ASSIGN);
    Bind(wxEVT_UPDATE_UI, &CCustomizeDlg::OnUpdateButtons, this, ID_REMOVE);

    // With no commands nothing is selected, SelectedCommand gives 0, and the key list stays empty.
    if (!m_commands.empty())
        m_pCommands->SetSelection(0);
    RefreshKeys();
}

void CCustomizeDlg::SetNewKey(const wxAcceleratorEntry& key)
{
    m_newKey = key;
    // A key code of 0 means no key, and the field is cleared.
    m_pNewKey->ChangeValue(key.GetKeyCode() != 0 ? key.ToString() : wxString());
}

bool CCustomizeDlg::SelectCommand(int command)
{
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i].first == command) {
            // SetSelection sends no list-box event, so the keys are refreshed here instead of in
            // OnCommandSelected.
            m_pCommands->SetSelection(static_cast<int>(i));
            RefreshKeys();
            return true;
        }
    }
    return false;
}

std::vector<wxString> CCustomizeDlg::ListedKeys() const
{
    std::vector<wxString> keys;
    for (unsigned i = 0; i < m_pKeys->GetCount(); ++i)
        keys.push_back(m_pKeys->GetString(i));
    return keys;
}

int CCustomizeDlg::SelectedCommand() const
{
    const int selection = m_pCommands->GetSelection();
    // 0 means "no command", and every caller checks for it.
    if (selection == wxNOT_FOUND || static_cast<size_t>(selection) >= m_commands.size())
        return 0;
    return m_commands[static_cast<size_t>(selection)].first;
}

wxString CCustomizeDlg::NameOf(int command) const
{
    for (const Command& entry : m_commands)
        if (entry.first == command)
            return entry.second;
    // A command that holds a key but is not in this dialog's list is named by its tooltip.
    return AppStrings::Tooltip(command);
}

void CCustomizeDlg::RefreshKeys()
{
    // m_listed and the list box are refilled together so OnRemove can map a selected row to its
    // entry and know whether it is fixed.
    m_listed.clear();
    const int command = SelectedCommand();
    for (const wxAcceleratorEntry& key : m_keys.FixedKeysOf(command))
        m_listed.emplace_back(key, true);
    for (const wxAcceleratorEntry& key : m_keys.AssignedKeysOf(command))
        m_listed.emplace_back(key, false);
    wxArrayString shown;
    for (const auto& [key, fixed] : m_listed)
        shown.Add(key.ToString() + (fixed ? AppStrings::FixedKeyMark() : wxString()));
    m_pKeys->Set(shown);
}

void CCustomizeDlg::Tell(const wxString& message)
{
    Prompts().ShowMessage(this, message, AppStrings::AppTitle(), wxOK | wxICON_INFORMATION);
}

void CCustomizeDlg::OnCommandSelected(wxCommandEvent&)
{
    RefreshKeys();
}

void CCustomizeDlg::OnNewKeyDown(wxKeyEvent& event)
{
    // Keys are not skipped, so they never reach the text control as typing.
    const int code = event.GetKeyCode();
    // Tab alone still moves between the controls.
    if (code == WXK_TAB && event.GetModifiers() == wxMOD_NONE) {
        event.Skip();
        return;
    }
    // A modifier pressed alone is ignored, so pressing Ctrl and then B gives Ctrl+B rather than
    // Ctrl by itself.
    if (code == WXK_SHIFT || code == WXK_CONTROL || code == WXK_ALT || code == WXK_RAW_CONTROL)
        return;
    // For example, Ctrl+Shift+F5 gives the flags CTRL|SHIFT with code WXK_F5.
    int flags = wxACCEL_NORMAL;
    if (event.ControlDown())
        flags |= wxACCEL_CTRL;
    if (event.AltDown())
        flags |= wxACCEL_ALT;
    if (event.ShiftDown())
        flags |= wxACCEL_SHIFT;
    SetNewKey(wxAcceleratorEntry(flags, code));
}

void CCustomizeDlg::OnShowPane(wxCommandEvent&)
{
    if (m_hooks.showPane)
        m_hooks.showPane(m_pShowPane->GetValue());
}

void CCustomizeDlg::OnAssign(wxCommandEvent&)
{
    const int command = SelectedCommand();
    // This is the same condition that enables the Assign button, checked again for safety.
    if (command == 0 || m_newKey.GetKeyCode() == 0)
        return;
    // Assign fills holder with the owning command only when the key is Taken.
    int holder = 0;
    switch (m_keys.Assign(command, m_newKey, &holder)) {
    case CKeyBindings::Result::Assigned:
        RefreshKeys();
        // Clearing the key disables Assign until another key is pressed.
        SetNewKey(wxAcceleratorEntry());
        if (m_hooks.keysChanged)
            m_hooks.keysChanged();
        break;
    case CKeyBindings::Result::Taken:
        // After a refusal the key stays in the field, so the user can pick another command for it.
        Tell(AppStrings::KeyTaken(m_newKey.ToString(), NameOf(holder)));
        break;
    case CKeyBindings::Result::NotAllowed:
        Tell(AppStrings::KeyNotAllowed(m_newKey.ToString()));
        break;
    }
}

void CCustomizeDlg::OnRemove(wxCommandEvent&)
{
    const int selection = m_pKeys->GetSelection();
    // The selection is checked against m_listed, which mirrors the list box.
    if (selection == wxNOT_FOUND || static_cast<size_t>(selection) >= m_listed.size())
        return;
    const auto& [key, fixed] = m_listed[static_cast<size_t>(selection)];
    if (fixed) {
        Tell(AppStrings::FixedKeyNotRemovable(key.ToString()));
        return;
    }
    // The list and the hook are updated only when a binding was actually removed.
    if (m_keys.Remove(SelectedCommand(), key)) {
        RefreshKeys();
        if (m_hooks.keysChanged)
            m_hooks.keysChanged();
    }
}

void CCustomizeDlg::OnReset(wxCommandEvent&)
{
    // The key list and the frame are updated whatever the reset changed.
    m_keys.ResetAssignedKeys();
    RefreshKeys();
    if (m_hooks.keysChanged)
        m_hooks.keysChanged();
}

void CCustomizeDlg::OnUpdateButtons(wxUpdateUIEvent& event)
{
    // Remove is enabled for any selected row, fixed keys included, and OnRemove explains why a
    // fixed key cannot go.
    if (event.GetId() == ID_ASSIGN)
        event.Enable(SelectedCommand() != 0 && m_newKey.GetKeyCode() != 0);
    else
        event.Enable(m_pKeys->GetSelection() != wxNOT_FOUND);
}
