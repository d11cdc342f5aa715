// Scene setup from a read model: the face sharing the model's mesh, colour word, orientation,
// floor and background.
#include <gtest/gtest.h>

#include "render/SceneSetup.h"
#include "render_test_support.h"
#include "settings/RenderSettings.h"

using namespace rendertest;

namespace
{

// Builds a one-facet mesh of three vertices and indices 0, 1, 2, then builds the scene from it;
// the mesh is returned so callers can check that the face shares this very object.
std::shared_ptr<const zuMesh> BuildTriangle(COPGLRender& render, const RenderSettings& settings,
                                            SceneViewState& view)
{
    std::shared_ptr<const zuMesh> mesh = MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    BuildSceneFromModel(render, mesh, settings, view);
    return mesh;
}

} // namespace

TEST(SceneSetup, DefaultsGiveTheStandardView)
{
    COPGLRender render;
    SceneViewState view;
    RenderSettings settings;
    const auto mesh = BuildTriangle(render, settings, view);

    ASSERT_EQ(render.faceList.count(), 1);
    const auto* face = static_cast<const COPGLFace*>(render.faceList.elements[0].get());
    // Top byte 0 means no transparency, with grey 0xC8 = 200 in each channel.
    EXPECT_EQ(face->color, 0x00C8C8C8u);
    EXPECT_EQ(face->materialCode, 2);
    EXPECT_EQ(face->mesh, mesh);
    // The face draws from the shared mesh, so it keeps no vertices or polygons of its own.
    EXPECT_TRUE(face->IsTriangleFace());
    EXPECT_EQ(face->vertices.count(), 0);
    EXPECT_EQ(face->polygons.count(), 0);
    EXPECT_EQ(render.lineList.count(), 0);

    // The default rows equal the table's axis 2 at angle 240, and are compared within 5e-5 because
    // they are written to four places.
    const double rows[9] = {-0.5, -0.366, 0.7849, 0.866, -0.2113, 0.4532, 0, 0.9063, 0.4226};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(render.viewInfo.rotation[i], rows[i], 5e-5) << i;
    EXPECT_EQ(render.floorAxis, 1);
    EXPECT_EQ(render.floorOn, 1);
    EXPECT_FLOAT_EQ(render.backgroundTop[0], 0.8f);
    EXPECT_FLOAT_EQ(render.backgroundTop[1], 0.8f);
    EXPECT_FLOAT_EQ(render.backgroundTop[2], 1.0f);
    EXPECT_FLOAT_EQ(render.backgroundBottom[0], 1.0f);
    // The build leaves the fitting pending and records angle 240 and display scale 1 in the view
    // state.
    EXPECT_TRUE(view.m_bFitPending);
    EXPECT_EQ(view.m_nAxisAngle, 240);
    EXPECT_EQ(view.m_dDisplayScale, 1.0);
}

// Each vertical axis code gives its own rotation rows and floor axis: 1 → 2, 0 → 3, 2 → 1.
TEST(SceneSetup, EachVerticalAxisHasItsRowsAndFloor)
{
    const struct {
        int axis, angle, floorAxis;
        double rows[9];
    } cases[] = {
        {1, 0, 2, {0, 0.4226, -0.9063, 0, 0.9063, 0.4226, 1, 0, 0}},
        {0, 240, 3, {0, 0.9063, 0.4226, -0.5, -0.366, 0.7849, 0.866, -0.2113, 0.4532}},
        {2, 240, 1, {-0.5, -0.366, 0.7849, 0.866, -0.2113, 0.4532, 0, 0.9063, 0.4226}},
        // Any other axis code stands Z upright; the floor keeps its previous code.
        {9, 240, 1, {-0.5, -0.366, 0.7849, 0.866, -0.2113, 0.4532, 0, 0.9063, 0.4226}},
    };
    for (const auto& c : cases) {
        COPGLRender render;
        SceneViewState view;
        RenderSettings settings;
        settings.verticalAxis = c.axis;
        settings.axisAngle = c.angle;
        BuildTriangle(render, settings, view);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(render.viewInfo.rotation[i], c.rows[i], 5e-5) << c.axis << " " << i;
        EXPECT_EQ(render.floorAxis, c.floorAxis) << c.axis;
    }
}

// The table fits percent × 255 / 100 rounded down, for example 70 → 178.5 → 178; 150 gives 382, of
// which the low byte 126 is what lands in the top byte of the word.
TEST(SceneSetup, TransparencyBytes)
{
    const struct {
        int percent;
        unsigned byte;
    } cases[] = {{0, 0}, {1, 2}, {50, 127}, {70, 178}, {90, 229}, {100, 255}, {150, 126}};
    for (const auto& c : cases)
        EXPECT_EQ(FaceColorWord(0x00112233u, c.percent), (c.byte << 24) | 0x00112233u) << c.percent;
}

// With the gradient off, both ends take backColor: 51, 102 and 255 over 255 give 0.2, 0.4 and 1.0,
// with alpha 1; floor 0 sets the floor axis to 0 and turns the floor off.
TEST(SceneSetup, FlatBackgroundAndNoFloor)
{
    COPGLRender render;
    SceneViewState view;
    RenderSettings settings;
    settings.gradient = 0;
    settings.backColor = MakeColorRef(51, 102, 255);
    settings.floor = 0;
    BuildTriangle(render, settings, view);
    EXPECT_FLOAT_EQ(render.backgroundTop[0], 0.2f);
    EXPECT_FLOAT_EQ(render.backgroundBottom[0], 0.2f);
    EXPECT_FLOAT_EQ(render.backgroundBottom[1], 0.4f);
    EXPECT_FLOAT_EQ(render.backgroundBottom[2], 1.0f);
    EXPECT_EQ(render.backgroundBottom[3], 1.0f);
    EXPECT_EQ(render.floorAxis, 0);
    EXPECT_EQ(render.floorOn, 0);
}

// A mesh with vertices but no facets, and a null mesh, each empty the face list and mark a fit as
// pending, but keep the background and rotation of the earlier build despite the different
// settings.
TEST(SceneSetup, ModelWithoutFacetsEmptiesTheSceneOnly)
{
    COPGLRender render;
    SceneViewState view;
    RenderSettings settings;
    BuildTriangle(render, settings, view);
    double rotation[9];
    std::copy(render.viewInfo.rotation, render.viewInfo.rotation + 9, rotation);
    const float top = render.backgroundTop[0];

    RenderSettings other;
    other.verticalAxis = 1;
    other.backColor = 0;
    for (const auto& noFacets : {std::shared_ptr<const zuMesh>(MakeMesh({0, 0, 0, 1, 1, 1}, {})),
                                 std::shared_ptr<const zuMesh>()}) {
        // Cleared before each build so the assertion shows that this build set the flag again.
        view.m_bFitPending = false;
        BuildSceneFromModel(render, noFacets, other, view);
        EXPECT_EQ(render.faceList.count(), 0);
        EXPECT_TRUE(view.m_bFitPending);
        EXPECT_EQ(render.backgroundTop[0], top);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(render.viewInfo.rotation[i], rotation[i]);
    }
}
