// The printout's page arithmetic: the picture keeps its aspect ratio and fills the page's
// width or height.
#include "render/PageFit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct FitCase {
    const char* name;
    int pageWidth;
    int pageHeight;
    int w;
    int h;
    int expectedWidth;
    int expectedHeight;
};

const FitCase kFitCases[] = {
    // A view of 801 x 600 prints a picture of 1,600 x 1,200.
    {"portrait page takes the full width", 4800, 6600, 1600, 1200, 4800, 3600},
    {"landscape page takes the full height", 6600, 4800, 1600, 1200, 6400, 4800},
    // Equal ratios count as "at least as tall": the full width.
    {"same shape fills the page", 3200, 2400, 1600, 1200, 3200, 2400},
    {"tall picture on a portrait page", 4800, 6600, 400, 1200, 2200, 6600},
    // 1000 * 2 / 3 = 666.67 and 1000 * 7 / 3 = 2333.33: truncated, not rounded.
    {"width side truncates", 1000, 2000, 3, 2, 1000, 666},
    {"height side truncates", 5000, 1000, 7, 3, 2333, 1000},
    {"one pixel on a page", 4958, 7008, 1, 1, 4958, 4958},
};

class PageFit : public ::testing::TestWithParam<FitCase>
{
};

} // namespace

TEST_P(PageFit, KeepsTheRatioAndFillsOneSide)
{
    const FitCase& c = GetParam();
    const PictureOnPage fit = FitPictureToPage(c.pageWidth, c.pageHeight, c.w, c.h);
    EXPECT_EQ(fit.width, c.expectedWidth);
    EXPECT_EQ(fit.height, c.expectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Figures, PageFit, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(PageFitEmpty, NoAreaGivesNothing)
{
    const int sizes[][4] = {{0, 6600, 1600, 1200},     {4800, 0, 1600, 1200},
                            {4800, 6600, 0, 1200},     {4800, 6600, 1600, 0},
                            {-4800, 6600, 1600, 1200}, {4800, 6600, 1600, -1200}};
    for (const auto& s : sizes) {
        const PictureOnPage fit = FitPictureToPage(s[0], s[1], s[2], s[3]);
        EXPECT_EQ(fit.width, 0);
        EXPECT_EQ(fit.height, 0);
    }
}
