// Running out of memory for what the input's size asks for: the scene of a large model, the
// floor passes of a large frame. Each runs in a fresh process whose address space is limited to
// what it already uses plus a little, so the big allocation fails there and then.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "MeshSupport.h"
#include "render/COPGLRender.h"
#include "render/RotationMath.h"
#include "render/SceneSetup.h"
#include "render/render_test_support.h"
#include "settings/RenderSettings.h"

namespace
{

constexpr rlim_t kMargin = 2u << 20;

// The address space in use now, from /proc.
rlim_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

void LimitAddressSpaceToWhatIsUsedAnd(rlim_t margin)
{
    const rlim_t limit = AddressSpaceInUse() + margin;
    const rlimit value{limit, limit};
    ::setrlimit(RLIMIT_AS, &value);
}

// Blocks of 64 KiB and more come fresh from the kernel and go back when freed, so a block
// freed earlier cannot serve a later one without the address space it needs.
void FreshBlocksForLargeAllocations()
{
    ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}

// A grid of rows x columns squares, two facets each, as a model's mesh.
std::shared_ptr<zuMesh> Grid(int rows, int columns)
{
    std::vector<float> points;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            points.insert(points.end(), {static_cast<float>(c), static_cast<float>(r), 0.0f});
    std::vector<int> triangles;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c, b = a + columns + 1;
            triangles.insert(triangles.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    return MakeMesh(points, triangles);
}

TEST(OutOfMemory, TheSceneSharesTheModelAndNeedsNoMemoryOfItsSize)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
    const ChildOutcome outcome = RunInFreshProcess(
        [] {
            FreshBlocksForLargeAllocations();
            std::shared_ptr<const zuMesh> mesh = Grid(300, 500);
            COPGLRender render;
            SceneViewState view;
            Failure failure;
            LimitAddressSpaceToWhatIsUsedAnd(kMargin);
            // 300,000 facets: a copy of them would take far more than the margin.
            if (!BuildSceneFromModel(render, mesh, RenderSettings{}, view, &failure))
                return 1;
            const auto* face =
                render.faceList.count() == 1
                    ? dynamic_cast<const COPGLFace*>(render.faceList.elements[0].get())
                    : nullptr;
            return face != nullptr && face->mesh == mesh ? 0 : 2;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 0) << "1: not built; 2: the face does not share the mesh; 125: threw";
}

TEST(OutOfMemory, AFrameWithoutMemoryForItsFloorSaysSo)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
    const ChildOutcome outcome = RunInFreshProcess(
        [] {
            FreshBlocksForLargeAllocations();
            rendertest::WindowRender window(1024, 768);
            if (!window.created)
                return 10;
            COPGLRender& render = window.render;
            const COPGLFace sphere = rendertest::MakeSphere(24, 12, 0x00C8C8C8u, 2);
            render.faceList.AddFaces(1, &sphere);
            double upright[9], tilt[9];
            RotationX(-M_PI / 2, upright);
            RotationX(25.0 * M_PI / 180.0, tilt);
            MultiplyMatrix3(upright, tilt, render.viewInfo.rotation);
            render.floorAxis = 1;
            render.floorOn = 1;
            // Frames with and without the floor have everything the GL needs for a frame whose
            // floor passes give up in place: the code it runs is compiled on first use.
            render.FitAndDraw(1.0, true);
            for (int round = 0; round < 2; ++round) {
                render.floorAxis = render.floorOn = 1;
                render.Present();
                if (render.frameShortage != nullptr)
                    return 11;
                render.floorAxis = render.floorOn = 0;
                render.Present();
            }
            render.floorAxis = render.floorOn = 1;
            // The next one finds no room for the 3 MB pictures of the floor passes.
            LimitAddressSpaceToWhatIsUsedAnd(kMargin / 2);
            render.Present();
            if (render.frameShortage == nullptr)
                return 1;
            return std::string(render.frameShortage) == "the floor reflection" ? 0 : 2;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 0)
        << "1: no shortage noted; 2: another pass named; 10, 11: the setup failed; 125: threw";
}

} // namespace
