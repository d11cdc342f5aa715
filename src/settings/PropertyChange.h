// What a value committed in the parameter grid does: it is written to the store at once, it
// enables or disables the properties it governs, a material without a colour of its own
// writes back the colour and transparency on show, and the document on show is redrawn when
// its switch says so. No display is needed: the grid is reached through PropertyGridAccess.
#pragma once

#include "platform/Types.h"
#include "settings/RenderParameters.h"

#include <string>

class ParameterDocument;

// The grid as the change rules see it, each property named by the parameter it edits.
class PropertyGridAccess
{
  public:
    virtual void EnableProperty(ParameterId parameter, bool enable) = 0;
    // A colour property's colour (red, green and blue).
    virtual COLORREF PropertyColor(ParameterId parameter) const = 0;
    // A list or boolean property's text (UTF-8).
    virtual std::string PropertyText(ParameterId parameter) const = 0;

  protected:
    ~PropertyGridAccess() = default;
};

// A committed value: which property, its text, and for a colour property its colour.
struct PropertyValue {
    ParameterId parameter;
    std::string text;
    COLORREF color = 0;
};

// Writes value to the store and enables or disables what it governs. A text that names no
// option (a material) or no axis writes nothing.
void ApplyPropertyValue(PropertyGridAccess& grid, const PropertyValue& value);
// ApplyPropertyValue, then: after a material below glass, the colour and transparency the
// grid shows are written too; then document (may be null) redraws when its switch is on,
// reading the file again after a parameter that orients the view.
void ApplyPropertyChange(PropertyGridAccess& grid, const PropertyValue& value,
                         ParameterDocument* document);
