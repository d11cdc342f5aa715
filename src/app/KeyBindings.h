// The main window's keys: the program's own, which never change; the default keys F5
// (preview) and Ctrl+Q (exit), which give way to the person's choice; and those the person
// assigned to menu commands in the customization dialog, kept in the store (section "Keys")
// and restored at the next start. A key belongs to one command only.
#pragma once

#include <wx/accel.h>

#include <vector>

class ProfileStore;

class CKeyBindings
{
  public:
    enum class Result { Assigned, Taken, NotAllowed };

    CKeyBindings();

    // The menu commands that keys may be assigned to.
    static const std::vector<int>& AssignableCommands();
    // Keys with Ctrl or Alt, and the function keys: a plain key would be taken away from
    // typing in the parameter pane.
    static bool IsAllowed(const wxAcceleratorEntry& key);

    // Gives key to command. A default key of another command goes over to it; Taken (holder
    // set to the command that has it) when any command has it otherwise; NotAllowed for keys
    // IsAllowed refuses and for other commands.
    Result Assign(int command, const wxAcceleratorEntry& key, int* holder = nullptr);
    // Takes an assigned or default key back; the program's own keys stay. False when there
    // was none.
    bool Remove(int command, const wxAcceleratorEntry& key);
    // Back to the default keys alone.
    void ResetAssignedKeys();

    std::vector<wxAcceleratorEntry> FixedKeysOf(int command) const;
    // The default keys the command still has, then those the person gave it.
    std::vector<wxAcceleratorEntry> AssignedKeysOf(int command) const;
    // The key a menu shows beside the command: its first own key, else its first assigned
    // one; a key code of 0 when it has none.
    wxAcceleratorEntry ShownKeyOf(int command) const;
    // A key as a menu shows it ("Ctrl+O", "F5", "PgDn"), the same in every language.
    static wxString MenuText(const wxAcceleratorEntry& key);
    // The command that has key, or 0.
    int CommandOf(const wxAcceleratorEntry& key) const;

    wxAcceleratorTable Table() const;

    // Replaces the assigned keys by the stored ones; stored keys that are not allowed or
    // taken are left out. The default keys stay unless one was taken away or given to
    // another command.
    void Load(const ProfileStore& store);
    // Writes the entries that differ from the store; false when a write failed.
    bool Save(const ProfileStore& store) const;

  private:
    std::vector<wxAcceleratorEntry> m_fixed;
    // The default keys still in force.
    std::vector<wxAcceleratorEntry> m_defaults;
    std::vector<wxAcceleratorEntry> m_assigned;
};
