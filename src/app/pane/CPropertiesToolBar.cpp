/*
 * Builds the pane's toolbar from a fixed table that pairs each command id with its XPM image. The
 * constructor adds one tool per entry, taking the tooltip and the longer prompt from the command's
 * strings, then realizes the bar.
 */
#include "app/pane/CPropertiesToolBar.h"

#include "app/AppIcons.h"
#include "app/AppStrings.h"
#include "app/Resource.h"

#include "../../../res/icons/pane_bmp.xpm"
#include "../../../res/icons/pane_copy.xpm"
#include "../../../res/icons/pane_open.xpm"
#include "../../../res/icons/pane_preview.xpm"

#include <array>

namespace
{

struct Button {
    int command;
    const char* const* image;
};

// The table's order is the buttons' order, left to right.
const std::array<Button, 4> kButtons = {{
    {ID_PANE_OPEN_STL, pane_open_xpm},
    {ID_EDIT_COPY, pane_copy_xpm},
    {ID_VIEW_BMP_OUTPUT, pane_bmp_xpm},
    {ID_VIEW_PREVIEW, pane_preview_xpm},
}};

} // namespace

CPropertiesToolBar::CPropertiesToolBar(wxWindow* parent, wxWindowID id)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize,
                wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER)
{
    // The images' own size; on a scaled screen the bundles give their doubled copies.
    for (const Button& button : kButtons) {
        AddTool(button.command, AppStrings::Tooltip(button.command), SmallImageBundle(button.image),
                AppStrings::Tooltip(button.command));
        SetToolLongHelp(button.command, AppStrings::Prompt(button.command));
    }
    // Called once after every AddTool: wxWidgets lays out and shows added tools only on Realize.
    Realize();
}
