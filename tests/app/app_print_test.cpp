// The view on paper: a print job through the print dialog to a PostScript file, read back as
// pixels by ghostscript; the printer set-up; the commands' update rules; the print preview.
#include "AppTestSupport.h"

#include "app/CTRIGLANCEPrintout.h"
#include "app/ClipboardImage.h"
#include "app/Resource.h"

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace apptest;

namespace
{

// The resolution the pages are read back at; the printer's own is 600 pixels an inch.
constexpr int kRasterDpi = 40;
const Rgb kWhite = {255, 255, 255};
// The top of the background gradient.
const Rgb kSky = {204, 204, 255};
// A4 in points, upright and on its side.
const wxSize kA4Points(595, 842);
const wxSize kA4RotatedPoints(842, 595);

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb At(int x, int y) const { return PixelAt(rgb, width, x, y); }
};

// A binary PPM as ghostscript writes it; empty when it cannot be read.
Raster ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Raster raster;
    in >> magic;
    // Comment lines may follow the magic number.
    while (in >> std::ws && in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
    }
    in >> raster.width >> raster.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255 || raster.width <= 0 || raster.height <= 0)
        return {};
    raster.rgb.resize(static_cast<size_t>(raster.width) * raster.height * 3);
    in.read(reinterpret_cast<char*>(raster.rgb.data()),
            static_cast<std::streamsize>(raster.rgb.size()));
    if (!in)
        return {};
    return raster;
}

// Every page of a PostScript file as pixels, in order, on paper of the given size in points
// (the file does not say it in a way ghostscript follows).
std::vector<Raster> RenderPages(const TempDir& dir, const std::string& postscript,
                                const wxSize& paperPoints)
{
    const std::string pattern = dir.File("page-%d.ppm");
    std::ostringstream command;
    command << "gs -q -dSAFER -dBATCH -dNOPAUSE -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" << paperPoints.x
            << " -dDEVICEHEIGHTPOINTS=" << paperPoints.y << " -sDEVICE=ppmraw -r" << kRasterDpi
            << " -sOutputFile='" << pattern << "' '" << postscript << "' 2>&1";
    if (std::system(command.str().c_str()) != 0)
        return {};
    std::vector<Raster> pages;
    for (int n = 1;; ++n) {
        const std::string page = dir.File("page-" + std::to_string(n) + ".ppm");
        if (!std::filesystem::exists(page))
            break;
        pages.push_back(ReadPpm(page));
    }
    return pages;
}

bool IsWhite(const Rgb& colour)
{
    return Near(colour, kWhite, 8);
}

struct PageCheck {
    int samples = 0;    // page pixels compared with the picture
    int mismatches = 0; // of those, unlike the picture at their place
    int paper = 0;      // page pixels outside the picture
    int paperNotWhite = 0;
};

// Samples the page: inside the picture's place (width x height page pixels from the top-left
// corner) each pixel must show the picture's pixel at the same relative place, outside it
// the paper. The page is read back at a far lower resolution than printed (one page pixel
// covers about 5 picture pixels, and ghostscript samples one of them), and the printer's page
// is a fraction of a point shorter than the paper: a pixel may match any picture pixel within
// 5 of its place, and pixels on the picture's border are skipped.
PageCheck ComparePage(const Raster& page, const wxImage& picture, double width, double height)
{
    PageCheck check;
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    for (int y = 1; y < page.height; y += 3) {
        for (int x = 0; x < page.width; x += 3) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            if (cx > width + 1.5 || cy > height + 1.5) {
                ++check.paper;
                if (page.At(x, y) != kWhite)
                    ++check.paperNotWhite;
                continue;
            }
            if (cx > width - 1.5 || cy > height - 1.5)
                continue;
            ++check.samples;
            const int px = static_cast<int>(cx * w / width);
            const int py = static_cast<int>(cy * h / height);
            bool found = false;
            for (int dy = -5; dy <= 5 && !found; ++dy) {
                for (int dx = -5; dx <= 5 && !found; ++dx) {
                    const int sx = std::clamp(px + dx, 0, w - 1);
                    const int sy = std::clamp(py + dy, 0, h - 1);
                    const Rgb expected = {picture.GetRed(sx, sy), picture.GetGreen(sx, sy),
                                          picture.GetBlue(sx, sy)};
                    found = Near(page.At(x, y), expected, 8);
                }
            }
            if (!found)
                ++check.mismatches;
        }
    }
    return check;
}

} // namespace

class Print : public ShownBracketTest
{
  protected:
    // Prints with the print dialog answered by a file, and reads its pages back on paper of
    // paperPoints (A4 unless the test chose another).
    std::vector<Raster> PrintPages(const wxSize& paperPoints = kA4Points)
    {
        const std::string file = dir.File("print.ps");
        prompts.printFiles.push_back(wxString::FromUTF8(file));
        Command(ID_FILE_PRINT);
        EXPECT_TRUE(std::filesystem::exists(file));
        return RenderPages(dir, file, paperPoints);
    }

    // After a job nothing is left current, and a window frame shows the picture as before.
    void ExpectTheWindowDrawsAsBefore()
    {
        EXPECT_FALSE(view->m_bPrinting);
        EXPECT_EQ(GLGetCurrentContext(), nullptr);
        view->OnDraw(nullptr);
        EXPECT_EQ(GLGetCurrentContext(), nullptr);
        int w = 0;
        int h = 0;
        EXPECT_EQ(WindowPixels(*view->GetCanvas(), &w, &h), shown);
    }

    // The picture a print job puts on the page: the view's at twice its size, the same
    // offscreen render as the job's.
    wxImage Picture()
    {
        const PackedBmp block = view->CaptureForPrint();
        EXPECT_TRUE(block);
        if (!block)
            return {};
        wxImage image = ImageFromPackedBmp(block.data());
        EXPECT_EQ(image.GetWidth(), width / 4 * 8);
        EXPECT_EQ(image.GetHeight(), height * 2);
        return image;
    }

    // Every sampled pixel of the page is the picture's at its place, or white paper.
    void ExpectThePageHoldsThePicture(const Raster& page, double pictureWidth, double pictureHeight)
    {
        const PageCheck check = ComparePage(page, Picture(), pictureWidth, pictureHeight);
        EXPECT_GT(check.samples, 1000);
        EXPECT_EQ(check.mismatches, 0) << "of " << check.samples;
        EXPECT_GT(check.paper, 100);
        EXPECT_EQ(check.paperNotWhite, 0) << "of " << check.paper;
    }
};

TEST_F(Print, APortraitPageHoldsThePictureAcrossItsFullWidthAtTheTop)
{
    const std::vector<Raster> pages = PrintPages();
    ASSERT_EQ(pages.size(), 1u) << "one page, always";
    const Raster& page = pages[0];
    ASSERT_FALSE(page.rgb.empty());
    ASSERT_LT(page.width, page.height) << "portrait";
    EXPECT_EQ(prompts.printCount, 1);
    ASSERT_EQ(prompts.printedOrientations.size(), 1u);
    EXPECT_EQ(prompts.printedOrientations[0], wxPORTRAIT);

    // The page is taller for its width than the picture: the picture takes the full width,
    // its height in proportion, from the top-left corner down.
    const wxImage picture = Picture();
    const double pictureHeight =
        static_cast<double>(page.width) * picture.GetHeight() / picture.GetWidth();
    ASSERT_LT(pictureHeight + 10, page.height);
    EXPECT_TRUE(Near(page.At(1, 1), kSky, 10)) << "the sky of the picture in the corner";
    ExpectThePageHoldsThePicture(page, page.width, pictureHeight);
    ExpectTheWindowDrawsAsBefore();
}

// A page wider for its height than the picture. (The set-up chooses A4 turned on its side
// rather than landscape orientation: the PostScript that wx writes for a landscape page
// relies on the spooler to turn it, and ghostscript draws it off the paper.)
TEST_F(Print, OnAPageWiderThanThePictureThePictureTakesTheFullHeight)
{
    prompts.onPrinterSetup = [](wxPageSetupDialogData& data) {
        data.GetPrintData().SetPaperId(wxPAPER_A4_ROTATED);
    };
    ASSERT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
    Command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(prompts.printerSetupCount, 1);

    const std::vector<Raster> pages = PrintPages(kA4RotatedPoints);
    ASSERT_EQ(pages.size(), 1u);
    const Raster& page = pages[0];
    ASSERT_FALSE(page.rgb.empty());
    ASSERT_GT(page.width, page.height);
    const wxImage picture = Picture();
    const double pictureWidth =
        static_cast<double>(page.height) * picture.GetWidth() / picture.GetHeight();
    ASSERT_LT(pictureWidth + 10, page.width);
    EXPECT_TRUE(Near(page.At(1, 1), kSky, 10));
    ExpectThePageHoldsThePicture(page, pictureWidth, page.height);
    ExpectTheWindowDrawsAsBefore();

    // Cancelling the set-up keeps what was chosen.
    prompts.onPrinterSetup = nullptr;
    Command(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(prompts.printerSetupCount, 2);
    EXPECT_EQ(manager->GetPageSetupDialogData().GetPrintData().GetPaperId(), wxPAPER_A4_ROTATED);
}

// A printer that cannot print to the paper's edge (as GTK's) has its device origin at its
// printable corner, a margin in from the paper's, while the preview's page starts at the
// paper's corner. The picture must lie on the paper where the preview shows it.
TEST_F(Print, OnAPrinterWithMarginsThePictureLiesWhereThePreviewShowsIt)
{
    // A4 on a printer of 72 pixels an inch, with GTK's usual margin.
    const wxSize paper(595, 842);
    constexpr int kMargin = 22;
    const auto printPage = [&](const wxRect& paperRect) {
        wxBitmap bitmap(paper.x, paper.y, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CTRIGLANCEPrintout printout(view);
        printout.SetPageSizePixels(paper.x, paper.y);
        printout.SetPaperRectPixels(paperRect);
        printout.SetPPIPrinter(72, 72);
        printout.SetPPIScreen(72, 72);
        printout.SetDC(&dc);
        printout.OnBeginPrinting();
        printout.OnPrintPage(1);
        printout.OnEndPrinting();
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        Raster raster{image.GetWidth(), image.GetHeight(), {}};
        raster.rgb.assign(image.GetData(), image.GetData() + raster.width * raster.height * 3);
        return raster;
    };
    const Raster preview = printPage(wxRect(wxPoint(0, 0), paper));
    const Raster printed = printPage(wxRect(wxPoint(-kMargin, -kMargin), paper));
    const wxImage picture = Picture();
    ExpectThePageHoldsThePicture(
        preview, paper.x, static_cast<double>(paper.x) * picture.GetHeight() / picture.GetWidth());
    // Printed pixel (x, y) lies a margin in from the paper's corner. The picture is scaled
    // from another origin in each, so a pixel may match its neighbour.
    int compared = 0;
    int unlike = 0;
    for (int y = 1; y + kMargin + 1 < paper.y; y += 5) {
        for (int x = 1; x + kMargin + 1 < paper.x; x += 5) {
            ++compared;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found =
                        Near(printed.At(x, y), preview.At(x + kMargin + dx, y + kMargin + dy), 8);
            unlike += found ? 0 : 1;
        }
    }
    EXPECT_EQ(unlike, 0) << "of " << compared;
    ExpectTheWindowDrawsAsBefore();
}

TEST_F(Print, AFailedCapturePrintsAnEmptyPageAndSaysNothing)
{
    // A view too narrow for a picture gives no capture.
    view->m_nClientWidth = 3;
    const std::vector<Raster> pages = PrintPages();
    view->m_nClientWidth = width;
    ASSERT_EQ(pages.size(), 1u);
    const Raster& page = pages[0];
    ASSERT_FALSE(page.rgb.empty());
    bool empty = true;
    for (int y = 0; y < page.height && empty; ++y)
        for (int x = 0; x < page.width && empty; ++x)
            empty = IsWhite(page.At(x, y));
    EXPECT_TRUE(empty);
    EXPECT_TRUE(prompts.messages.empty());
    ExpectTheWindowDrawsAsBefore();
}

TEST_F(Print, CancellingThePrintDialogPrintsNothing)
{
    Command(ID_FILE_PRINT);
    EXPECT_EQ(prompts.printCount, 1);
    EXPECT_FALSE(view->m_bPrinting);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("print.ps")));
}

TEST_F(Print, PrintAndPreviewFollowTheRenderCommandsRules)
{
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
    view->m_bBusy = 1;
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_PREVIEW));
    Command(ID_FILE_PRINT);
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(prompts.printCount, 0);
    EXPECT_EQ(view->GetPreviewFrame(), nullptr);
    view->m_bBusy = 0;

    // Without a file (File New) both go grey too; the printer set-up stays.
    Command(ID_FILE_NEW);
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
    Command(ID_FILE_PRINT);
    EXPECT_EQ(prompts.printCount, 0);
}

TEST_F(Print, ThePreviewShowsThePictureOnItsPageAndClosesAgain)
{
    Command(ID_FILE_PRINT_PREVIEW);
    wxFrame* preview = view->GetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTitle(), wxString::FromUTF8("印刷プレビュー"));
    EXPECT_FALSE(frame->IsEnabled()) << "the main window waits while the preview is open";
    // The page is drawn on the preview's canvas: the sky of the picture shows there.
    wxWindow* canvas = nullptr;
    for (wxWindow* child : preview->GetChildren())
        if (dynamic_cast<wxPreviewCanvas*>(child) != nullptr)
            canvas = child;
    ASSERT_NE(canvas, nullptr);
    // Without a window manager both frames sit at the screen's origin, the preview on top.
    // Left of kPaneEdge the main window shows only its pane, neither sky nor white paper:
    // there the preview's page must show both, the picture's top and the paper below it.
    constexpr int kPaneEdge = 180;
    int skyPixels = 0;
    int paperPixels = 0;
    const bool drawn = PumpUntil([&] {
        if (!preview->IsShownOnScreen())
            return false;
        const wxRect area = canvas->GetScreenRect().Intersect(wxRect(0, 0, kPaneEdge, 4096));
        const std::vector<unsigned char> pixels = ScreenPixels(area);
        skyPixels = 0;
        paperPixels = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
            const Rgb pixel = {pixels[i], pixels[i + 1], pixels[i + 2]};
            skyPixels += Near(pixel, kSky, 10) ? 1 : 0;
            paperPixels += pixel == kWhite ? 1 : 0;
        }
        return skyPixels > 100 && paperPixels > 100;
    });
    EXPECT_TRUE(drawn) << skyPixels << " sky, " << paperPixels << " paper";
    EXPECT_FALSE(view->m_bPrinting) << "only while the page is drawn";
    // A second preview is not stacked on the first.
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(view->GetPreviewFrame(), preview);

    // The preview's own print button prints as the menu does, through the print dialog.
    auto* previewFrame = dynamic_cast<wxPreviewFrame*>(preview);
    ASSERT_NE(previewFrame, nullptr);
    wxWindow* printButton = previewFrame->GetControlBar()->FindWindow(wxID_PREVIEW_PRINT);
    ASSERT_NE(printButton, nullptr);
    const std::string file = dir.File("from-preview.ps");
    prompts.printFiles.push_back(wxString::FromUTF8(file));
    wxCommandEvent click(wxEVT_BUTTON, wxID_PREVIEW_PRINT);
    click.SetEventObject(printButton);
    printButton->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(prompts.printCount, 1);
    EXPECT_EQ(RenderPages(dir, file, kA4Points).size(), 1u);

    preview->Close();
    EXPECT_TRUE(PumpUntil([this] { return view->GetPreviewFrame() == nullptr; }));
    EXPECT_TRUE(frame->IsEnabled());
    ExpectTheWindowDrawsAsBefore();
}

TEST_F(Print, ThePreviewOpensWhollyOnTheScreen)
{
    // A large paper: the preview sizes itself to show the page.
    manager->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A3);
    const wxRect area = wxDisplay(0u).GetClientArea();
    Command(ID_FILE_PRINT_PREVIEW);
    wxFrame* preview = view->GetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    PumpUntil([preview] { return preview->IsShownOnScreen(); });
    EXPECT_TRUE(area.Contains(preview->GetRect()))
        << preview->GetRect().x << "," << preview->GetRect().y << " " << preview->GetRect().width
        << "x" << preview->GetRect().height;
}

TEST_F(Print, ClosingTheViewerWithThePreviewOpenClosesThePreviewFirst)
{
    Command(ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(view->GetPreviewFrame(), nullptr);
    Stop();
    EXPECT_TRUE(wxTopLevelWindows.empty());
}
