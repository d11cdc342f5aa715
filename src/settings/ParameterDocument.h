// The document on show as the parameter grid sees it: whether a change of parameters redraws
// at once, and the redraw itself, with the stored parameters. The document implements it; the
// grid only borrows it for one change.
#pragma once

class ParameterDocument
{
  public:
    virtual bool IsAutoRedraw() const = 0;
    // The file read again and drawn; after a parameter that orients the view, in the
    // orientation and size the parameters give.
    virtual void ReloadModel() = 0;
    // The model held drawn again, as the view shows it (turned, zoomed and moved).
    virtual void RedrawModel() = 0;

  protected:
    ~ParameterDocument() = default;
};
