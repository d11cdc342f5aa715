// Element drawing state: diffuse colours, presets, textures, face collection
// and line styles, read back from the context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <utility>

#include "render/ElementDrawing.h"
#include "render/MaterialImages.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

// Each test runs with the window's context current so that material, texture and line state can be
// read back, and TearDown releases it; wr is declared before state because state binds to a member
// of wr, and members are built in declaration order.
class ElementDrawing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(wr.created);
        ASSERT_EQ(wr.render.MakeCurrent(true), 1);
    }
    void TearDown() override { wr.render.MakeCurrent(false); }
    // Reads a front material value from the current context, taking four floats, which suits the
    // colour queries and GL_SHININESS alike.
    static std::array<float, 4> Material(GLenum which)
    {
        std::array<float, 4> value{};
        glGetMaterialfv(GL_FRONT, which, value.data());
        return value;
    }
    WindowRender wr{16, 16};
    ElementDrawState& state = wr.render.drawState;
};

} // namespace

// A face that has vertices but no polygons returns 0 without setting a material or enabling the
// vertex array, so the marker diffuse is still there.
TEST_F(ElementDrawing, FaceWithoutPolygonsDrawsNothing)
{
    COPGLFace face;
    const float points[6] = {0, 0, 0, 1, 1, 1};
    face.vertices.SetVertices(2, points);
    face.color = 0x000000FFu;
    const float marker[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, marker);
    EXPECT_EQ(face.Draw(state, 0, 0), 0);
    EXPECT_EQ(Material(GL_DIFFUSE)[1], 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(ElementDrawing, DiffuseComesFromTheColourWordBelowCode100)
{
    // The low byte 0xFF gives a red of 1.0, and the top byte 0x33 = 51 gives an alpha of 1 −
    // 51/255 = 0.8.
    COPGLFace red = MakeSquare(1, 0, 0x330000FFu, 2); // transparency byte 51
    EXPECT_EQ(red.Draw(state, 0, 0), 1);
    const auto diffuse = Material(GL_DIFFUSE);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.8f);

    // Material 101 ignores the colour word, with a diffuse red of 0.95 and an alpha of 1, and no
    // image set means no texture is enabled.
    COPGLFace gold = MakeSquare(1, 0, 0x330000FFu, 101);
    gold.Draw(state, 0, 0);
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE)[0], 0.95f);
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE)[3], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)); // no image loaded
}

TEST_F(ElementDrawing, PresetsByMaterialCode)
{
    const struct {
        int code;
        float ambient, specular, shininess;
    } cases[] = {{0, 0.25f, 0.85f, 40},   {1, 0.05f, 0.7f, 128},  {2, 0.3f, 0.7f, 10},
                 {3, 0.15f, 0.7f, 80},    {4, 0.15f, 0.7f, 20},   {5, 0.15f, 0.7f, 20},
                 {101, 0.25f, 0.85f, 40}, {-3, 0.25f, 0.85f, 40}, {77, 0.25f, 0.85f, 40}};
    for (const auto& c : cases) {
        SetupMaterial(state, c.code);
        EXPECT_FLOAT_EQ(Material(GL_AMBIENT)[0], c.ambient) << c.code;
        // Index 2 is the blue component of the specular colour.
        EXPECT_FLOAT_EQ(Material(GL_SPECULAR)[2], c.specular) << c.code;
        EXPECT_FLOAT_EQ(Material(GL_SHININESS)[0], c.shininess) << c.code;
    }
}

// Gold uses texture slot 1 and silver slot 2, and each 2 × 2 RGB image is 12 bytes; a texture is
// uploaded only when the slot changes, so redrawing gold keeps the texel 200 even after its image
// is changed to 10.
TEST_F(ElementDrawing, GoldTextureLoadsOnceAndSilverReplacesIt)
{
    auto images = std::make_shared<MaterialImageSet>();
    ASSERT_TRUE(images->gold.Allocate(2, 2, 0));
    ASSERT_TRUE(images->silver.Allocate(2, 2, 0));
    std::fill(images->gold.pixels, images->gold.pixels + 12, 200);
    state.images = images;
    COPGLFace gold = MakeSquare(1, 0, 0, 101);
    gold.Draw(state, 0, 0);
    EXPECT_EQ(state.currentTexture, 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));

    // While the context holds gold, a changed image is not uploaded again.
    std::fill(images->gold.pixels, images->gold.pixels + 12, 10);
    gold.Draw(state, 0, 0);
    unsigned char texel[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(texel[0], 200);

    COPGLFace silver = MakeSquare(1, 0, 0, 102);
    silver.Draw(state, 0, 0);
    EXPECT_EQ(state.currentTexture, 2);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // The silver image is never filled here, so its texel reads back as 0.
    EXPECT_EQ(texel[0], 0);
}

// The top byte of the colour word is the transparency: 1 is drawn at once, while 2 is set aside in
// the array and counted instead of drawn.
TEST_F(ElementDrawing, OnlyTransparencyAboveOneIsCollected)
{
    COPGLRender& render = wr.render;
    COPGLFace faces[3] = {MakeSquare(1, 0, 0x01000001u, 0), MakeSquare(1, 0, 0x02000002u, 0),
                          MakeSquare(1, 0, 0x00000003u, 0)};
    render.faceList.AddFaces(3, faces);
    COPGLFace* collected[3] = {};
    int counter = 0;
    render.faceList.DrawFaces(state, collected, &counter);
    ASSERT_EQ(counter, 1);
    EXPECT_EQ(collected[0]->color, 0x02000002u);
    // The face with red byte 3 is the last one drawn, which confirms that the collected face was
    // skipped.
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE)[0], 3.0f / 255.0f); // the last one drawn

    // Without an array every face is drawn, the transparent one included.
    COPGLFace last = MakeSquare(1, 0, 0x02000009u, 0);
    render.faceList.AddFaces(1, &last);
    // A null array turns collection off, so all four faces are drawn in list order and the last,
    // with red byte 9, sets the diffuse.
    render.faceList.DrawFaces(state, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE)[0], 9.0f / 255.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(ElementDrawing, LineColourWidthAndStipple)
{
    COPGLElementList lines;
    auto styled = std::make_unique<COPGLLine>();
    styled->color = 0x1400FF00u; // green, width 4, stipple 1
    styled->lineType = 1;
    const float points[6] = {0, 0, 0, 1, 1, 0};
    styled->points.SetVertices(2, points);
    auto empty = std::make_unique<COPGLLine>();
    empty->color = 0x020000FFu;
    lines.AddElement(std::move(styled));
    lines.AddElement(std::move(empty));
    // The line with no points changes nothing, so the colour, width and stipple read back are
    // those set by the styled line.
    lines.DrawLines();

    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 1.0f);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 4.0f);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    GLint pattern = 0, factor = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
    // lineType 1 is expected to map to pattern 0x9999 with a repeat factor of 2.
    EXPECT_EQ(pattern, 0x9999);
    EXPECT_EQ(factor, 2);
}

// Farthest first means the nearest face is drawn last, so its colour is the
// diffuse left behind; turning the view half round makes the other end nearest.
TEST_F(ElementDrawing, TransparentFacesGoFarthestFirst)
{
    COPGLFace nearest = MakeSquare(1, 1.0f, 0x02000001u, 0);
    COPGLFace farthest = MakeSquare(1, -2.0f, 0x02000002u, 0);
    COPGLFace middle = MakeSquare(1, -1.0f, 0x02000003u, 0);
    COPGLFace* faces[3] = {&nearest, &farthest, &middle};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Eye depth is taken from the view's third row; with the identity the face at z = 1 is
    // nearest, while the half turn negates z, making the face at −2 nearest at +2, so it is drawn
    // last.
    const double halfTurn[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1}; // about y: eye z is -z
    struct Case {
        const char* what;
        const double* view;
        float lastRed;
    } cases[] = {{"facing", identity, 1.0f / 255.0f}, {"half turn", halfTurn, 2.0f / 255.0f}};
    for (const Case& c : cases) {
        DrawFacesFarthestFirst(state, faces, 3, c.view);
        EXPECT_FLOAT_EQ(Material(GL_DIFFUSE)[0], c.lastRed) << c.what;
    }

    const float marker[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, marker);
    // A count of zero draws nothing, so the marker diffuse survives.
    DrawFacesFarthestFirst(state, faces, 0, identity);
    EXPECT_EQ(Material(GL_DIFFUSE)[0], 0.25f);
}
