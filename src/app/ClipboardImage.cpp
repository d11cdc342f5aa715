#include "app/ClipboardImage.h"

#include "platform/sys/LittleEndian.h"
#include "render/BmpWriter.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/imagpng.h>

#include <cstddef>
#include <cstdint>

wxImage ImageFromPackedBmp(const unsigned char* block)
{
    if (block == nullptr || block[0] != 'B' || block[1] != 'M')
        return {};
    const auto width = ReadLittleEndianInt32(block + 18);
    const auto height = ReadLittleEndianInt32(block + 22);
    const unsigned bits = ReadLittleEndianUInt16(block + 28);
    if (width <= 0 || height <= 0 || bits != 24)
        return {};
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    const unsigned char* pixels = block + kBmpHeaderSize;
    const auto row = static_cast<std::size_t>(width) * 3;
    for (std::int32_t y = 0; y < height; ++y) {
        // BMP rows run bottom first, blue-green-red; the image's top first, red-green-blue.
        const unsigned char* source = pixels + static_cast<std::size_t>(height - 1 - y) * row;
        unsigned char* target = rgb + static_cast<std::size_t>(y) * row;
        for (std::size_t x = 0; x < row; x += 3) {
            target[x] = source[x + 2];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x];
        }
    }
    return image;
}

bool PutPackedBmpOnClipboard(const unsigned char* block)
{
    const wxImage image = ImageFromPackedBmp(block);
    if (!image.IsOk())
        return false;
    // The toolkit offers bitmaps to other programs as PNG.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxClipboardLocker locker;
    if (!locker)
        return false;
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
    // Hand the data to a clipboard manager, if one runs, so a paste works after we exit.
    wxTheClipboard->Flush();
    return true;
}
