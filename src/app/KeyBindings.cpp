#include "app/KeyBindings.h"

#include "app/MainMenu.h"
#include "app/Resource.h"
#include "platform/ProfileStore.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

namespace
{

constexpr std::string_view kSection = "Keys";

struct AssignableCommand {
    int id;
    const char* storeName;
};

const AssignableCommand kAssignable[] = {
    {ID_FILE_OPEN, "FileOpen"},
    {ID_FILE_NEXT, "FileNext"},
    {ID_FILE_PREV, "FilePrevious"},
    {ID_FILE_PRINT, "FilePrint"},
    {ID_FILE_PRINT_PREVIEW, "FilePrintPreview"},
    {ID_FILE_PRINT_SETUP, "FilePrintSetup"},
    {ID_APP_EXIT, "AppExit"},
    {ID_EDIT_COPY, "EditCopy"},
    {ID_VIEW_PROPERTIESWND, "ViewParameterPane"},
    {ID_VIEW_CUSTOMIZE, "ViewCustomize"},
    {ID_VIEW_PREVIEW, "ViewPreview"},
    {ID_VIEW_BMP_OUTPUT, "ViewBmpOutput"},
    {ID_VIEW_REDRAW_ON_CHANGE, "ViewRedrawOnChange"},
    {ID_VIEW_AUTO_RELOAD, "ViewAutoReload"},
    {ID_APP_ABOUT, "AppAbout"},
};

constexpr int kModifiers = wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT;

bool SameKey(const wxAcceleratorEntry& a, const wxAcceleratorEntry& b)
{
    return (a.GetFlags() & kModifiers) == (b.GetFlags() & kModifiers) &&
           a.GetKeyCode() == b.GetKeyCode();
}

bool IsAssignable(int command)
{
    return std::any_of(std::begin(kAssignable), std::end(kAssignable),
                       [command](const AssignableCommand& c) { return c.id == command; });
}

std::vector<wxAcceleratorEntry> KeysOf(const std::vector<wxAcceleratorEntry>& keys, int command)
{
    std::vector<wxAcceleratorEntry> found;
    for (const wxAcceleratorEntry& key : keys)
        if (key.GetCommand() == command)
            found.push_back(key);
    return found;
}

// "flags:code" pairs separated by commas: plain numbers survive any key's name.
std::string Format(const std::vector<wxAcceleratorEntry>& keys)
{
    std::string text;
    for (const wxAcceleratorEntry& key : keys) {
        if (!text.empty())
            text += ',';
        text +=
            std::to_string(key.GetFlags() & kModifiers) + ':' + std::to_string(key.GetKeyCode());
    }
    return text;
}

std::vector<wxAcceleratorEntry> Parse(const std::string& text, int command)
{
    std::vector<wxAcceleratorEntry> keys;
    std::istringstream in(text);
    std::string pair;
    while (std::getline(in, pair, ',')) {
        std::istringstream fields(pair);
        int flags = 0;
        int code = 0;
        char colon = 0;
        if (fields >> flags >> colon >> code && colon == ':' && fields.peek() == EOF &&
            (flags & ~kModifiers) == 0)
            keys.emplace_back(flags, code, command);
    }
    return keys;
}

} // namespace

CKeyBindings::CKeyBindings() : m_fixed(MainAcceleratorEntries()) {}

const std::vector<int>& CKeyBindings::AssignableCommands()
{
    static const std::vector<int> ids = [] {
        std::vector<int> list;
        for (const AssignableCommand& c : kAssignable)
            list.push_back(c.id);
        return list;
    }();
    return ids;
}

bool CKeyBindings::IsAllowed(const wxAcceleratorEntry& key)
{
    const int code = key.GetKeyCode();
    if (code <= 0 || code == WXK_SHIFT || code == WXK_ALT || code == WXK_CONTROL ||
        code == WXK_RAW_CONTROL || code == WXK_WINDOWS_LEFT || code == WXK_WINDOWS_RIGHT ||
        code == WXK_WINDOWS_MENU)
        return false;
    if ((key.GetFlags() & (wxACCEL_CTRL | wxACCEL_ALT)) != 0)
        return true;
    return code >= WXK_F1 && code <= WXK_F24;
}

CKeyBindings::Result CKeyBindings::Assign(int command, const wxAcceleratorEntry& key, int* holder)
{
    if (!IsAssignable(command) || !IsAllowed(key))
        return Result::NotAllowed;
    if (const int owner = CommandOf(key)) {
        if (holder != nullptr)
            *holder = owner;
        return Result::Taken;
    }
    m_assigned.emplace_back(key.GetFlags() & kModifiers, key.GetKeyCode(), command);
    return Result::Assigned;
}

bool CKeyBindings::Remove(int command, const wxAcceleratorEntry& key)
{
    const auto found =
        std::find_if(m_assigned.begin(), m_assigned.end(), [&](const wxAcceleratorEntry& assigned) {
            return assigned.GetCommand() == command && SameKey(assigned, key);
        });
    if (found == m_assigned.end())
        return false;
    m_assigned.erase(found);
    return true;
}

void CKeyBindings::ResetAssignedKeys()
{
    m_assigned.clear();
}

std::vector<wxAcceleratorEntry> CKeyBindings::FixedKeysOf(int command) const
{
    return KeysOf(m_fixed, command);
}

std::vector<wxAcceleratorEntry> CKeyBindings::AssignedKeysOf(int command) const
{
    return KeysOf(m_assigned, command);
}

int CKeyBindings::CommandOf(const wxAcceleratorEntry& key) const
{
    for (const auto* keys : {&m_fixed, &m_assigned})
        for (const wxAcceleratorEntry& entry : *keys)
            if (SameKey(entry, key))
                return entry.GetCommand();
    return 0;
}

wxAcceleratorTable CKeyBindings::Table() const
{
    std::vector<wxAcceleratorEntry> all = m_fixed;
    all.insert(all.end(), m_assigned.begin(), m_assigned.end());
    return wxAcceleratorTable(static_cast<int>(all.size()), all.data());
}

void CKeyBindings::Load(const ProfileStore& store)
{
    m_assigned.clear();
    const auto snapshot = store.Read();
    if (!snapshot)
        return;
    for (const AssignableCommand& c : kAssignable) {
        const auto text = snapshot->ReadString(kSection, c.storeName);
        if (!text)
            continue;
        for (const wxAcceleratorEntry& key : Parse(*text, c.id))
            Assign(c.id, key);
    }
}

bool CKeyBindings::Save(const ProfileStore& store) const
{
    const auto snapshot = store.Read();
    bool saved = true;
    for (const AssignableCommand& c : kAssignable) {
        const std::string text = Format(AssignedKeysOf(c.id));
        const auto stored = snapshot ? snapshot->ReadString(kSection, c.storeName) : std::nullopt;
        // Nothing assigned and nothing stored: no entry is needed.
        if (stored.value_or("") == text)
            continue;
        saved = store.WriteProfileString(kSection, c.storeName, text) && saved;
    }
    return saved;
}
