// The recent-file list of the File menu: up to eight full paths, newest first, kept in the
// settings store between runs and shown in place of the menu's greyed placeholder.
#pragma once

#include <wx/string.h>

#include <vector>

class ProfileStore;
class wxMenu;

class CRecentFileList
{
  public:
    explicit CRecentFileList(int maximum) : m_nMaximum(maximum) {}

    // Puts path first, dropping an older entry of the same path and the oldest beyond the limit.
    void Add(const wxString& path);
    void Remove(size_t index);
    size_t GetCount() const { return m_files.size(); }
    const wxString& Get(size_t index) const { return m_files[index]; }

    // Replaces the list with the stored one ("Recent File List", File1 newest).
    void Load(const ProfileStore& store);
    // Stores the list; entries beyond its length are stored empty.
    void Save(const ProfileStore& store) const;

    // Shows the list in menu at position: the entries with their numbers, or the greyed
    // placeholder when the list is empty. Replaces what an earlier call put there.
    void UpdateMenu(wxMenu& menu, size_t position);

  private:
    int m_nMaximum;
    std::vector<wxString> m_files;
    size_t m_nShownItems = 0; // menu items the last UpdateMenu inserted
};
