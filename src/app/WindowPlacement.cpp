#include "app/WindowPlacement.h"

#include "platform/ProfileStore.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace
{

constexpr std::string_view kSection = "Workspace";
constexpr int kMinimumSide = 100;
// Where the window's stored top-left is looked for on a display: a little inside it.
constexpr int kGrip = kMinimumSide / 2;

// A layout of ours is a few hundred characters over two panes; a longer one is not ours and
// would keep the docking manager busy for minutes.
constexpr std::size_t kMaxLayoutLength = 16 * 1024;
constexpr int kMaxLayoutParts = 16;
// Beyond any display: no size or position of a pane may exceed it.
constexpr long long kMaxLayoutExtent = 32767;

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
    const wxPoint position = window.GetPosition();
    const wxSize client = window.GetClientSize();
    placement.x = position.x;
    placement.y = position.y;
    placement.width = client.x;
    placement.height = client.y;
    placement.maximized = window.IsMaximized();
    return placement;
}

PlacedWindow PlaceOnDisplays(const WindowPlacement& placement, const wxSize& frameExtra,
                             const std::vector<wxRect>& workAreas)
{
    PlacedWindow placed{{placement.x, placement.y}, {placement.width, placement.height}};
    if (workAreas.empty())
        return placed;
    // Stored values may be anything a 32-bit number holds: the arithmetic is done wider.
    const long long x = placement.x;
    const long long y = placement.y;
    const wxRect* area = &workAreas.front();
    for (const wxRect& candidate : workAreas) {
        if (x + kGrip >= candidate.x &&
            x + kGrip < candidate.x + static_cast<long long>(candidate.width) &&
            y + kGrip >= candidate.y &&
            y + kGrip < candidate.y + static_cast<long long>(candidate.height)) {
            area = &candidate;
            break;
        }
    }
    const auto fit = [](long long wanted, int extra, int room) {
        const long long most =
            std::max<long long>(kMinimumSide, room - static_cast<long long>(extra));
        return static_cast<int>(std::clamp<long long>(wanted, kMinimumSide, most));
    };
    placed.clientSize.x = fit(placement.width, frameExtra.x, area->width);
    placed.clientSize.y = fit(placement.height, frameExtra.y, area->height);
    const auto within = [](long long wanted, int start, int room, int outer) {
        const long long last =
            std::max<long long>(start, start + static_cast<long long>(room) - outer);
        return static_cast<int>(std::clamp<long long>(wanted, start, last));
    };
    placed.position.x = within(x, area->x, area->width, placed.clientSize.x + frameExtra.x);
    placed.position.y = within(y, area->y, area->height, placed.clientSize.y + frameExtra.y);
    return placed;
}

void ApplyWindowPlacement(wxTopLevelWindow& window, const WindowPlacement& placement)
{
    if (!placement.stored)
        return;
    std::vector<wxRect> workAreas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        workAreas.push_back(wxDisplay(i).GetClientArea());
    // What the frame adds to its client area: the menu bar, and the decorations once the
    // window manager has told their size.
    const wxSize extra = window.GetSize() - window.GetClientSize();
    const PlacedWindow placed = PlaceOnDisplays(placement, extra, workAreas);
    window.SetClientSize(placed.clientSize);
    window.Move(placed.position);
    if (placement.maximized)
        window.Maximize(true);
}

std::string LoadPaneLayout(const ProfileStore& store)
{
    std::string layout = store.GetProfileString(kSection, "PaneLayout", "");
    if (!IsPaneLayoutWithinBounds(layout))
        layout.clear();
    return layout;
}

void SavePaneLayout(const ProfileStore& store, const std::string& layout)
{
    if (store.GetProfileString(kSection, "PaneLayout", "") != layout)
        store.WriteProfileString(kSection, "PaneLayout", layout);
}

bool IsPaneLayoutWithinBounds(std::string_view layout)
{
    if (layout.size() > kMaxLayoutLength)
        return false;
    // Panes are separated by '|' and their fields by ';', each "name=value"; a dock's size is
    // "dock_size(d,l,r)=n". A caption may hold an escaped separator, which splits nothing
    // that is checked here.
    int parts = 0;
    for (std::size_t start = 0; start <= layout.size();) {
        std::size_t end = layout.find_first_of("|;", start);
        if (end == std::string_view::npos)
            end = layout.size();
        if (end < layout.size() && layout[end] == '|' && ++parts > kMaxLayoutParts)
            return false;
        const std::string_view field = layout.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = field.substr(0, equals);
        const std::string_view value = field.substr(equals + 1);
        static constexpr std::string_view kExtents[] = {"bestw",  "besth",  "minw",     "minh",
                                                        "maxw",   "maxh",   "floatx",   "floaty",
                                                        "floatw", "floath", "dock_size"};
        const bool extent =
            std::any_of(std::begin(kExtents), std::end(kExtents), [name](std::string_view known) {
                return name.substr(0, known.size()) == known;
            });
        if (!extent)
            continue;
        long long number = 0;
        const auto [end_, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end_ != value.data() + value.size() ||
            number > kMaxLayoutExtent || number < -kMaxLayoutExtent)
            return false;
    }
    return true;
}
