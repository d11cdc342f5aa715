/*
 * Keeps recent paths newest first in a vector capped at m_nMaximum. Load and Save map entries to
 * the keys File1 to FileN of one store section. UpdateMenu uses m_nShownItems to remove what it
 * inserted last time before inserting again.
 */
#include "app/CRecentFileList.h"

#include "app/AppStrings.h"
#include "app/FilePathText.h"
#include "app/Resource.h"
#include "platform/ProfileStore.h"

#include <wx/menu.h>

#include <algorithm>
#include <string>

namespace
{

constexpr std::string_view kSection = "Recent File List";

std::string EntryName(int index)
{
    // Index 0 gives "File1", so the stored keys start at one.
    return "File" + std::to_string(index + 1);
}

// "&1 /path/model.stl"; an ampersand of the path must not become a mnemonic.
wxString MenuLabel(size_t index, const wxString& path)
{
    wxString escaped = FilePathText::ForDisplay(path);
    escaped.Replace("&", "&&");
    return wxString::Format("&%zu %s", index + 1, escaped);
}

} // namespace

void CRecentFileList::Add(const wxString& path)
{
    // Erasing first moves a duplicate to the front; with a limit of 8 and 8 entries, a new path
    // makes 9 and the resize drops the oldest.
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > static_cast<size_t>(m_nMaximum))
        m_files.resize(m_nMaximum);
}

void CRecentFileList::Remove(size_t index)
{
    if (index < m_files.size())
        m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(index));
}

void CRecentFileList::Load(const ProfileStore& store)
{
    m_files.clear();
    for (int i = 0; i < m_nMaximum; ++i) {
        const std::string path = store.GetProfileString(kSection, EntryName(i), "");
        // The stored bytes as they are: a name need not be UTF-8.
        const wxString entry = FilePathText::FromBytes(path);
        // Empty and repeated entries are skipped, so gaps in the store close up and later entries
        // move forward.
        if (!entry.empty() && std::find(m_files.begin(), m_files.end(), entry) == m_files.end())
            m_files.push_back(entry);
    }
}

void CRecentFileList::Save(const ProfileStore& store) const
{
    for (int i = 0; i < m_nMaximum; ++i) {
        const size_t index = static_cast<size_t>(i);
        const std::string value =
            index < m_files.size() ? FilePathText::ToBytes(m_files[index]) : "";
        // Unchanged entries are not rewritten: every write replaces the whole store.
        if (store.GetProfileString(kSection, EntryName(i), "") != value)
            store.WriteProfileString(kSection, EntryName(i), value);
    }
}

void CRecentFileList::UpdateMenu(wxMenu& menu, size_t position)
{
    // The count check stops removal at the menu's end if the menu has fewer items than were
    // inserted.
    for (size_t i = 0; i < m_nShownItems && position < menu.GetMenuItemCount(); ++i)
        menu.Destroy(menu.FindItemByPosition(position));
    m_nShownItems = 0;
    if (m_files.empty()) {
        wxMenuItem* placeholder =
            menu.Insert(position, ID_FILE_MRU_FILE1, AppStrings::RecentFilesPlaceholder());
        placeholder->Enable(false);
        m_nShownItems = 1;
        return;
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        // Ids run on from ID_FILE_MRU_FILE1, so entry i carries that id plus i.
        menu.Insert(position + i, ID_FILE_MRU_FILE1 + static_cast<int>(i), MenuLabel(i, m_files[i]),
                    AppStrings::Prompt(ID_FILE_MRU_FILE1));
    }
    m_nShownItems = m_files.size();
}
