// Breaks a description into lines that fit a width. Japanese has no spaces between words, so
// a line may break after any character, except before closing punctuation (、。) and inside a
// run of Latin letters and digits; the text's own line breaks are kept.
#pragma once

#include <wx/string.h>

#include <functional>

// measure gives the width of a piece of text in pixels.
wxString WrapDescription(const wxString& text, int width,
                         const std::function<int(const wxString&)>& measure);
