/*
 * Builds and fills the "モデル情報" category, one read-only string row for each kRows entry, keeping
 * the rows' pointers in m_rows. Build must run first: before it m_rows is empty and Show changes
 * nothing. Show works out every row's text with RowTexts and writes only the rows whose text
 * differs, and Labels and Texts read the rows back in order. FigureNumber formats each measured
 * number.
 */
#include "app/pane/ModelInfoGroup.h"

#include "app/AppText.h"
#include "settings/UiText.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

namespace
{

// Both texts go through Tr when the rows are built.
struct RowText {
    std::string_view label;
    std::string_view description;
};

// The rows in order; RowTexts gives their values in the same order.
constexpr RowText kRows[] = {
    {UiText("ファイル名"), UiText("表示中のモデルのファイルの名前です。")},
    {UiText("形式"), UiText("ファイルの形式です: バイナリまたは ASCII の STL。")},
    {UiText("サイズ (X, Y, Z)"), UiText("モデルを囲む箱の各方向の大きさです。")},
    {UiText("最小の角 (X, Y, Z)"), UiText("モデルを囲む箱の、座標が最も小さい角です。")},
    {UiText("最大の角 (X, Y, Z)"), UiText("モデルを囲む箱の、座標が最も大きい角です。")},
    {UiText("面数"), UiText("描画する面 (三角形) の数です。")},
    {UiText("頂点数"), UiText("重なる頂点をまとめた後の頂点の数です。")},
    {UiText("シェル数"), UiText("縁でつながった面のまとまりの数です。")},
    {UiText("表面積"), UiText("すべての面の面積の合計です。")},
    {UiText("体積"), UiText("閉じたモデルの体積です。")},
    {UiText("閉じている"), UiText("どの縁も、逆向きの二つの面だけに属するかどうかです。")},
    {UiText("開いた縁"), UiText("一つの面だけに属する縁の数です。")},
    {UiText("非多様体の縁"), UiText("三つ以上の面に属する縁の数です。")},
    {UiText("向きが不整合な縁"), UiText("二つの面が同じ向きにたどる縁の数です。")},
    {UiText("縮退した面"), UiText("頂点をまとめた後で面積のない面の数です。")},
    {UiText("法線が逆の面"), UiText("ファイルの法線が頂点の並びと逆を向く面の数です。")},
};
constexpr int kSignificantDigits = 6;
// The same texts as the problem rows' labels in kRows, so that Problems names them as the rows do.
constexpr std::string_view kOpenEdges = UiText("開いた縁");
constexpr std::string_view kNonManifoldEdges = UiText("非多様体の縁");
constexpr std::string_view kInconsistentEdges = UiText("向きが不整合な縁");

// The cast makes %lld match the argument on every platform.
wxString Count(std::int64_t value)
{
    return wxString::Format("%lld", static_cast<long long>(value));
}

wxString Point(const zuPoint3& p)
{
    return FigureNumber(p.x) + ", " + FigureNumber(p.y) + ", " + FigureNumber(p.z);
}

// What keeps the model from being closed, each with its count when withCounts.
wxString Problems(const zuMeshFigures& f, bool withCounts)
{
    // Without edges there is no open edge to name, so this text is given instead of a list.
    if (f.edges == 0)
        return Tr("面積のある面がない");
    wxString list;
    for (const auto& [name, count] :
         {std::pair{kOpenEdges, f.openEdges}, std::pair{kNonManifoldEdges, f.nonManifoldEdges},
          std::pair{kInconsistentEdges, f.inconsistentEdges}}) {
        // Problems with a count of 0 are left out. Example: 3 open edges and 2 inconsistent ones
        // with counts give the open-edge name and 3, the separator, then the inconsistent-edge
        // name and 2.
        if (count == 0)
            continue;
        if (!list.empty())
            list += Tr("、");
        list += Tr(name);
        if (withCounts)
            list += " " + Count(count);
    }
    return list;
}

} // namespace

wxString FigureNumber(double value)
{
    if (!std::isfinite(value))
        return "-";
    const double magnitude = std::abs(value);
    // Digits after the point are six minus one minus the power of ten, held within 0 to 15.
    // Examples: 12.5 gives 4 digits and "12.5000"; 0.000125 gives 9 and "0.000125000"; 2400 gives
    // 2 and "2400.00".
    const int decimals = magnitude > 0
                             ? std::clamp(kSignificantDigits - 1 -
                                              static_cast<int>(std::floor(std::log10(magnitude))),
                                          0, 15)
                             : 0;
    // Room for any finite double in fixed notation, which can run to over 300 digits.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string number(text, result.ptr);
    if (number.find('.') != std::string::npos) {
        // Trailing zeros are cut only after a point, so "2400" keeps its own zeros.
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
    }
    // A tiny negative value rounds to "-0.000…0", which the cutting above leaves as "-0".
    if (number == "-0")
        number = "0";
    return wxString::FromAscii(number.c_str());
}

std::vector<wxString> ModelInfoGroup::RowTexts(const ModelInfo& info)
{
    // Without a model every row is given an empty text.
    std::vector<wxString> texts(std::size(kRows));
    if (!info.hasModel)
        return texts;
    const zuMeshFigures& f = info.figures;
    // The first seven rows, known as soon as the model is read.
    texts = {info.fileName,    info.ascii ? wxString("ASCII") : Tr("バイナリ"),
             Point(f.Size()),  Point(f.min),
             Point(f.max),     Count(f.facets),
             Count(f.vertices)};
    // Fills every row after those seven with the same text and returns the result.
    const auto rest = [&texts](const wxString& text) {
        texts.resize(std::size(kRows), text);
        return texts;
    };
    switch (info.state) {
    case ModelInfo::Figures::computing:
        return rest(Tr("計算中..."));
    case ModelInfo::Figures::unavailable:
        return rest(Tr("計算できません (メモリ不足)"));
    case ModelInfo::Figures::ready:
        break;
    }
    // The last nine rows. For a model that is not closed, the volume row names the problems
    // without counts, and the closed row names them with counts.
    texts.insert(
        texts.end(),
        {Count(f.shells), FigureNumber(f.area),
         f.closed ? FigureNumber(f.volume) : Tr("未定義") + " (" + Problems(f, false) + ")",
         f.closed ? Tr("はい") : Tr("いいえ") + ": " + Problems(f, true), Count(f.openEdges),
         Count(f.nonManifoldEdges), Count(f.inconsistentEdges), Count(f.degenerateFacets),
         Count(f.flippedFacets)});
    return texts;
}

void ModelInfoGroup::Build(wxPropertyGridManager& grid)
{
    wxPGProperty* group = grid.Append(new wxPropertyCategory(Tr("モデル情報")));
    m_rows.clear();
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        // Named by position: the labels are not unique across languages.
        auto* row = new wxStringProperty(Tr(kRows[i].label), wxString::Format("ModelInfo%zu", i));
        row->SetHelpString(Tr(kRows[i].description));
        grid.AppendIn(group, row);
        // The texts can be selected and copied, not changed.
        grid.SetPropertyReadOnly(row, true, wxPG_DONT_RECURSE);
        m_rows.push_back(row);
    }
}

bool ModelInfoGroup::Show(wxPropertyGridManager& grid, const ModelInfo& info)
{
    const std::vector<wxString> texts = RowTexts(info);
    bool changed = false;
    // Bounded by both sizes, so a Show before Build changes nothing and returns false.
    for (std::size_t i = 0; i < m_rows.size() && i < texts.size(); ++i) {
        // Skipping equal texts keeps the return value true only for a real change.
        if (m_rows[i]->GetValueAsString() == texts[i])
            continue;
        grid.SetPropertyValue(m_rows[i], texts[i]);
        changed = true;
    }
    return changed;
}

std::vector<wxString> ModelInfoGroup::Labels() const
{
    std::vector<wxString> labels;
    for (const wxPGProperty* row : m_rows)
        labels.push_back(row->GetLabel());
    return labels;
}

std::vector<wxString> ModelInfoGroup::Texts() const
{
    std::vector<wxString> texts;
    for (const wxPGProperty* row : m_rows)
        texts.push_back(row->GetValueAsString());
    return texts;
}
