// The printed picture's size on the page: full width or full height, aspect kept, the other
// side truncated toward zero; nothing for sizes that are not positive.
#include <gtest/gtest.h>

#include <climits>

#include "render/PageFit.h"

namespace
{

struct PageCase {
    const char* what;
    int pageWidth, pageHeight, pictureWidth, pictureHeight;
    int width, height; // expected
};

class PageFit : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(PageFit, KeepsTheAspectAndFillsOneSide)
{
    const PageCase& c = GetParam();
    const PictureOnPage fit =
        FitPictureToPage(c.pageWidth, c.pageHeight, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(fit.width, c.width) << c.what;
    EXPECT_EQ(fit.height, c.height) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageFit,
                         ::testing::Values(
                             // A view of 801 x 600 captures 1,600 x 1,200 for print.
                             PageCase{"portrait page", 4800, 6600, 1600, 1200, 4800, 3600},
                             PageCase{"landscape page", 6600, 4800, 1600, 1200, 6400, 4800},
                             // Equal ratios take the width branch and fill the page exactly.
                             PageCase{"same shape", 800, 600, 1600, 1200, 800, 600},
                             PageCase{"small picture grows", 100, 100, 2, 1, 100, 50},
                             // 1000 x 2/3 = 666.67: truncated, not rounded.
                             PageCase{"width branch truncates", 1000, 2000, 3, 2, 1000, 666},
                             // 1000 x 2/3 again, on the height branch.
                             PageCase{"height branch truncates", 2000, 1000, 2, 3, 666, 1000},
                             PageCase{"tall picture", 1000, 1000, 1, 3, 333, 1000},
                             PageCase{"largest sizes", INT_MAX, INT_MAX, 1, 1, INT_MAX, INT_MAX},
                             PageCase{"a sliver rounds to nothing", INT_MAX, 1, 1, INT_MAX, 0, 1},
                             PageCase{"zero page width", 0, 6600, 1600, 1200, 0, 0},
                             PageCase{"zero page height", 4800, 0, 1600, 1200, 0, 0},
                             PageCase{"zero picture width", 4800, 6600, 0, 1200, 0, 0},
                             PageCase{"zero picture height", 4800, 6600, 1600, 0, 0, 0},
                             PageCase{"negative page", -4800, -6600, 1600, 1200, 0, 0},
                             PageCase{"negative picture", 4800, 6600, -1600, 1200, 0, 0},
                             PageCase{"most negative", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, 0}));

} // namespace
