// The document on show as the parameter grid sees it: whether a change of parameters redraws
// at once, and the redraw itself (the file read again and drawn with the stored parameters).
// The document implements it; the grid only borrows it for one change.
#pragma once

class ParameterDocument
{
  public:
    virtual bool IsAutoRedraw() const = 0;
    virtual void ReloadModel() = 0;

  protected:
    ~ParameterDocument() = default;
};
