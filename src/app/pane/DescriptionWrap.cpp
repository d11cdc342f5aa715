/*
 * Wraps each of the text's own lines separately and joins them with the line breaks they had. A
 * line is first cut into pieces, and pieces are packed greedily: a new line starts when measure
 * says the next piece would go past width. Spaces left at the end of a broken line are removed.
 */
#include "app/pane/DescriptionWrap.h"

#include <vector>

namespace
{

bool IsWordCharacter(wxUniChar c)
{
    // Every ASCII character but space and newline, punctuation included, so a run like "v1.2"
    // stays whole.
    return c.IsAscii() && c != ' ' && c != '\n';
}

// Characters that must not begin a line.
bool ClosesAPhrase(wxUniChar c)
{
    static const wxString closers = wxString::FromUTF8("、。，．）」』！？・：；,.)!?:;");
    return closers.Find(c) != wxNOT_FOUND;
}

// The pieces a line may break between: a Latin word with the spaces after it, or one other
// character with the closing punctuation after it.
std::vector<wxString> Pieces(const wxString& line)
{
    std::vector<wxString> pieces;
    size_t i = 0;
    while (i < line.length()) {
        wxString piece;
        if (IsWordCharacter(line[i])) {
            while (i < line.length() && IsWordCharacter(line[i]))
                piece += line[i++];
        } else {
            piece += line[i++];
        }
        // Following spaces and closers join the piece before them, so a break never leaves them at
        // a line's start: "AB、C" gives "AB、" and "C".
        while (i < line.length() && (line[i] == ' ' || ClosesAPhrase(line[i])))
            piece += line[i++];
        pieces.push_back(piece);
    }
    return pieces;
}

wxString WrapLine(const wxString& line, int width,
                  const std::function<int(const wxString&)>& measure)
{
    wxString wrapped;
    wxString current;
    for (const wxString& piece : Pieces(line)) {
        // With current empty, a piece wider than width still takes its own line instead of being
        // cut.
        if (!current.empty() && measure(current + piece) > width) {
            // Strip returns a copy without the trailing spaces; current itself is cleared next.
            wrapped += current.Strip(wxString::trailing) + "\n";
            current.clear();
        }
        current += piece;
    }
    return wrapped + current;
}

} // namespace

wxString WrapDescription(const wxString& text, int width,
                         const std::function<int(const wxString&)>& measure)
{
    wxString wrapped;
    size_t start = 0;
    while (true) {
        // npos marks the last line; substr with npos takes the rest of the text.
        const size_t end = text.find('\n', start);
        wrapped +=
            WrapLine(text.substr(start, end == wxString::npos ? wxString::npos : end - start),
                     width, measure);
        if (end == wxString::npos)
            break;
        wrapped += "\n";
        start = end + 1;
    }
    return wrapped;
}
