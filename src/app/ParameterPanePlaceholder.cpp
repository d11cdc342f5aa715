/*
 * Makes the empty panel that holds the parameter pane's place until the property grid is built.
 */
#include "app/ParameterPanePlaceholder.h"

#include "app/Resource.h"

// It takes the pane's show-or-hide command id, and 200 by 200 is only its starting size.
ParameterPanePlaceholder::ParameterPanePlaceholder(wxWindow* parent)
    : wxPanel(parent, ID_VIEW_PROPERTIESWND, wxDefaultPosition, wxSize(200, 200),
              wxTAB_TRAVERSAL | wxCLIP_CHILDREN)
{
}
