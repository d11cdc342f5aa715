// The parameter pane in the running viewer: what its grid shows for a prepared store, what
// each committed change writes and enables, when the picture follows, and its toolbar.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "app/pane/CMFCPropertyGridCtrl2.h"
#include "app/pane/CPropertiesToolBar.h"
#include "app/pane/CPropertiesWnd.h"
#include "app/pane/CPropertyGridColorProperty.h"
#include "platform/ProfileStore.h"
#include "settings/PropertyLayout.h"

#include <wx/aui/framemanager.h>
#include <wx/ctrlsub.h>
#include <wx/gdicmn.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>

#include <filesystem>
#include <map>

using namespace apptest;

namespace
{

// Turns a UTF-8 literal into a wxString, so the Japanese labels compare correctly.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// One integer entry, written with WriteProfileInt before the viewer starts.
struct Stored {
    const char* section;
    const char* entry;
    int value;
};

// What one property shows: its text (of a list or a switch), its colour (of a colour
// property), whether it takes changes.
struct Shown {
    // Empty for colour properties.
    std::string text;
    // 0 for any property that is not a colour.
    COLORREF color;
    bool enabled;
};

// Wraps the colour in the variant type that the colour properties take through
// ChangePropertyValue.
wxVariant ColourValue(int red, int green, int blue)
{
    wxVariant value;
    value << wxColour(red, green, blue);
    return value;
}

} // namespace

// Runs the viewer on a prepared store and works its parameter pane through the property grid.
class Pane : public ViewerTest
{
  protected:
    // Must run before StartPane, because the grid is built from what the store holds at start.
    void Prepare(std::initializer_list<Stored> values)
    {
        for (const Stored& value : values)
            ASSERT_TRUE(ProfileStore().WriteProfileInt(value.section, value.entry, value.value));
    }
    // A null dynamic_cast means that the frame's parameter pane is not a CPropertiesWnd.
    void StartPane(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(Start(args));
        pane = dynamic_cast<CPropertiesWnd*>(frame->GetParameterPane());
        ASSERT_NE(pane, nullptr);
        grid = pane->GetPropertyGrid();
    }
    // Finds the grid property of a parameter; Show dereferences it without a null check.
    wxPGProperty* Property(ParameterId data) { return grid->FindPropertyByParameter(data); }
    // Takes both the text and the colour of every property; each case compares only the one that
    // suits the value type.
    Shown Show(ParameterId data)
    {
        const wxPGProperty& property = *Property(data);
        return {CMFCPropertyGridCtrl2::FormatProperty(property),
                CMFCPropertyGridCtrl2::GetColor(property), property.IsEnabled()};
    }
    std::string Text(ParameterId data) { return Show(data).text; }
    // Commits a value as the user's pick would: checked, applied and announced.
    void Change(ParameterId data, const wxVariant& value)
    {
        // ChangePropertyValue gives false when the grid refuses the value; the parameter's key is
        // then named.
        ASSERT_TRUE(grid->GetGrid()->ChangePropertyValue(Property(data), value))
            << GetRenderParameter(data).key;
    }
    // The text must be the option's label exactly, padding spaces included, as in " 240°".
    void Pick(ParameterId data, const char* text) { Change(data, wxVariant(U(text))); }
    // Store values come back as strings, so colours are compared with std::to_string of their
    // COLORREF.
    std::string Color(const char* entry) { return StoreValue("COLOR", entry); }

    // Both are set by StartPane.
    CPropertiesWnd* pane = nullptr;
    CMFCPropertyGridCtrl2* grid = nullptr;
};

TEST_F(Pane, TheGroupsAndLabelsStandInOrderWithTheirDescriptions)
{
    StartPane();
    std::vector<wxString> labels;
    // wxPG_ITERATE_ALL also yields the group captions, so they appear among the labels in grid
    // order.
    for (auto it = grid->GetGrid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        labels.push_back((*it)->GetLabel());
    const std::vector<wxString> expected = {U("ビュー情報"),     U("縦 軸"),
                                            U("軸回転角度"),     U("表示スケール"),
                                            U("モデル材質"),     U("表面仕上げ"),
                                            U("モデルの色"),     U("透明度"),
                                            U("背景色"),         U("色"),
                                            U("グラデーション"), U("グラデーション色"),
                                            U("オプション"),     "Floor Shadow & Reflection"};
    // The four groups of parameters, then the model's (app_model_info_test.cpp).
    ASSERT_GT(labels.size(), expected.size());
    // Only the first fourteen labels are compared; the next one must be the model group's caption.
    EXPECT_EQ(std::vector<wxString>(labels.begin(), labels.begin() + expected.size()), expected);
    EXPECT_EQ(labels[expected.size()], U("モデル情報"));
    EXPECT_EQ(Property(ParameterId::axis)->GetHelpString(),
              U("縦方向に固定する軸を選択します。\n次のうちのどれかです : X軸、Y軸、Z軸"));
    EXPECT_EQ(Property(ParameterId::floor)->GetHelpString(),
              U("床鏡面反射を設定することが可能です。"));
    // The pane's members point at the grid's properties.
    EXPECT_EQ(pane->m_pAxisProp, Property(ParameterId::axis));
    EXPECT_EQ(pane->m_pBack2Prop, Property(ParameterId::backColor2));
    EXPECT_EQ(pane->m_pFloorProp, Property(ParameterId::floor));
    // The option lists offer exactly the offered values, and only a pick changes them.
    const wxPGChoices& scales = Property(ParameterId::scale)->GetChoices();
    // Eleven scale options, from " 0.8" at index 0 to " 3.0" at index 10.
    ASSERT_EQ(scales.GetCount(), 11u);
    EXPECT_EQ(scales.GetLabel(0), " 0.8");
    EXPECT_EQ(scales.GetLabel(10), " 3.0");
    EXPECT_EQ(Property(ParameterId::material)->GetChoices().GetCount(), 7u);
    EXPECT_EQ(Property(ParameterId::transparency)->GetChoices().GetLabel(9), U(" 90％"));
}

TEST_F(Pane, TheGridShowsTheStoredValuesAndTheirEdgeCases)
{
    struct Case {
        const char* name;
        std::initializer_list<Stored> store;
        std::map<ParameterId, Shown> shown; // only what the case is about
    };
    // The store holds COLORREF words, with red in the low byte: 0x0000FF shows as (255, 0, 0), and
    // the top byte of 0x7F00FF00 is dropped, leaving green. A value that no option matches (axis
    // 5, material 5) shows as empty text. Angle 245 shows " 240°", 400 shows " 0°", -30 is shown
    // as it is, and scale 175 shows " 0.8". Glass and material 5 show their own grey and
    // transparency, disabled, whatever the store holds.
    const Case cases[] = {
        {"empty store",
         {},
         {{ParameterId::axis, {" Z軸 ", 0, true}},
          {ParameterId::angle, {" 240°", 0, true}},
          {ParameterId::scale, {" 1.0", 0, true}},
          {ParameterId::material, {"つや消し", 0, true}},
          {ParameterId::modelColor, {"", MakeColorRef(200, 200, 200), true}},
          {ParameterId::transparency, {" 0％", 0, true}},
          {ParameterId::backColor, {"", MakeColorRef(204, 204, 255), true}},
          {ParameterId::gradient, {"True", 0, true}},
          {ParameterId::backColor2, {"", MakeColorRef(255, 255, 255), true}},
          {ParameterId::floor, {"True", 0, true}}}},
        {"axis 5", {{"ETC", "AXIS", 5}}, {{ParameterId::axis, {"", 0, true}}}},
        {"angle 245", {{"ETC", "ANGLE", 245}}, {{ParameterId::angle, {" 240°", 0, true}}}},
        {"angle 400", {{"ETC", "ANGLE", 400}}, {{ParameterId::angle, {" 0°", 0, true}}}},
        {"angle -30", {{"ETC", "ANGLE", -30}}, {{ParameterId::angle, {" -30°", 0, true}}}},
        {"scale 175", {{"ETC", "SCALE", 175}}, {{ParameterId::scale, {" 0.8", 0, true}}}},
        {"material 5",
         {{"COLOR", "MATERIAL", 5}},
         {{ParameterId::material, {"", 0, true}},
          {ParameterId::modelColor, {"", MakeColorRef(252, 252, 252), false}},
          {ParameterId::transparency, {" 90％", 0, false}}}},
        {"glass over red and 30 %",
         {{"COLOR", "MATERIAL", 4}, {"COLOR", "COLOR", 0x0000FF}, {"COLOR", "TRANSP", 30}},
         {{ParameterId::material, {"ガラス", 0, true}},
          {ParameterId::modelColor, {"", MakeColorRef(252, 252, 252), false}},
          {ParameterId::transparency, {" 70％", 0, false}}}},
        {"plastic, red, 20 %",
         {{"COLOR", "MATERIAL", 0}, {"COLOR", "COLOR", 0x0000FF}, {"COLOR", "TRANSP", 20}},
         {{ParameterId::material, {"プラスティック面", 0, true}},
          {ParameterId::modelColor, {"", MakeColorRef(255, 0, 0), true}},
          {ParameterId::transparency, {" 20％", 0, true}}}},
        {"flat background, colour word with a top byte",
         {{"COLOR", "GRAD", 0}, {"COLOR", "BACK", static_cast<int>(0x7F00FF00u)}},
         {{ParameterId::gradient, {"False", 0, true}},
          {ParameterId::backColor, {"", MakeColorRef(0, 255, 0), true}},
          {ParameterId::backColor2, {"", MakeColorRef(255, 255, 255), false}}}},
        {"no floor", {{"COLOR", "FLOOR", 0}}, {{ParameterId::floor, {"False", 0, true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from only its own entries.
        std::filesystem::remove(dir.File("store.conf"));
        Prepare(c.store);
        StartPane();
        for (const auto& [data, expected] : c.shown) {
            const Shown shown = Show(data);
            // Colour properties are compared by colour and the others by text; enabled is compared
            // for every property.
            if (Property(data)->GetValueType() == "wxColour") {
                EXPECT_EQ(shown.color, expected.color) << GetRenderParameter(data).key;
            } else {
                EXPECT_EQ(shown.text, expected.text) << GetRenderParameter(data).key;
            }
            EXPECT_EQ(shown.enabled, expected.enabled) << GetRenderParameter(data).key;
        }
        // Building the grid writes nothing: a value outside the lists stays for the renderer.
        for (const Stored& stored : c.store)
            EXPECT_EQ(StoreValue(stored.section, stored.entry), std::to_string(stored.value));
        // Stopped, so the next case's StartPane builds a new viewer from the new store.
        Stop();
    }
}

TEST_F(Pane, EachChangeWritesItsValueAtOnce)
{
    struct Case {
        ParameterId data;
        wxVariant value;
        const char* section;
        const char* entry;
        int stored;
    };
    // Scales are stored in hundredths (" 1.1" as 110), and colours as COLORREF: (0, 128, 0) as
    // 0x008000, (255, 255, 0) as 0x00FFFF.
    const Case cases[] = {
        {ParameterId::axis, U(" Y軸 "), "ETC", "AXIS", 1},
        {ParameterId::axis, U(" X軸 "), "ETC", "AXIS", 0},
        {ParameterId::angle, U(" 30°"), "ETC", "ANGLE", 30},
        {ParameterId::angle, U(" 330°"), "ETC", "ANGLE", 330},
        {ParameterId::angle, U(" 0°"), "ETC", "ANGLE", 0},
        {ParameterId::scale, " 1.1", "ETC", "SCALE", 110},
        {ParameterId::scale, " 0.8", "ETC", "SCALE", 80},
        {ParameterId::scale, " 3.0", "ETC", "SCALE", 300},
        {ParameterId::material, U("金メッキ"), "COLOR", "MATERIAL", 101},
        {ParameterId::material, U("銀メッキ"), "COLOR", "MATERIAL", 102},
        {ParameterId::material, U("金属面"), "COLOR", "MATERIAL", 3},
        {ParameterId::modelColor, ColourValue(255, 0, 0), "COLOR", "COLOR", 0x0000FF},
        {ParameterId::transparency, U(" 90％"), "COLOR", "TRANSP", 90},
        {ParameterId::transparency, U(" 0％"), "COLOR", "TRANSP", 0},
        {ParameterId::backColor, ColourValue(0, 128, 0), "COLOR", "BACK", 0x008000},
        {ParameterId::gradient, false, "COLOR", "GRAD", 0},
        {ParameterId::gradient, true, "COLOR", "GRAD", 1},
        {ParameterId::backColor2, ColourValue(255, 255, 0), "COLOR", "BACK2", 0x00FFFF},
        {ParameterId::floor, false, "COLOR", "FLOOR", 0},
        {ParameterId::floor, true, "COLOR", "FLOOR", 1},
    };
    // Stored "AXIS" 5 shows no axis; any pick writes the one picked. No file is open: the
    // document's reload does nothing.
    Prepare({{"ETC", "AXIS", 5}});
    StartPane();
    // All cases run on one viewer, in order; each store read follows its change without pumping,
    // so the write happens within the change.
    for (const Case& c : cases) {
        Change(c.data, c.value);
        EXPECT_EQ(StoreValue(c.section, c.entry), std::to_string(c.stored))
            << c.entry << " " << c.value.GetString().utf8_string();
    }
    // No document was opened by any change.
    EXPECT_EQ(doc->m_strFilePath, "");
}

TEST_F(Pane, TheOptionOnShowPickedAgainWritesWhatItShows)
{
    // 1.75 is offered nowhere: the list shows " 0.8", and the renderer keeps 1.75 until the
    // shown option is taken.
    Prepare({{"ETC", "SCALE", 175}});
    StartPane();
    // The editor control exists only once the pane is on screen and the property is selected.
    ASSERT_TRUE(PumpUntil([this] { return pane->IsShownOnScreen(); }));
    ASSERT_TRUE(grid->GetGrid()->SelectProperty(Property(ParameterId::scale), true));
    auto* list = dynamic_cast<wxItemContainer*>(grid->GetGrid()->GetEditorControl());
    ASSERT_NE(list, nullptr);
    // Selecting the property writes nothing: 175 stays.
    EXPECT_EQ(StoreValue("ETC", "SCALE"), "175");
    // SetSelection sends no event, so the combo box event that a user's pick sends is built and
    // processed by hand.
    list->SetSelection(0);
    wxCommandEvent picked(wxEVT_COMBOBOX, grid->GetGrid()->GetEditorControl()->GetId());
    picked.SetEventObject(grid->GetGrid()->GetEditorControl());
    grid->GetGrid()->GetEditorControl()->ProcessWindowEvent(picked);
    // The shown option's value, 80, replaces 175.
    EXPECT_EQ(StoreValue("ETC", "SCALE"), "80");
    EXPECT_EQ(Text(ParameterId::scale), " 0.8");
}

TEST_F(Pane, AChangedValueIsShownBoldUntilItIsBackToItsFirstValue)
{
    StartPane();
    // The flag is cleared again when the value returns to the one that the grid was built with,
    // true.
    EXPECT_FALSE(Property(ParameterId::floor)->HasFlag(wxPG_PROP_MODIFIED));
    Change(ParameterId::floor, false);
    EXPECT_TRUE(Property(ParameterId::floor)->HasFlag(wxPG_PROP_MODIFIED));
    Change(ParameterId::floor, true);
    EXPECT_FALSE(Property(ParameterId::floor)->HasFlag(wxPG_PROP_MODIFIED));
}

TEST_F(Pane, GlassDisablesColourAndTransparencyAndAnOwnColourWritesThemBack)
{
    // Built on glass: the preset is shown, disabled; matte writes back what is shown.
    Prepare({{"COLOR", "MATERIAL", 4}});
    StartPane();
    // Matte (2) writes the shown glass grey, 0xFCFCFC, and 70 into the store.
    Pick(ParameterId::material, "つや消し");
    EXPECT_EQ(Color("MATERIAL"), "2");
    EXPECT_EQ(Color("COLOR"), std::to_string(0xFCFCFC));
    EXPECT_EQ(Color("TRANSP"), "70");
    EXPECT_TRUE(Property(ParameterId::modelColor)->IsEnabled());
    EXPECT_TRUE(Property(ParameterId::transparency)->IsEnabled());
    // The second half starts a new viewer from a new store.
    Stop();

    // Built on red plastic at 20 %: glass keeps them on show but disabled; plastic again
    // writes them back.
    std::filesystem::remove(dir.File("store.conf"));
    Prepare({{"COLOR", "MATERIAL", 0}, {"COLOR", "COLOR", 0x0000FF}, {"COLOR", "TRANSP", 20}});
    StartPane();
    Pick(ParameterId::material, "ガラス");
    EXPECT_EQ(Color("MATERIAL"), "4");
    // Glass leaves the red on show, only disabled.
    const Shown colour = Show(ParameterId::modelColor);
    EXPECT_EQ(colour.color, MakeColorRef(255, 0, 0));
    EXPECT_FALSE(colour.enabled);
    EXPECT_EQ(Text(ParameterId::transparency), " 20％");
    EXPECT_FALSE(Property(ParameterId::transparency)->IsEnabled());
    // The store keeps the red and 20 glass does not use, until plastic writes them again.
    ProfileStore().WriteProfileInt("COLOR", "COLOR", 0);
    ProfileStore().WriteProfileInt("COLOR", "TRANSP", 0);
    Pick(ParameterId::material, "プラスティック面");
    EXPECT_EQ(Color("MATERIAL"), "0");
    EXPECT_EQ(Color("COLOR"), std::to_string(0x0000FF));
    EXPECT_EQ(Color("TRANSP"), "20");
    EXPECT_TRUE(Property(ParameterId::modelColor)->IsEnabled());
    EXPECT_TRUE(Property(ParameterId::transparency)->IsEnabled());
}

TEST_F(Pane, TheGradientSwitchEnablesItsColour)
{
    StartPane();
    Change(ParameterId::gradient, false);
    EXPECT_EQ(Color("GRAD"), "0");
    EXPECT_FALSE(Property(ParameterId::backColor2)->IsEnabled());
    Change(ParameterId::gradient, true);
    EXPECT_EQ(Color("GRAD"), "1");
    EXPECT_TRUE(Property(ParameterId::backColor2)->IsEnabled());
}

// The last colour option opens the colour dialog: with no answer queued, IntToValue gives false
// and no value; with an answer, that colour.
TEST_F(Pane, TheOtherColoursEntryAsksTheColourDialog)
{
    StartPane();
    auto* colour = dynamic_cast<CPropertyGridColorProperty*>(Property(ParameterId::backColor));
    ASSERT_NE(colour, nullptr);
    const wxPGChoices& choices = colour->GetChoices();
    ASSERT_GT(choices.GetCount(), 1u);
    const unsigned other = choices.GetCount() - 1;
    EXPECT_EQ(choices.GetLabel(other), U("その他..."));
    // Cancelled: no value. Answered: that colour, from the colour on show.
    wxVariant value;
    EXPECT_FALSE(colour->IntToValue(value, static_cast<int>(other)));
    prompts.colourAnswers.push_back(wxColour(10, 20, 30));
    ASSERT_TRUE(colour->IntToValue(value, static_cast<int>(other)));
    wxColour chosen;
    chosen << value;
    EXPECT_EQ(chosen, wxColour(10, 20, 30));
    ASSERT_EQ(prompts.colourStarts.size(), 2u);
    // Two dialogs were opened; the first started at the default background (204, 204, 255).
    EXPECT_EQ(prompts.colourStarts[0], wxColour(204, 204, 255));
}

// Starts with a model on a flat white background, so that the view's corner shows the background
// colour.
class PaneWithModel : public Pane
{
  protected:
    void SetUp() override
    {
        // The base fixture's own setup must run before the store is prepared.
        Pane::SetUp();
        // A flat white background, so that its colour is the top-left pixel of the view.
        Prepare({{"COLOR", "GRAD", 0}, {"COLOR", "BACK", 0xFFFFFF}});
        StartPane({CopyExample(dir, "bracket_binary.stl", "bracket.stl")});
        ASSERT_TRUE(WaitForFirstFrame());
    }
    // The view's corner once the picture has settled on expected, or what it shows at the
    // deadline.
    Rgb CornerAfter(const Rgb& expected)
    {
        // Reads the pixel at (2, 2) and returns the last one read, matched or not, after at most 3
        // seconds.
        Rgb corner{};
        PumpUntil(
            [&] {
                int width = 0;
                int height = 0;
                const auto pixels = WindowPixels(*view->GetCanvas(), &width, &height);
                // No pixels yet counts as not settled.
                if (pixels.empty())
                    return false;
                corner = PixelAt(pixels, width, 2, 2);
                return Near(corner, expected, 6);
            },
            std::chrono::seconds(3));
        return corner;
    }
};

// Redraw on change is on by default, so the corner follows the new background without a preview.
TEST_F(PaneWithModel, WithTheSwitchOnAChangeRedrawsAtOnce)
{
    ASSERT_TRUE(Near(CornerAfter({255, 255, 255}), {255, 255, 255}, 6));
    Change(ParameterId::backColor, ColourValue(200, 30, 30));
    EXPECT_TRUE(Near(CornerAfter({200, 30, 30}), {200, 30, 30}, 6));
}

TEST_F(PaneWithModel, WithTheSwitchOffOnlyPreviewShowsTheChange)
{
    // The command turns the document's redraw switch off.
    Command(ID_VIEW_REDRAW_ON_CHANGE);
    ASSERT_FALSE(doc->m_bAutoRedraw);
    Change(ParameterId::backColor, ColourValue(30, 30, 200));
    // The store is still written at once; only the picture waits.
    EXPECT_EQ(Color("BACK"), std::to_string(MakeColorRef(30, 30, 200)));
    // Waits the whole deadline: the picture must stay white.
    EXPECT_TRUE(Near(CornerAfter({30, 30, 200}), {255, 255, 255}, 6));
    // Preview redraws with the stored colour.
    Command(ID_VIEW_PREVIEW);
    EXPECT_TRUE(Near(CornerAfter({30, 30, 200}), {30, 30, 200}, 6));
}

TEST_F(Pane, TheToolbarCarriesFourButtonsWithTheirTipsAndPrompts)
{
    StartPane();
    CPropertiesToolBar* bar = pane->GetToolBar();
    // Four tools, checked by position: id, tip, status prompt and a 16 by 16 bitmap.
    ASSERT_EQ(bar->GetToolsCount(), 4u);
    struct Button {
        int id;
        const char* tip;
        const char* prompt;
    };
    const Button buttons[] = {
        {ID_PANE_OPEN_STL, "開く", "既存のファイルを開く"},
        {ID_EDIT_COPY, "コピー", "コピーしてクリップボードに保存"},
        {ID_VIEW_BMP_OUTPUT, "BMP出力", "レンダリング画像をBMPファイルに出力する。"},
        {ID_VIEW_PREVIEW, "プレビュー(再描画)", "再描画を行う。"},
    };
    for (size_t i = 0; i < 4; ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        EXPECT_EQ(tool->GetId(), buttons[i].id);
        EXPECT_EQ(tool->GetShortHelp(), U(buttons[i].tip));
        EXPECT_EQ(tool->GetLongHelp(), U(buttons[i].prompt));
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 16));
    }
}

TEST_F(Pane, TheButtonsFollowTheMenuCommandsRule)
{
    StartPane();
    CPropertiesToolBar* bar = pane->GetToolBar();
    const int commands[] = {ID_EDIT_COPY, ID_VIEW_BMP_OUTPUT, ID_VIEW_PREVIEW};
    // UpdateWindowUI runs the update handlers. Open is always enabled; the other three are enabled
    // only with a document, just as their menu commands are.
    bar->UpdateWindowUI();
    EXPECT_TRUE(bar->GetToolEnabled(ID_PANE_OPEN_STL));
    for (int id : commands) {
        EXPECT_FALSE(bar->GetToolEnabled(id)) << id;
        EXPECT_EQ(bar->GetToolEnabled(id), Enabled(id)) << id;
    }
    // Opened through the document manager directly, not through the toolbar.
    ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(ExamplePath("sphere_binary.stl"))));
    bar->UpdateWindowUI();
    EXPECT_TRUE(bar->GetToolEnabled(ID_PANE_OPEN_STL));
    for (int id : commands) {
        EXPECT_TRUE(bar->GetToolEnabled(id)) << id;
        EXPECT_EQ(bar->GetToolEnabled(id), Enabled(id)) << id;
    }
}

TEST_F(Pane, ThePreviewButtonReloadsTheDocument)
{
    StartPane({CopyExample(dir, "bracket_binary.stl", "bracket.stl")});
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    // A marker on the scene's single element; a rebuilt scene's element does not carry it.
    view->m_render.faceList.elements[0]->tag = 4711;
    wxCommandEvent click(wxEVT_TOOL, ID_VIEW_PREVIEW);
    click.SetEventObject(pane->GetToolBar());
    // The click goes to the toolbar's handler, as a real click would.
    pane->GetToolBar()->ProcessWindowEvent(click);
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    EXPECT_NE(view->m_render.faceList.elements[0]->tag, 4711) << "the scene was not rebuilt";
}

TEST_F(Pane, TheOpenButtonHasItsOwnDialogAndOpensTheChosenFile)
{
    StartPane();
    auto click = [this] {
        wxCommandEvent event(wxEVT_TOOL, ID_PANE_OPEN_STL);
        event.SetEventObject(pane->GetToolBar());
        pane->GetToolBar()->ProcessWindowEvent(event);
    };
    const wxString title = frame->GetTitle();
    // No answer queued, so the dialog is cancelled: no path, no new title, no history.
    click(); // cancelled
    ASSERT_EQ(prompts.openFilters.size(), 1u);
    EXPECT_EQ(prompts.openFilters[0], "STL Files (*.stl)|*.stl|All File (*.*)|*.*");
    // No model on show: the toolkit chooses where to start.
    EXPECT_EQ(prompts.openFolders[0], "");
    EXPECT_EQ(doc->m_strFilePath, "");
    EXPECT_EQ(frame->GetTitle(), title);
    EXPECT_EQ(manager->GetHistoryFilesCount(), 0u);

    const std::string gear = CopyExample(dir, "gear_ascii.stl", "gear.stl");
    // The queued answer is taken by the next dialog.
    prompts.openAnswers.push_back(wxString::FromUTF8(gear));
    click();
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(gear));
    EXPECT_EQ(frame->GetTitle(), "gear.stl - Triglance");
    EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(gear));
    EXPECT_EQ(view->m_render.faceList.count(), 1);
    // Then in the folder of the model on show.
    click();
    // Three dialogs so far; the third starts in the folder of gear.stl.
    ASSERT_EQ(prompts.openFolders.size(), 3u);
    EXPECT_EQ(prompts.openFolders[2],
              wxString::FromUTF8(std::filesystem::path(gear).parent_path().string()));
}

TEST_F(Pane, TheGridFontHasFourteenPixelCharactersAndFollowsTheSystem)
{
    StartPane();
    // 14 pixels to the em at the screen's resolution.
    const auto emPixels = [](const wxFont& font) {
        // Pixels to the em are points times the screen's dots per inch over 72: at 96 dpi, 10.5
        // points give 14.
        return font.GetFractionalPointSize() * wxGetDisplayPPI().y / 72.0;
    };
    EXPECT_NEAR(emPixels(pane->m_gridFont), 14.0, 0.05);
    EXPECT_NEAR(emPixels(grid->GetGrid()->GetFont()), 14.0, 0.05);
    // A 30-point font, then a system colour change: the pane rebuilds its font at 14 pixels with
    // the system's weight.
    pane->m_gridFont = wxFont(wxFontInfo(30));
    wxSysColourChangedEvent changed;
    pane->ProcessWindowEvent(changed);
    EXPECT_NEAR(emPixels(pane->m_gridFont), 14.0, 0.05);
    EXPECT_EQ(pane->m_gridFont.GetWeight(),
              wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetWeight());
    // Every row is tall enough for the Japanese labels.
    EXPECT_GE(grid->GetGrid()->GetRowHeight(),
              grid->GetGrid()->GetTextExtent(U("グラデーション")).y);
}

TEST_F(Pane, AtItsDefaultWidthNoLabelOrValueIsCut)
{
    StartPane();
    ASSERT_TRUE(PumpUntil([this] { return pane->IsShownOnScreen(); }));
    PumpPending();
    wxPropertyGrid* propGrid = grid->GetGrid();
    // Labels must end left of the splitter, and option texts must fit in the width right of it.
    const int splitter = propGrid->GetSplitterPosition();
    const int width = propGrid->GetClientSize().x;
    for (auto it = propGrid->GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it) {
        // In bold, as a modified value's label is shown.
        const wxFont bold = propGrid->GetFont().Bold();
        int labelWidth = 0;
        propGrid->GetTextExtent((*it)->GetLabel(), &labelWidth, nullptr, nullptr, nullptr, &bold);
        EXPECT_LT(labelWidth, splitter) << (*it)->GetLabel().utf8_string();
        const wxPGChoices& choices = (*it)->GetChoices();
        // IsOk is false for properties without a list, which are skipped.
        for (unsigned i = 0; choices.IsOk() && i < choices.GetCount(); ++i)
            EXPECT_LT(propGrid->GetTextExtent(choices.GetLabel(i)).x, width - splitter)
                << choices.GetLabel(i).utf8_string();
    }
}

TEST_F(Pane, TheDescriptionBoxFollowsTheWidthBackAndForth)
{
    StartPane();
    PumpPending();
    // Tall enough that half of it never caps the box.
    const wxSize wide(600, 4000);
    const wxSize narrow(120, 4000);
    // Each layout takes the pane's size and sets the description box's height from it.
    grid->LayoutDescription(wide);
    const int wideHeight = grid->GetDescBoxHeight();
    grid->LayoutDescription(narrow);
    const int narrowHeight = grid->GetDescBoxHeight();
    // The longest description takes more lines in a narrow box.
    EXPECT_GT(narrowHeight, wideHeight);
    // The heights must come back unchanged when the width goes back and forth, with no drift.
    grid->LayoutDescription(wide);
    EXPECT_EQ(grid->GetDescBoxHeight(), wideHeight);
    grid->LayoutDescription(narrow);
    EXPECT_EQ(grid->GetDescBoxHeight(), narrowHeight);
    // A short box holds the description box to half of it.
    grid->LayoutDescription(wxSize(120, 100));
    // At 100 pixels tall, the description box gets at most 50.
    EXPECT_LE(grid->GetDescBoxHeight(), 50);
}

TEST_F(Pane, FocusGivenToThePaneGoesToTheGrid)
{
    StartPane();
    ASSERT_TRUE(PumpUntil([this] { return pane->IsShownOnScreen(); }));
    // Focus given to the pane must arrive at the grid once the loop has run.
    pane->SetFocus();
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == grid->GetGrid(); }));
}

TEST_F(Pane, ItFloatsAndDocksAgainAndStillWrites)
{
    StartPane();
    wxAuiManager* docking = wxAuiManager::GetManager(pane);
    ASSERT_NE(docking, nullptr);
    docking->GetPane(pane).Float();
    docking->Update();
    PumpPending();
    // Floating puts the pane in a top-level window of its own, and a change must still write the
    // store.
    EXPECT_NE(wxGetTopLevelParent(pane), frame);
    Change(ParameterId::floor, false);
    EXPECT_EQ(Color("FLOOR"), "0");
    docking->GetPane(pane).Dock();
    docking->Update();
    PumpPending();
    // Docked again, the pane is back under the frame and can still be docked on the left.
    EXPECT_EQ(wxGetTopLevelParent(pane), frame);
    EXPECT_TRUE(docking->GetPane(pane).IsLeftDockable());
    Change(ParameterId::floor, true);
    EXPECT_EQ(Color("FLOOR"), "1");
}
