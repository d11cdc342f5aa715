/*
 * Keeps the frame's keys in three lists: m_fixed holds the program's own keys, m_defaults the
 * default keys still in force, and m_assigned the person's keys. CommandOf searches the lists in
 * that order. Assign uses it so that a key has one owner, and only a default key of another
 * command may be taken over. Load starts from the defaults, drops the stored removed defaults,
 * then replays each stored key through Assign so that the same rules hold. Save writes each
 * command's assigned keys and the defaults that are gone as "flags:code" text. Table joins all
 * three lists for the toolkit.
 */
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
// The default keys taken away without going to another command.
constexpr std::string_view kDefaultsRemovedEntry = "RemovedDefaults";

// Pairs a menu command with the entry name its keys are stored under. kAssignable lists the only
// commands Assign accepts, in the order Load and Save visit them.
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
    {ID_VIEW_RESET, "ViewReset"},
    {ID_VIEW_REDRAW_ON_CHANGE, "ViewRedrawOnChange"},
    {ID_VIEW_AUTO_RELOAD, "ViewAutoReload"},
    {ID_APP_ABOUT, "AppAbout"},
};

// Only these bits count. SameKey ignores any other flag bits, Assign and Format drop them, and
// Parse refuses pairs that carry them.
constexpr int kModifiers = wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT;

// The command is not compared, so the same combination matches whichever command holds it.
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

bool Holds(const std::vector<wxAcceleratorEntry>& keys, const wxAcceleratorEntry& key)
{
    return std::any_of(keys.begin(), keys.end(),
                       [&key](const wxAcceleratorEntry& entry) { return SameKey(entry, key); });
}

// A command of 0 removes the key whatever its command. Any other command removes it only from
// entries of that command, so Remove cannot take another command's key.
void Erase(std::vector<wxAcceleratorEntry>& keys, const wxAcceleratorEntry& key, int command)
{
    std::erase_if(keys, [&](const wxAcceleratorEntry& entry) {
        return SameKey(entry, key) && (command == 0 || entry.GetCommand() == command);
    });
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
    // An empty list gives an empty string, which Save treats the same as a missing entry.
    std::string text;
    for (const wxAcceleratorEntry& key : keys) {
        if (!text.empty())
            text += ',';
        text +=
            std::to_string(key.GetFlags() & kModifiers) + ':' + std::to_string(key.GetKeyCode());
    }
    return text;
}

// Each pair must be exactly "flags:code" with nothing after it; a failing pair is skipped alone,
// so "a,0:65" yields one key. Keys are not checked here against IsAllowed: Load passes them
// through Assign, which refuses them there.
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

// m_assigned starts empty; the default keys are all in force until Load or Assign changes that.
CKeyBindings::CKeyBindings()
    : m_fixed(MainAcceleratorEntries()), m_defaults(DefaultAcceleratorEntries())
{
}

const std::vector<int>& CKeyBindings::AssignableCommands()
{
    // Built once, on the first call, in kAssignable's order.
    static const std::vector<int> ids = [] {
        std::vector<int> list;
        for (const AssignableCommand& c : kAssignable)
            list.push_back(c.id);
        return list;
    }();
    return ids;
}

// A bare modifier or Windows key, or a code of 0 or less, is refused. With Ctrl or Alt any other
// code passes; with Shift alone or no modifier only F1 to F24 pass, so Shift+F3 is allowed and
// Shift+A is not.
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

// F5 belongs to preview in m_defaults. Assigning it to FileOpen gives an owner of preview, which
// differs and holds it as a default, so F5 moves over. Assigning F5 to preview itself, or Ctrl+O
// (fixed) to anything, returns Taken.
CKeyBindings::Result CKeyBindings::Assign(int command, const wxAcceleratorEntry& key, int* holder)
{
    if (!IsAssignable(command) || !IsAllowed(key))
        return Result::NotAllowed;
    const int owner = CommandOf(key);
    // A default key gives way to the person's choice, unless this command has it already.
    if (owner != 0 && (owner == command || !Holds(m_defaults, key))) {
        if (holder != nullptr)
            *holder = owner;
        return Result::Taken;
    }
    // At this point the key is either unowned or a default of another command; removing it from
    // m_defaults leaves the new entry as its one owner.
    Erase(m_defaults, key, 0);
    m_assigned.emplace_back(key.GetFlags() & kModifiers, key.GetKeyCode(), command);
    return Result::Assigned;
}

bool CKeyBindings::Remove(int command, const wxAcceleratorEntry& key)
{
    // Comparing total sizes makes the result true when either list lost an entry; m_fixed is never
    // touched.
    const size_t before = m_assigned.size() + m_defaults.size();
    Erase(m_assigned, key, command);
    Erase(m_defaults, key, command);
    return m_assigned.size() + m_defaults.size() != before;
}

void CKeyBindings::ResetAssignedKeys()
{
    m_assigned.clear();
    // This also brings back defaults that were removed or given to other commands.
    m_defaults = DefaultAcceleratorEntries();
}

std::vector<wxAcceleratorEntry> CKeyBindings::FixedKeysOf(int command) const
{
    return KeysOf(m_fixed, command);
}

std::vector<wxAcceleratorEntry> CKeyBindings::AssignedKeysOf(int command) const
{
    // Defaults come first, so ShownKeyOf prefers a command's default key over one the person
    // added.
    std::vector<wxAcceleratorEntry> keys = KeysOf(m_defaults, command);
    const std::vector<wxAcceleratorEntry> assigned = KeysOf(m_assigned, command);
    keys.insert(keys.end(), assigned.begin(), assigned.end());
    return keys;
}

wxAcceleratorEntry CKeyBindings::ShownKeyOf(int command) const
{
    // Own keys come first: Home, not a later assigned key, shows beside reset.
    for (const auto& keys : {FixedKeysOf(command), AssignedKeysOf(command)})
        if (!keys.empty())
            return keys.front();
    return {};
}

wxString CKeyBindings::MenuText(const wxAcceleratorEntry& key)
{
    // The raw string is not translated; "Page Down" is 9 characters and "Page Up" 7, so "Ctrl+Page
    // Down" becomes "Ctrl+PgDn".
    wxString text = key.ToRawString();
    // The short names the menus have always shown; the toolkit reads them back alike.
    if (text.EndsWith("Page Down"))
        text.replace(text.length() - 9, 9, "PgDn");
    else if (text.EndsWith("Page Up"))
        text.replace(text.length() - 7, 7, "PgUp");
    return text;
}

int CKeyBindings::CommandOf(const wxAcceleratorEntry& key) const
{
    // Fixed keys are searched first, so a fixed key always reports its fixed command.
    for (const auto* keys : {&m_fixed, &m_defaults, &m_assigned})
        for (const wxAcceleratorEntry& entry : *keys)
            if (SameKey(entry, key))
                return entry.GetCommand();
    return 0;
}

wxAcceleratorTable CKeyBindings::Table() const
{
    std::vector<wxAcceleratorEntry> all = m_fixed;
    all.insert(all.end(), m_defaults.begin(), m_defaults.end());
    all.insert(all.end(), m_assigned.begin(), m_assigned.end());
    // The table is built from the lists as they are now; it must be fetched again after any change
    // to take effect.
    return wxAcceleratorTable(static_cast<int>(all.size()), all.data());
}

void CKeyBindings::Load(const ProfileStore& store)
{
    // Without a stored snapshot the result is the defaults alone.
    ResetAssignedKeys();
    const auto snapshot = store.Read();
    if (!snapshot)
        return;
    // Removed defaults are dropped before the replay, so a stored key that was a removed default
    // is assigned as unowned.
    if (const auto removed = snapshot->ReadString(kSection, kDefaultsRemovedEntry))
        for (const wxAcceleratorEntry& key : Parse(*removed, 0))
            Erase(m_defaults, key, 0);
    // A stored key that is a default one goes to the command it was given to.
    for (const AssignableCommand& c : kAssignable) {
        const auto text = snapshot->ReadString(kSection, c.storeName);
        if (!text)
            continue;
        // A key stored for two commands goes to the one earlier in kAssignable; for the later one
        // Assign returns Taken and the key is dropped.
        for (const wxAcceleratorEntry& key : Parse(*text, c.id))
            Assign(c.id, key);
    }
}

bool CKeyBindings::Save(const ProfileStore& store) const
{
    const auto snapshot = store.Read();
    bool saved = true;
    for (const AssignableCommand& c : kAssignable) {
        const std::string text = Format(KeysOf(m_assigned, c.id));
        // Only entries that differ from the stored text are written; a command with stored keys
        // and none now gets an empty string.
        const auto stored = snapshot ? snapshot->ReadString(kSection, c.storeName) : std::nullopt;
        // Nothing assigned and nothing stored: no entry is needed.
        if (stored.value_or("") == text)
            continue;
        // The write stands left of &&, so it still runs after an earlier write failed.
        saved = store.WriteProfileString(kSection, c.storeName, text) && saved;
    }
    std::vector<wxAcceleratorEntry> removed;
    // A default handed to another command is in m_assigned and is not listed; that command's own
    // entry brings it back on Load.
    for (const wxAcceleratorEntry& key : DefaultAcceleratorEntries())
        if (!Holds(m_defaults, key) && !Holds(m_assigned, key))
            removed.push_back(key);
    const std::string text = Format(removed);
    const auto stored =
        snapshot ? snapshot->ReadString(kSection, kDefaultsRemovedEntry) : std::nullopt;
    if (stored.value_or("") != text)
        saved = store.WriteProfileString(kSection, kDefaultsRemovedEntry, text) && saved;
    return saved;
}
