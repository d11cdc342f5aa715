// The picture leaving the viewer: BMP output through its save dialog, the copy to the
// clipboard, and window frames alternating with offscreen renders in one process.
#include "AppTestSupport.h"

#include "app/ClipboardImage.h"
#include "app/Resource.h"
#include "platform/sys/LittleEndian.h"
#include "render/BmpWriter.h"
#include "render/PngReader.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cstdlib>
#include <filesystem>

using namespace apptest;

namespace
{

// The picture of a packed or written BMP at (x, y), y counted from the top.
Rgb BmpPixel(const unsigned char* bmp, int x, int yFromTop)
{
    const int width = ReadLittleEndianInt32(bmp + 18);
    const int height = ReadLittleEndianInt32(bmp + 22);
    const unsigned char* p =
        bmp + kBmpHeaderSize + (static_cast<size_t>(height - 1 - yFromTop) * width + x) * 3;
    return {p[2], p[1], p[0]};
}

} // namespace

using Export = ShownBracketTest;

TEST_F(Export, BmpOutputWritesTheViewAtItsSizeCutToAMultipleOfFour)
{
    const std::string target = dir.File("view.bmp");
    prompts.saveAnswers.push_back(wxString::FromUTF8(target));
    Command(ID_VIEW_BMP_OUTPUT);
    ASSERT_EQ(prompts.saveFilters.size(), 1u);
    EXPECT_EQ(prompts.saveFilters[0],
              wxString::FromUTF8(
                  "Bitmap Files (*.bmp)|*.bmp|PNG ファイル (*.png)|*.png|All File (*.*)|*.*"));
    EXPECT_EQ(prompts.saveExtensions[0], "bmp");
    // Beside the model, named after it.
    EXPECT_EQ(prompts.saveFolders[0],
              wxString::FromUTF8(std::filesystem::path(model).parent_path().string()));
    EXPECT_EQ(prompts.saveNames[0], "bracket.bmp");
    EXPECT_TRUE(prompts.messages.empty());

    const std::string bytes = ReadWhole(target);
    const int w = width / 4 * 4;
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kBmpHeaderSize + w * height * 3));
    const auto* bmp = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(ReadLittleEndianInt32(bmp + 18), w);
    EXPECT_EQ(ReadLittleEndianInt32(bmp + 22), height);
    // The same frame as on screen (the read-back and the window agree to a few levels).
    for (auto [x, y] :
         {std::pair{w / 2, height / 2}, std::pair{3, 6}, std::pair{w - 4, height - 4}})
        EXPECT_TRUE(Near(BmpPixel(bmp, x, y), PixelAt(shown, width, x, y), 4)) << x << "," << y;
}

// The chosen type decides the format; with all files offered, the name's extension does. A
// PNG keeps the view's whole width, which only the BMP layout cuts to a multiple of 4.
TEST_F(Export, PngAndBmpOfTheSameViewFollowTheChosenType)
{
    // A width of 4k + 3 shows the difference.
    frame->SetClientSize(frame->GetClientSize() + wxSize(3 - width % 4, 0));
    ASSERT_TRUE(PumpUntil([&] {
        PumpPending();
        return view->GetCanvas()->GetClientSize().GetWidth() % 4 == 3 &&
               ShownWindowSize(*view->GetCanvas()).GetWidth() % 4 == 3;
    }));
    view->OnDraw(nullptr);
    shown = WindowPixels(*view->GetCanvas(), &width, &height);
    ASSERT_EQ(width % 4, 3);

    struct Case {
        const char* name;
        int type;
        bool png;
    };
    for (const Case& c :
         {Case{"typed.png", 1, true}, Case{"typed.bmp", 0, false}, Case{"any.png", 2, true},
          Case{"any.bmp", 2, false}, Case{"bmp-type.png", 0, false}}) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.File(c.name);
        prompts.saveAnswers.push_back(wxString::FromUTF8(target));
        prompts.saveTypes.push_back(c.type);
        Command(ID_VIEW_BMP_OUTPUT);
        EXPECT_TRUE(prompts.messages.empty());
        const std::string bytes = ReadWhole(target);
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0, c.png);
        EXPECT_EQ(bytes.compare(0, 2, "BM") == 0, !c.png);
        if (!c.png) {
            const auto* bmp = reinterpret_cast<const unsigned char*>(bytes.data());
            EXPECT_EQ(ReadLittleEndianInt32(bmp + 18), width / 4 * 4);
            continue;
        }
        PngPicture picture;
        std::string reason;
        ASSERT_TRUE(ReadPngFile(target.c_str(), 10000, &picture, &reason)) << reason;
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        // The same frame as on screen, the last column included.
        for (auto [x, y] : {std::pair{width / 2, height / 2}, std::pair{width - 1, height - 4}}) {
            const unsigned char* p = picture.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            EXPECT_TRUE(Near({p[0], p[1], p[2]}, PixelAt(shown, width, x, y), 4)) << x << "," << y;
        }
    }
}

TEST_F(Export, CancellingTheSaveDialogWritesNothingAndSaysNothing)
{
    Command(ID_VIEW_BMP_OUTPUT);
    EXPECT_EQ(prompts.saveFilters.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2)
        << "only the model and the store";
}

TEST_F(Export, APathThatCannotBeWrittenShowsTheMessageAndChangesNothingElse)
{
    const std::string target = dir.File("no such folder/view.bmp");
    prompts.saveAnswers.push_back(wxString::FromUTF8(target));
    const wxString title = frame->GetTitle();
    Command(ID_VIEW_BMP_OUTPUT);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The fixed first line, then the file and the reason.
    EXPECT_EQ(prompts.messages[0].BeforeFirst('\n'),
              wxString::FromUTF8("BMPファイル出力に失敗しました。"));
    EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(target)));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(model));
    EXPECT_EQ(frame->GetTitle(), title);
    EXPECT_EQ(view->m_render.faceList.count(), 1);
    PumpPending();
    int w = 0;
    int h = 0;
    EXPECT_EQ(WindowPixels(*view->GetCanvas(), &w, &h), shown) << "the screen did not change";
}

TEST_F(Export, CopyPutsThePictureOnTheClipboard)
{
    Command(ID_EDIT_COPY);
    wxClipboardLocker locker;
    ASSERT_FALSE(!locker);
    ASSERT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    const wxImage image = data.GetBitmap().ConvertToImage();
    ASSERT_EQ(image.GetWidth(), width / 4 * 4);
    ASSERT_EQ(image.GetHeight(), height);
    for (auto [x, y] : {std::pair{image.GetWidth() / 2, height / 2}, std::pair{3, 6}}) {
        const Rgb pasted = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
        EXPECT_TRUE(Near(pasted, PixelAt(shown, width, x, y), 4)) << x << "," << y;
    }
}

// Window frames (GLX) and offscreen renders (OSMesa) take turns in one process: each
// picture must be right, and nothing may stay current in between.
TEST_F(Export, WindowFramesAndOffscreenRendersAlternate)
{
    for (int round = 0; round < 2; ++round) {
        int w = 0;
        int h = 0;
        const PackedBmp packed = view->CaptureForPrint();
        ASSERT_TRUE(packed);
        const unsigned char* print = packed.data();
        const int printWidth = packed.width;
        const int printHeight = packed.height;
        EXPECT_EQ(GLGetCurrentContext(), nullptr);
        EXPECT_EQ(printWidth, width / 4 * 8);
        EXPECT_EQ(printHeight, height * 2);
        // Twice the size, the same camera: the top shows the sky, the middle the model.
        EXPECT_TRUE(Near(BmpPixel(print, 4, 10), {204, 204, 255}, 6));
        EXPECT_TRUE(Near(BmpPixel(print, printWidth / 2, printHeight / 2),
                         PixelAt(shown, width, width / 2, height / 2), 12));

        view->OnDraw(nullptr);
        EXPECT_EQ(GLGetCurrentContext(), nullptr);
        const auto again = WindowPixels(*view->GetCanvas(), &w, &h);
        EXPECT_EQ(again, shown) << "round " << round;
    }
}

TEST(ClipboardImage, PackedBmpRowsBecomeTopFirstRgb)
{
    // 4 x 2: the bottom row red, the top row blue, as a BMP lists them bottom first.
    std::vector<unsigned char> block(kBmpHeaderSize + 4 * 2 * 3);
    FillBmpHeader(block.data(), 4, 2);
    for (int x = 0; x < 4; ++x) {
        unsigned char* bottom = block.data() + kBmpHeaderSize + x * 3;
        unsigned char* top = bottom + 12;
        bottom[2] = 255; // B, G, R
        top[0] = 255;
    }
    const wxImage image = ImageFromPackedBmp(block.data());
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBlue(0, 0), 255);
    EXPECT_EQ(image.GetRed(0, 0), 0);
    EXPECT_EQ(image.GetRed(3, 1), 255);
    block[0] = 'X';
    EXPECT_FALSE(ImageFromPackedBmp(block.data()).IsOk());
    EXPECT_FALSE(ImageFromPackedBmp(nullptr).IsOk());
}
