// The read-only group "モデル情報" below the parameter groups of the pane: the file on show, its
// format and its figures, one row each with a description, numbers in the file's own units.
// While the figures are being worked out their rows say so; a model that is not closed has
// the closed row say why. The rows belong to the grid; the group only keeps their addresses.
#pragma once

#include "app/pane/ModelInfoSource.h"

#include <wx/string.h>

#include <vector>

class wxPGProperty;
class wxPropertyGridManager;

// A number as the group shows it: up to six significant digits, no exponent, no trailing
// zeros ("2400", "12.5", "0.000125").
wxString FigureNumber(double value);

class ModelInfoGroup
{
  public:
    // Appends the group with empty rows to grid.
    void Build(wxPropertyGridManager& grid);
    // Shows info in the rows; returns whether any row changed.
    bool Show(wxPropertyGridManager& grid, const ModelInfo& info);

    // The rows' labels and texts as shown, in order.
    std::vector<wxString> Labels() const;
    std::vector<wxString> Texts() const;
    // The values info gives the rows, in their order.
    static std::vector<wxString> RowTexts(const ModelInfo& info);

  private:
    std::vector<wxPGProperty*> m_rows;
};
