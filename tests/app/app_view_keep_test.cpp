// The turn, zoom and pan the person gave the view survive what does not concern them: a new
// material, colour, transparency, background, gradient or floor switch redraws the model held
// as the view shows it, and the preview keeps it too; only the vertical axis, the angle and
// the scale stand the model anew.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "app/ViewRotation.h"
#include "app/pane/CMFCPropertyGridCtrl2.h"
#include "app/pane/CPropertiesWnd.h"
#include "platform/ProfileStore.h"
#include "render/SceneSetup.h"
#include "render/ViewFraming.h"
#include "scene/COPGLFace.h"

#include <wx/propgrid/propgrid.h>

#include <algorithm>
#include <array>
#include <iterator>

using namespace apptest;

namespace
{

using Rows = std::array<double, 9>;

// Wraps a colour in a wxVariant, the form a colour property of the grid takes.
wxVariant Colour(int red, int green, int blue)
{
    wxVariant value;
    value << wxColour(red, green, blue);
    return value;
}

class KeptView : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(Start({CopyExample(dir, "bracket_binary.stl", "bracket.stl")}));
        ASSERT_TRUE(WaitForFirstFrame());
        // dynamic_cast makes a pane of another type fail the assertion.
        auto* pane = dynamic_cast<CPropertiesWnd*>(frame->GetParameterPane());
        ASSERT_NE(pane, nullptr);
        grid = pane->GetPropertyGrid();
    }
    // Commits a value in the pane as the person's pick would.
    void Set(ParameterId data, const wxVariant& value)
    {
        // ChangePropertyValue goes through the grid's change handling as an edit would; the
        // parameter's key names the failing case.
        ASSERT_TRUE(
            grid->GetGrid()->ChangePropertyValue(grid->FindPropertyByParameter(data), value))
            << GetRenderParameter(data).key;
    }
    // The person's turn, zoom and pan.
    void TurnZoomAndMove()
    {
        // Rotation, zoom and pan all leave their fitted values, so keeping or resetting each one
        // shows.
        ApplyDragToRotation(Info().rotation, 120, 45, 800);
        ZoomAbout(Info(), 1.6, {0.2, -0.3});
        PanBy(Info(), 25, -14, view->m_nClientHeight);
    }
    // Returns a reference, so the helpers above change the view's own state.
    COPGLViewInfo& Info() { return view->m_render.viewInfo; }
    Rows Rotation()
    {
        // Copied into std::array so that two snapshots compare with ==.
        Rows rows;
        std::copy(std::begin(Info().rotation), std::end(Info().rotation), rows.begin());
        return rows;
    }
    // The orientation the stored parameters give, without zoom or pan.
    void ExpectStandard()
    {
        RenderSettings settings;
        // The settings come from the store, where the pane's commits were written.
        ReadRenderSettingsFromRegistry(settings);
        double standard[9];
        StandardRotation(settings.verticalAxis, settings.axisAngle, standard);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(Info().rotation[i], standard[i], 1e-12) << i;
        // Compared exactly: standing the model anew must put back exactly 1 and 0, not values near
        // them.
        EXPECT_EQ(Info().zoomFactor, 1.0);
        EXPECT_EQ(Info().pan[0], 0.0);
        EXPECT_EQ(Info().pan[1], 0.0);
    }

    CMFCPropertyGridCtrl2* grid = nullptr;
};

} // namespace

TEST_F(KeptView, WhatOnlyColoursThePictureKeepsTheTurnZoomAndPanAndReadsNoFile)
{
    struct Case {
        ParameterId data;
        wxVariant value;
    };
    const Case cases[] = {
        {ParameterId::material, wxString::FromUTF8("金属面")},
        {ParameterId::modelColor, Colour(200, 40, 40)},
        {ParameterId::transparency, wxString::FromUTF8(" 50％")},
        {ParameterId::backColor, Colour(20, 90, 20)},
        {ParameterId::gradient, false},
        {ParameterId::backColor2, Colour(90, 20, 20)},
        {ParameterId::floor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetRenderParameter(c.data).key);
        // Each case starts from a fresh turn, so the checks show this case's change kept the view.
        TurnZoomAndMove();
        const Rows rotation = Rotation();
        const double zoom = Info().zoomFactor;
        const double pan[2] = {Info().pan[0], Info().pan[1]};
        const LoadedModel* held = doc->GetModel().get();
        // The marker survives only if the face list is not rebuilt.
        view->m_render.faceList.elements[0]->tag = 4711;
        Set(c.data, c.value);
        EXPECT_NE(view->m_render.faceList.elements[0]->tag, 4711) << "the scene was rebuilt";
        // An unchanged model pointer shows that the file was not read again.
        EXPECT_EQ(doc->GetModel().get(), held) << "the file was read again";
        EXPECT_EQ(Rotation(), rotation);
        EXPECT_EQ(Info().zoomFactor, zoom);
        EXPECT_EQ(Info().pan[0], pan[0]);
        EXPECT_EQ(Info().pan[1], pan[1]);
    }
    // The new material is drawn.
    const auto* face = dynamic_cast<const COPGLFace*>(view->m_render.faceList.elements[0].get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->materialCode, MATERIAL_METAL);
}

TEST_F(KeptView, TheFloorADoubleClickChoseStaysUntilTheFloorSwitchChanges)
{
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(view->GetCanvas());
    // The double-click goes straight to the canvas's handler, which sets floor axis 2.
    view->GetCanvas()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(view->m_render.floorAxis, 2);
    const Rows preset = Rotation();
    // A material change keeps both the chosen floor axis and the orientation.
    Set(ParameterId::material, wxString::FromUTF8("つや消し"));
    EXPECT_EQ(view->m_render.floorAxis, 2);
    EXPECT_EQ(Rotation(), preset);
    // Turning the floor off clears floorAxis and floorOn, yet the orientation still stays.
    Set(ParameterId::floor, false);
    EXPECT_EQ(view->m_render.floorAxis, 0);
    EXPECT_EQ(view->m_render.floorOn, 0);
    EXPECT_EQ(Rotation(), preset);
}

TEST_F(KeptView, TheAxisTheAngleOrTheScaleStandTheModelAnew)
{
    struct Case {
        ParameterId data;
        const char* text;
    };
    for (const Case& c : {Case{ParameterId::angle, " 0°"}, Case{ParameterId::axis, " Y軸 "},
                          Case{ParameterId::scale, " 1.5"}}) {
        SCOPED_TRACE(c.text);
        // Each case turns first, so ExpectStandard shows this case reset the view.
        TurnZoomAndMove();
        const LoadedModel* held = doc->GetModel().get();
        Set(c.data, wxString::FromUTF8(c.text));
        // Read again, as a preview would.
        EXPECT_NE(doc->GetModel().get(), held);
        ExpectStandard();
    }
    // The store holds the last values set: "1" for the Y-axis choice and "0" for the angle.
    EXPECT_EQ(StoreValue("ETC", "AXIS"), "1");
    EXPECT_EQ(StoreValue("ETC", "ANGLE"), "0");
    EXPECT_EQ(view->m_dDisplayScale, 1.5);
}

TEST_F(KeptView, ThePreviewKeepsTheViewUnlessTheParametersOrientTheModelAnew)
{
    // The command turns automatic redraw off, as the assertion checks.
    Command(ID_VIEW_REDRAW_ON_CHANGE);
    ASSERT_FALSE(doc->m_bAutoRedraw);
    TurnZoomAndMove();
    const Rows rotation = Rotation();
    const double zoom = Info().zoomFactor;
    const LoadedModel* held = doc->GetModel().get();
    Command(ID_VIEW_PREVIEW);
    // A new model pointer: the preview read the file, yet rotation and zoom stay.
    EXPECT_NE(doc->GetModel().get(), held) << "the preview reads the file again";
    EXPECT_EQ(Rotation(), rotation);
    EXPECT_EQ(Info().zoomFactor, zoom);

    // A material waits for the preview, which keeps the view; an angle stands it anew.
    Set(ParameterId::material, wxString::FromUTF8("塗装面"));
    Command(ID_VIEW_PREVIEW);
    EXPECT_EQ(Rotation(), rotation);
    Set(ParameterId::angle, wxString::FromUTF8(" 90°"));
    // With automatic redraw off, the angle change is only stored until the preview.
    EXPECT_EQ(Rotation(), rotation) << "nothing is drawn before the preview";
    Command(ID_VIEW_PREVIEW);
    // The preview after an angle change stands the model anew.
    ExpectStandard();
}
