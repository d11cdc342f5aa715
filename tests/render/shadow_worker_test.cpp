// The floor shadow drawn on the worker thread, in a context of its own, must give the very
// picture the frame's own context gives: byte for byte, over several frames, after the faces
// change, and when the worker is torn down while it still gets ready. The model drawn in many
// small parts gives the same picture too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "render/MaterialImages.h"
#include "render/RotationMath.h"
#include "render/TriangleParts.h"
#include "render_test_support.h"

using namespace rendertest;

namespace
{

constexpr double kDegree = M_PI / 180.0;

struct Scene {
    const char* name;
    int width;
    int height;
    std::uint32_t color; // top byte: transparency
    int floorOn;
    int material = 2;
    // Drawn from a model's shared mesh instead of a polygon list, with this many slices.
    bool mesh = false;
    int slices = 60;
};

// The frame's rotation: Z upright, tilted towards the viewer, turned by `turn` degrees.
void Orient(COPGLRender& render, double turn)
{
    double upright[9], tilt[9], spin[9], both[9];
    RotationX(-90.0 * kDegree, upright);
    RotationX(25.0 * kDegree, tilt);
    RotationY(turn * kDegree, spin);
    MultiplyMatrix3(upright, tilt, both);
    MultiplyMatrix3(spin, both, render.viewInfo.rotation);
}

void UseBackground(COPGLRender& render)
{
    render.backgroundTop[0] = 0.8f;
    render.backgroundTop[1] = 0.8f;
    render.backgroundTop[2] = 1.0f;
    render.backgroundBottom[0] = render.backgroundBottom[1] = render.backgroundBottom[2] = 1.0f;
}

// Silver's image, for the scenes that need it.
std::shared_ptr<MaterialImageSet> SilverImage()
{
    auto images = std::make_shared<MaterialImageSet>();
    images->silver.Allocate(8, 8, 0);
    for (int i = 0; i < 64 * 3; ++i)
        images->silver.pixels[i] = static_cast<unsigned char>(i * 7);
    return images;
}

// Frames of a sphere standing on the floor at each turn, with or without the worker, the model
// drawn in parts of partTriangles.
std::vector<std::vector<unsigned char>> Frames(const Scene& scene, bool worker,
                                               const std::vector<double>& turns,
                                               std::size_t partTriangles = kPartTriangles)
{
    WindowRender shot(scene.width, scene.height);
    EXPECT_TRUE(shot.created);
    UseBackground(shot.render);
    shot.render.drawState.images = SilverImage();
    shot.render.drawState.partTriangles = partTriangles;
    shot.render.SetShadowWorker(worker);
    const COPGLFace sphere = MakeSphere(scene.slices, 40, scene.color, scene.material);
    const COPGLFace model = MeshFaceOf(sphere);
    shot.render.faceList.AddFaces(1, scene.mesh ? &model : &sphere);
    shot.render.floorAxis = 1;
    shot.render.floorOn = scene.floorOn;
    std::vector<std::vector<unsigned char>> frames;
    bool fitted = false;
    for (double turn : turns) {
        Orient(shot.render, turn);
        if (!fitted) {
            shot.render.FitAndDraw(1.0, true);
            fitted = true;
        } else {
            shot.render.Present();
        }
        frames.push_back(shot.window.PresentedPixels());
        // Only frames with the reflection hand the shadow over.
        EXPECT_EQ(shot.render.ShadowFromWorker(), worker && scene.floorOn != 0) << scene.name;
    }
    return frames;
}

int DifferingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

} // namespace

TEST(ShadowWorker, FramesMatchTheFramesContextByteForByte)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the shadow is never handed over";
    const Scene scenes[] = {
        {"opaque", 240, 200, 0x00C8C8C8u, 1},
        {"half transparent", 240, 200, 0x7F3080E0u, 1},
        {"odd viewport", 161, 97, 0x00C8C8C8u, 1},
        {"shadow without reflection", 240, 200, 0x00C8C8C8u, 0},
        // The reflection leaves the sphere-mapped texture set up.
        {"silver", 240, 200, 0x00E6EDF0u, 1, 102},
        // See-through silver: its faces come last and leave the texture on.
        {"half transparent silver", 240, 200, 0x66E6EDF0u, 1, 102},
        {"model mesh", 240, 200, 0x00C8C8C8u, 1, 2, true},
        // More than one part of the worker's and of the view's.
        {"model mesh of 40,000 facets", 240, 200, 0x00C8C8C8u, 1, 2, true, 500}};
    const std::vector<double> turns = {0.0, 35.0, 80.0};
    for (const Scene& scene : scenes) {
        const auto alone = Frames(scene, false, turns);
        const auto helped = Frames(scene, true, turns);
        // Many small parts, each flushed before the next: what a lean whole picture does.
        const auto inSmallParts = Frames(scene, false, turns, 1000);
        ASSERT_EQ(alone.size(), helped.size()) << scene.name;
        ASSERT_EQ(alone.size(), inSmallParts.size()) << scene.name;
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(DifferingBytes(alone[i], helped[i]), 0) << scene.name << ", frame " << i;
            EXPECT_EQ(DifferingBytes(alone[i], inSmallParts[i]), 0)
                << scene.name << ", frame " << i << " in small parts";
        }
    }
    // And the pictures have a shadow to compare: without the floor they differ.
    Scene bare = scenes[0];
    const auto floor = Frames(bare, false, {0.0});
    WindowRender plain(bare.width, bare.height);
    UseBackground(plain.render);
    COPGLFace sphere = MakeSphere(60, 40, bare.color, 2);
    plain.render.faceList.AddFaces(1, &sphere);
    Orient(plain.render, 0.0);
    plain.render.FitAndDraw(1.0, true);
    EXPECT_GT(DifferingBytes(floor[0], plain.window.PresentedPixels()), 1000);
}

TEST(ShadowWorker, AFaceRefilledInPlaceCastsItsNewShadow)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the shadow is never handed over";
    auto render = [](bool worker) {
        WindowRender shot(200, 160);
        UseBackground(shot.render);
        shot.render.SetShadowWorker(worker);
        COPGLFace sphere = MakeSphere(40, 30, 0x00C8C8C8u, 2);
        shot.render.faceList.AddFaces(1, &sphere);
        shot.render.floorAxis = 1;
        shot.render.floorOn = 1;
        Orient(shot.render, 10.0);
        shot.render.FitAndDraw(1.0, true);
        // The same face gets points stretched sideways: the worker must not keep the old ones.
        auto* face = static_cast<COPGLFace*>(shot.render.faceList.elements[0].get());
        std::vector<float> stretched = face->vertices.coords;
        for (std::size_t i = 0; i < stretched.size(); i += 3)
            stretched[i] *= 1.6f;
        face->vertices.SetVertices(face->vertices.count(), stretched.data());
        shot.render.Present();
        EXPECT_EQ(shot.render.ShadowFromWorker(), worker);
        return shot.window.PresentedPixels();
    };
    EXPECT_EQ(DifferingBytes(render(false), render(true)), 0);
}

TEST(ShadowWorker, AFrameRightAfterGettingReadyQueuesBehindIt)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the shadow is never handed over";
    const Scene scene{"opaque", 200, 160, 0x00C8C8C8u, 1};
    const auto expected = Frames(scene, false, {20.0});
    for (int i = 0; i < 4; ++i) {
        WindowRender shot(scene.width, scene.height);
        UseBackground(shot.render);
        shot.render.SetShadowWorker(true);
        COPGLFace sphere = MakeSphere(60, 40, scene.color, 2);
        shot.render.faceList.AddFaces(1, &sphere);
        shot.render.floorAxis = 1;
        shot.render.floorOn = 1;
        Orient(shot.render, 20.0);
        // The frame's task is posted while the worker still gets ready (or just after).
        shot.render.PrepareShadowWorker();
        shot.render.FitAndDraw(1.0, true);
        EXPECT_TRUE(shot.render.ShadowFromWorker());
        EXPECT_EQ(DifferingBytes(expected[0], shot.window.PresentedPixels()), 0) << "round " << i;
    }
}

TEST(ShadowWorker, TheRendererCanGoWhileTheWorkerGetsReady)
{
    for (int i = 0; i < 5; ++i) {
        COPGLRender render;
        render.SetShadowWorker(true);
        COPGLFace sphere = MakeSphere(120, 80, 0x00C8C8C8u, 2);
        render.faceList.AddFaces(1, &sphere);
        render.PrepareShadowWorker();
        if (i % 2 == 1) {
            render.FinishShadowWork();
            render.faceList.RemoveAll();
        }
    }
    SUCCEED();
}
