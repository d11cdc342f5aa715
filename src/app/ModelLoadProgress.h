// The progress of one open or reload: the read, the weld and the model's mesh are made on
// ModelPrefetch's worker while the interface thread waits here; once that takes longer than
// half a second a dialog shows the stage (read, weld, scene) and offers to cancel. A big file's
// coarse picture, made before the weld, is shown as soon as it is there instead of the dialog,
// and Esc cancels then. While either shows, the window repaints (never keeping the leftovers of
// what covered it), the person's other input waits for the load, and a close asked of the main
// frame cancels the load and closes the frame once the load has given up.
#pragma once

#include "app/ModelPrefetch.h"

#include <chrono>
#include <functional>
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
    // compact mesh made from it; showPreview is handed the coarse picture's model when a big
    // file has one. A model without a reader when the person cancelled or closed the frame: the
    // read is let go and ends on its own.
    ModelPrefetch::Model
    Read(const std::string& path,
         const std::function<void(std::shared_ptr<const LoadedModel>)>& showPreview = {});

    // How long a load may take before the dialog shows.
    static constexpr std::chrono::milliseconds kShowAfter{500};

  private:
    // Shows or updates the dialog; false once cancel was pressed.
    bool Update(int stage, double done);
    // Waits a moment with the coarse picture on show; false once Esc was pressed.
    bool WaitWithPreview();

    class PreviewInput;

    wxWindow* m_pParent;
    CMainFrame* m_pFrame;
    std::unique_ptr<wxGenericProgressDialog> m_pDialog;
    bool m_bCloseAsked = false;
    // Watches the keys from the moment the coarse picture shows (drawing it may already take
    // events) to the end of the load.
    std::unique_ptr<PreviewInput> m_pPreviewInput;
    bool m_bPreviewShown = false;
};
