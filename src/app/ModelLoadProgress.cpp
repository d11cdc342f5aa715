#include "app/ModelLoadProgress.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/CMainFrame.h"
#include "app/UiPrompts.h"

#include <wx/progdlg.h>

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

ModelPrefetch::Model CModelLoadProgress::Read(const std::string& path)
{
    if (!ModelPrefetch::Pending(path))
        ModelPrefetch::Start(path);
    if (m_pFrame != nullptr)
        m_pFrame->SetCloseDeferral([this] { m_bCloseAsked = true; });
    const auto showAt = std::chrono::steady_clock::now() + kShowAfter;
    while (!ModelPrefetch::WaitFor(kPoll)) {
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
    if (m_pFrame != nullptr)
        m_pFrame->SetCloseDeferral(nullptr);
    return ModelPrefetch::Take(path);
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
