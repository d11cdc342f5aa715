#include "app/CDockingManager.h"

#include <wx/aui/floatpane.h>

#include <gtk/gtk.h>

namespace
{

// The floating frame draws its own caption in a GTK event box around the pane and starts a
// move on every press there, so a double-click never reaches wx: it is taken from GTK's
// first look at the event, before the frame's own handler.
extern "C" gboolean OnFloatingFrameEvent(GtkWidget* widget, GdkEvent* event, gpointer data)
{
    if (event->type != GDK_2BUTTON_PRESS || event->button.button != 1 ||
        event->button.window != gtk_widget_get_window(widget))
        return FALSE;
    auto* frame = static_cast<wxAuiFloatingFrame*>(data);
    // The caption only: the border resizes and the pane keeps its own clicks.
    if (event->button.y >= frame->m_miniEdge + frame->m_miniTitle)
        return FALSE;
    auto* manager = dynamic_cast<CDockingManager*>(frame->GetOwnerManager());
    if (manager == nullptr)
        return FALSE;
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        const wxAuiPaneInfo& pane = panes[i];
        if (pane.frame != frame)
            continue;
        // Docking destroys this frame: not inside its own event.
        wxWindow* window = pane.window;
        manager->CallAfter([manager, window] { manager->DockAgain(window); });
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool CDockingManager::DockAgain(wxWindow* window)
{
    wxAuiPaneInfo& pane = GetPane(window);
    if (!pane.IsOk() || !pane.IsFloating())
        return false;
    // A floating pane keeps the dock, layer, row and position it had.
    pane.Dock();
    Update();
    return true;
}

wxAuiFloatingFrame* CDockingManager::CreateFloatingFrame(wxWindow* parent,
                                                         const wxAuiPaneInfo& pane)
{
    wxAuiFloatingFrame* frame = wxAuiManager::CreateFloatingFrame(parent, pane);
    // The frame's decorations live in the event box that is its top-level widget's child.
    if (GtkWidget* decorations = gtk_bin_get_child(GTK_BIN(frame->GetHandle())))
        g_signal_connect(decorations, "event", G_CALLBACK(OnFloatingFrameEvent), frame);
    return frame;
}
