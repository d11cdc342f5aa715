#include "app/WindowPlacement.h"

#include "platform/ProfileStore.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <string_view>

namespace
{

constexpr std::string_view kSection = "Workspace";
constexpr int kMinimumSide = 100;

// Every write rewrites the store: values that did not change are left alone.
void WriteIntIfChanged(const ProfileStore& store, std::string_view entry, int value)
{
    const auto stored = store.Read();
    if (stored && stored->ReadInt(kSection, entry) == value)
        return;
    store.WriteProfileInt(kSection, entry, value);
}

} // namespace

WindowPlacement LoadWindowPlacement(const ProfileStore& store)
{
    WindowPlacement placement;
    const auto snapshot = store.Read();
    if (!snapshot)
        return placement;
    const auto x = snapshot->ReadInt(kSection, "Left");
    const auto y = snapshot->ReadInt(kSection, "Top");
    const auto width = snapshot->ReadInt(kSection, "Width");
    const auto height = snapshot->ReadInt(kSection, "Height");
    if (!x || !y || !width || !height || *width < kMinimumSide || *height < kMinimumSide)
        return placement;
    placement.stored = true;
    placement.x = *x;
    placement.y = *y;
    placement.width = *width;
    placement.height = *height;
    placement.maximized = snapshot->ReadInt(kSection, "Maximized").value_or(0) != 0;
    return placement;
}

void SaveWindowPlacement(const ProfileStore& store, const WindowPlacement& placement)
{
    if (!placement.maximized) {
        WriteIntIfChanged(store, "Left", placement.x);
        WriteIntIfChanged(store, "Top", placement.y);
        WriteIntIfChanged(store, "Width", placement.width);
        WriteIntIfChanged(store, "Height", placement.height);
    }
    WriteIntIfChanged(store, "Maximized", placement.maximized ? 1 : 0);
}

WindowPlacement CurrentWindowPlacement(const wxTopLevelWindow& window)
{
    WindowPlacement placement;
    placement.stored = true;
    const wxRect rect = window.GetRect();
    placement.x = rect.x;
    placement.y = rect.y;
    placement.width = rect.width;
    placement.height = rect.height;
    placement.maximized = window.IsMaximized();
    return placement;
}

void ApplyWindowPlacement(wxTopLevelWindow& window, const WindowPlacement& placement)
{
    if (!placement.stored)
        return;
    const wxRect rect(placement.x, placement.y, placement.width, placement.height);
    // A display that has gone since (or shrunk) must not leave the window out of reach.
    if (wxDisplay::GetFromPoint(rect.GetTopLeft() + wxPoint(kMinimumSide / 2, kMinimumSide / 2)) ==
        wxNOT_FOUND)
        window.SetSize(placement.width, placement.height);
    else
        window.SetSize(rect);
    if (placement.maximized)
        window.Maximize(true);
}

std::string LoadPaneLayout(const ProfileStore& store)
{
    return store.GetProfileString(kSection, "PaneLayout", "");
}

void SavePaneLayout(const ProfileStore& store, const std::string& layout)
{
    if (store.GetProfileString(kSection, "PaneLayout", "") != layout)
        store.WriteProfileString(kSection, "PaneLayout", layout);
}
