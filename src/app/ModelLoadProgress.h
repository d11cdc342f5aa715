// The progress of one open or reload: the read, the weld and the scene's mesh are made on
// ModelPrefetch's worker while the interface thread waits here; once that takes longer than
// half a second a dialog shows the stage (read, weld, scene) and offers to cancel.
#pragma once

#include <chrono>
#include <memory>
#include <string>

class wxGenericProgressDialog;
class wxWindow;
class zuMesh;
class zuReadSTL;

class CModelLoadProgress
{
  public:
    explicit CModelLoadProgress(wxWindow* parent);
    ~CModelLoadProgress();
    CModelLoadProgress(const CModelLoadProgress&) = delete;
    CModelLoadProgress& operator=(const CModelLoadProgress&) = delete;

    // Reads path (or takes the read already started for it), welded, with *opened telling
    // whether the file could be opened and *mesh the model's compact mesh (nullptr when there
    // was no memory for it). nullptr when the person cancelled: the read is let go and ends on
    // its own.
    std::unique_ptr<zuReadSTL> Read(const std::string& path, bool* opened,
                                    std::shared_ptr<const zuMesh>* mesh);

    // How long a load may take before the dialog shows.
    static constexpr std::chrono::milliseconds kShowAfter{500};

  private:
    // Shows or updates the dialog; false once cancel was pressed.
    bool Update(int stage, double done);

    wxWindow* m_pParent;
    std::unique_ptr<wxGenericProgressDialog> m_pDialog;
};
