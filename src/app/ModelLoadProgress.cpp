#include "app/ModelLoadProgress.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/CMainFrame.h"
#include "app/UiPrompts.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <string_view>

namespace
{

constexpr int kRange = 1000;
// A poll often enough for a cancel to be seen well within a quarter of a second.
constexpr std::chrono::milliseconds kPoll{20};

wxString StageText(int stage)
{
    switch (stage) {
    case 0:
        return Tr("ファイルを読み込んでいます...");
    case 1:
        return Tr("頂点を結合しています...");
    default:
        return Tr("表示を準備しています...");
    }
}

// Shares of the whole as a large binary file takes them: the weld takes the most.
int Position(int stage, double done)
{
    const double share = std::clamp(done, 0.0, 1.0);
    const double position = stage == 0 ? 150 * share : stage == 1 ? 150 + 600 * share : 750;
    return std::clamp(static_cast<int>(position), 0, kRange - 1);
}

} // namespace

// While the coarse picture is on show: Esc cancels the load; the person's other input is let
// go, as the dialog would not have let it through either.
class CModelLoadProgress::PreviewInput : public wxEventFilter
{
  public:
    PreviewInput() { wxEvtHandler::AddFilter(this); }
    ~PreviewInput() override { wxEvtHandler::RemoveFilter(this); }
    PreviewInput(const PreviewInput&) = delete;
    PreviewInput& operator=(const PreviewInput&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT)
            return Event_Skip;
        // The window hears of a key first as a "char hook", then (unless that was taken) as the
        // key itself.
        const wxEventType type = event.GetEventType();
        if ((type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            escape = true;
        return Event_Processed;
    }

    bool escape = false;
};

CModelLoadProgress::CModelLoadProgress(wxWindow* parent)
    : m_pParent(parent), m_pFrame(dynamic_cast<CMainFrame*>(parent))
{
}

CModelLoadProgress::~CModelLoadProgress()
{
    if (m_pFrame != nullptr)
        m_pFrame->SetCloseDeferral(nullptr);
    // The frame is enabled again with the dialog gone; then it may close.
    m_pDialog.reset();
    if (m_bCloseAsked && m_pFrame != nullptr) {
        CMainFrame* frame = m_pFrame;
        frame->CallAfter([frame] { frame->Close(); });
    }
}

ModelPrefetch::Model
CModelLoadProgress::Read(const std::string& path,
                         const std::function<void(std::shared_ptr<const LoadedModel>)>& showPreview)
{
    if (!ModelPrefetch::Pending(path))
        ModelPrefetch::Start(path);
    if (m_pFrame != nullptr)
        m_pFrame->SetCloseDeferral([this] { m_bCloseAsked = true; });
    // Counted from the start of the read: the file named on the command line has been read
    // while the window was made.
    const auto showAt = ModelPrefetch::StartedAt() + kShowAfter;
    // Held weakly: a window closed during the load is not touched.
    const wxWeakRef<wxWindow> focus(wxWindow::FindFocus());
    // A coarse picture made is shown even when the weld has ended meanwhile: it came first.
    const auto takePreview = [&] {
        if (m_bPreviewShown || !showPreview)
            return;
        if (std::shared_ptr<const LoadedModel> preview = ModelPrefetch::TakePreview()) {
            // A picture of the model is on show: the dialog is not needed any more. The window
            // that had the keyboard before it takes it back (none would have it otherwise), so
            // that Esc reaches the load.
            if (m_pDialog) {
                m_pDialog.reset();
                if (focus)
                    focus->SetFocus();
            }
            m_pPreviewInput = std::make_unique<PreviewInput>();
            showPreview(std::move(preview));
            ModelPrefetch::PreviewShown();
            m_bPreviewShown = true;
        }
    };
    while (!ModelPrefetch::WaitFor(kPoll)) {
        takePreview();
        if (m_bPreviewShown) {
            if (m_bCloseAsked || !WaitWithPreview()) {
                ModelPrefetch::Cancel();
                return {};
            }
            continue;
        }
        // No events are taken before the dialog shows: a short load leaves the person's
        // clicks and keys as they came.
        if (!m_pDialog && std::chrono::steady_clock::now() < showAt)
            continue;
        const ModelPrefetch::Status status = ModelPrefetch::Progress();
        if (m_bCloseAsked || !Update(status.stage, status.done)) {
            ModelPrefetch::Cancel();
            return {};
        }
    }
    // A picture on show (or one that came just now) is looked at once more before the model
    // replaces it: an Esc that came meanwhile still cancels.
    takePreview();
    if (m_bPreviewShown && (m_bCloseAsked || !WaitWithPreview())) {
        ModelPrefetch::Cancel();
        return {};
    }
    if (m_pFrame != nullptr)
        m_pFrame->SetCloseDeferral(nullptr);
    return ModelPrefetch::Take(path);
}

bool CModelLoadProgress::WaitWithPreview()
{
    // A file named on the command line is read before the main loop runs.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> temporary;
    if (loop == nullptr && wxTheApp != nullptr) {
        temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = temporary.get();
    }
    if (loop != nullptr)
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    return !m_pPreviewInput->escape;
}

bool CModelLoadProgress::Update(int stage, double done)
{
    if (!m_pDialog) {
        m_pDialog =
            std::make_unique<wxGenericProgressDialog>(AppStrings::AppTitle(), StageText(0), kRange,
                                                      m_pParent, wxPD_APP_MODAL | wxPD_CAN_ABORT);
        // The toolkit's own label is English without a catalogue; the viewer speaks Japanese.
        if (wxWindow* cancel = m_pDialog->FindWindow(wxID_CANCEL))
            cancel->SetLabel(Tr("キャンセル"));
    }
    const bool going = m_pDialog->Update(Position(stage, done), StageText(stage));
    Prompts().WatchProgress(*m_pDialog, stage);
    return going && !m_pDialog->WasCancelled();
}
