#include "app/FilePathText.h"

#include <wx/strconv.h>

namespace
{

// Where the converter keeps a byte that is not part of a UTF-8 character: U+100000 plus the
// byte, in the private-use plane (the store keeps paths the same way).
constexpr wxUniChar::value_type kKeptByteFirst = 0x100000;
constexpr wxUniChar::value_type kKeptByteEnd = kKeptByteFirst + 0x100;

const wxMBConvUTF8& PathEncoding()
{
    static const wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

} // namespace

namespace FilePathText
{

wxString FromBytes(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    return wxString(bytes.data(), PathEncoding(), bytes.size());
}

std::string ToBytes(const wxString& path)
{
    const wxCharBuffer bytes = path.mb_str(PathEncoding());
    return bytes.data() != nullptr ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString FromToolkit(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    if (path.empty() || bytes.data() == nullptr || bytes.length() == 0)
        return path;
    return FromBytes(std::string_view(bytes.data(), bytes.length()));
}

wxString ToToolkit(const wxString& path)
{
    const std::string bytes = ToBytes(path);
    if (bytes.empty())
        return path;
    const wxString converted(bytes.data(), *wxConvFileName, bytes.size());
    // Bytes the toolkit's conversion cannot take stay as they are shown.
    return converted.empty() ? ForDisplay(path) : converted;
}

wxString ForDisplay(const wxString& path)
{
    wxString shown;
    shown.reserve(path.length());
    for (const wxUniChar c : path) {
        const wxUniChar::value_type code = c.GetValue();
        shown += code >= kKeptByteFirst && code < kKeptByteEnd ? wxUniChar(0xFFFD) : c;
    }
    return shown;
}

wxString ForMessage(const wxString& path)
{
    const wxString shown = ForDisplay(path);
    if (shown.length() <= kMessageLength)
        return shown;
    const size_t head = (kMessageLength - 1) / 2;
    const size_t tail = kMessageLength - 1 - head;
    return shown.Left(head) + wxUniChar(0x2026) + shown.Right(tail);
}

} // namespace FilePathText
