/*
 * Builds the key-file texts of the desktop entry, the MIME package and the thumbnailer entry,
 * escaping the executable path at two levels: Exec quoting as the desktop entry rules ask, then
 * the key file's own backslash escape. IsRegistrablePath is the precondition for the texts, and a
 * path it accepts is absolute, UTF-8 and free of control characters, so neither escaping step ever
 * meets a newline. ExecLine joins the quoted executable and its field codes, and each whole text
 * carries both the TryExec path, escaped only as a string, and that Exec line.
 */
#include "app/desktop/DesktopFiles.h"

#include <cstring>

namespace
{

// Characters an Exec argument may only hold inside double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Inside the quotes these four still need a backslash.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// Length of the UTF-8 sequence starting at text[0], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte picks the sequence length and the smallest code point that length may encode;
    // leads 0xC0, 0xC1 and above 0xF4 fall to the final branch.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned int lowest = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected rather than read past its end.
    if (text.size() < length)
        return 0;
    // The mask keeps the lead's payload bits. Example: C3 A9 gives length 2, mask 0x1F, code 0x03
    // << 6 | 0x29 = 0xE9, which is at least 0x80, so 2 is returned.
    unsigned int code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

std::string ExecLine(std::string_view executable, const char* arguments)
{
    std::string line = "Exec=";
    // GLib looks for the program before it turns "%%" back into "%", so a path holding "%"
    // is handed to a shell as an argument (never as code) that starts it.
    if (executable.find('%') != std::string_view::npos) {
        // The shell gets the real path as $0 and the field codes' expansions as "$@", and execs
        // the program with them.
        line += "/bin/sh -c ";
        line += QuoteExecArgument("exec \"$0\" \"$@\"");
        line += ' ';
    }
    line += QuoteExecArgument(executable);
    line += arguments;
    return line;
}

} // namespace

bool IsRegistrablePath(std::string_view executable, std::string* reason)
{
    const char* problem = nullptr;
    if (executable.empty() || executable[0] != '/')
        problem = "not an absolute path";
    for (std::size_t i = 0; problem == nullptr && i < executable.size();) {
        const unsigned char c = static_cast<unsigned char>(executable[i]);
        // Checked before UTF-8, since control bytes below 0x80 would pass as one-byte sequences.
        if (c < 0x20 || c == 0x7F) {
            problem = "the path holds a control character";
            break;
        }
        const std::size_t length = Utf8SequenceLength(executable.substr(i));
        // A zero length leaves i unchanged, and the loop stops because problem is now set.
        if (length == 0)
            problem = "the path is not UTF-8";
        i += length;
    }
    // reason may be null when only the verdict is wanted.
    if (problem != nullptr && reason != nullptr) {
        *reason = std::string(executable) + ": " + problem;
    }
    return problem == nullptr;
}

std::string QuoteExecArgument(std::string_view argument)
{
    // Example: "/opt/my app/run" holds a space and comes out as "/opt/my app/run" in double
    // quotes; "/opt/a%b" holds nothing reserved and comes out unquoted as "/opt/a%%b".
    const bool quote = argument.find_first_of(kReserved) != std::string_view::npos;
    std::string quoted;
    if (quote)
        quoted += '"';
    for (const char c : argument) {
        // "%" is doubled whether quoted or not and skips both backslash steps below.
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        // The quoting backslash is itself a key file escape, hence written twice.
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos)
            quoted += "\\\\";
        // A backslash is reserved, so it appears only inside quotes, where it gains a quoting
        // backslash and then both are doubled: one backslash becomes four.
        if (c == '\\')
            quoted += "\\\\";
        else
            quoted += c;
    }
    if (quote)
        quoted += '"';
    return quoted;
}

std::string EscapeKeyFileString(std::string_view value)
{
    // Only backslashes are escaped; newlines and tabs cannot reach here from a path
    // IsRegistrablePath accepts.
    std::string escaped;
    for (const char c : value) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string DesktopEntryExecLine(std::string_view executable)
{
    return ExecLine(executable, " %f");
}

std::string ThumbnailerExecLine(std::string_view executable)
{
    return ExecLine(executable, " --thumbnail %s %i %o");
}

std::string DesktopEntryText(std::string_view executable)
{
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.4\n"
                       "Name=Triglance\n"
                       "GenericName=STL Viewer\n"
                       "GenericName[ja]=STL ビューア\n"
                       "Comment=View STL models\n"
                       "Comment[ja]=STL モデルを表示します\n"
                       "TryExec=";
    // TryExec is a plain string value, so it takes the key-file escape but no Exec quoting.
    text += EscapeKeyFileString(executable);
    text += '\n';
    text += DesktopEntryExecLine(executable);
    text += "\n"
            "Icon=triglance\n"
            "Terminal=false\n"
            "Categories=Graphics;Viewer;3DGraphics;\n"
            "MimeType=model/stl;\n"
            "Keywords=STL;3D;mesh;model;\n";
    return text;
}

std::string MimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"model/stl\">\n"
           "    <comment>STL 3D model</comment>\n"
           "    <comment xml:lang=\"ja\">STL 3D モデル</comment>\n"
           "    <glob pattern=\"*.stl\"/>\n"
           "    <glob pattern=\"*.STL\" case-sensitive=\"true\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string ThumbnailerText(std::string_view executable)
{
    std::string text = "[Thumbnailer Entry]\n"
                       "TryExec=";
    text += EscapeKeyFileString(executable);
    text += '\n';
    text += ThumbnailerExecLine(executable);
    text += "\n"
            "MimeType=model/stl;\n";
    return text;
}
