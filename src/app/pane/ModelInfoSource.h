// The model on show as the parameter pane's information group sees it: its file, its format
// and its figures once they are worked out. The document implements it; the pane asks the
// active document whenever it is idle and shows what changed.
#pragma once

#include "stl/zuMeshFigures.h"

#include <wx/string.h>

struct ModelInfo {
    enum class Figures {
        computing,   // being worked out
        ready,       // in figures
        unavailable, // not enough memory to work them out
    };
    // False while no model is on show (nothing else is set then).
    bool hasModel = false;
    // The file's name without its folder, as shown to the person.
    wxString fileName;
    bool ascii = false;
    Figures state = Figures::computing;
    // The facets, the vertices and the box as soon as the model is read; the rest once the
    // state is ready.
    zuMeshFigures figures;
};

class ModelInfoSource
{
  public:
    virtual ModelInfo GetModelInfo() const = 0;

  protected:
    ~ModelInfoSource() = default;
};
