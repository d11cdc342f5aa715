// The progress of one open or reload: the read, the weld and the scene's mesh are made on
// ModelPrefetch's worker while the interface thread waits here; once that takes longer than
// half a second a dialog shows the stage (read, weld, scene) and offers to cancel. While it
// shows, the window repaints (never keeping the leftovers of what covered it), and a close asked
// of the main frame cancels the load and closes the frame once the load has given up.
#pragma once

#include "app/ModelPrefetch.h"

#include <chrono>
#include <memory>
#include <string>

class CMainFrame;
class wxGenericProgressDialog;
class wxWindow;

class CModelLoadProgress
{
  public:
    explicit CModelLoadProgress(wxWindow* parent);
    ~CModelLoadProgress();
    CModelLoadProgress(const CModelLoadProgress&) = delete;
    CModelLoadProgress& operator=(const CModelLoadProgress&) = delete;

    // Reads path (bytes; or takes the read already started for it), welded, with the model's
    // compact mesh made from it. A model without a reader when the person cancelled or closed the
    // frame: the read is let go and ends on its own.
    ModelPrefetch::Model Read(const std::string& path);

    // How long a load may take before the dialog shows.
    static constexpr std::chrono::milliseconds kShowAfter{500};

  private:
    // Shows or updates the dialog; false once cancel was pressed.
    bool Update(int stage, double done);

    wxWindow* m_pParent;
    CMainFrame* m_pFrame;
    std::unique_ptr<wxGenericProgressDialog> m_pDialog;
    bool m_bCloseAsked = false;
};
