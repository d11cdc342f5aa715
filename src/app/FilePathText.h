// Paths are the file system's bytes, which need not be UTF-8. In a wxString the viewer holds
// them as the toolkit's file dialogs hand them over: UTF-8 decoded, and every byte that is not
// part of a UTF-8 character kept as a private-use character, so the same bytes come back for
// open(). Only what is shown to the person replaces those bytes with U+FFFD.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace FilePathText
{

wxString FromBytes(std::string_view bytes);
std::string ToBytes(const wxString& path);
// A path as the toolkit's own file-name conversion gave it (a dialog's answer, a dropped file).
wxString FromToolkit(const wxString& path);
// The path for the toolkit's own file-name conversion (a dialog's folder and name): the
// same bytes reach the file system.
wxString ToToolkit(const wxString& path);

// The path for a title or a menu: kept bytes shown as U+FFFD.
wxString ForDisplay(const wxString& path);
// The path for a message box: shown as for display, and a long one cut in its middle so that
// its start and its end stay (a path without spaces cannot wrap and would widen the box).
wxString ForMessage(const wxString& path);

// Characters ForMessage keeps of a long path, the "…" between its two parts included.
constexpr size_t kMessageLength = 100;

} // namespace FilePathText
