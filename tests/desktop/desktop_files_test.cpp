// The desktop entry's texts: quoting of the program's path, the paths that cannot be written
// into an entry, and the entries read back by the desktop entry rules.
#include "DesktopTestSupport.h"

#include "app/desktop/DesktopFiles.h"

namespace
{

using namespace desktoptest;

TEST(QuoteExecArgument, QuotesReservedCharactersAndEscapesForTheKeyFile)
{
    // Expected texts are as they stand in the file: a backslash that quotes inside "..." is
    // itself escaped for the key file, so a literal backslash takes four.
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/usr/bin/triglance", "/usr/bin/triglance"},
        {"/opt/my app/triglance", "\"/opt/my app/triglance\""},
        {"/a$b", "\"/a\\\\$b\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a`b", "\"/a\\\\`b\""},
        {"/a'b", "\"/a'b\""},
        {"/a~b(c)#d;e&f|g*h?i<j>k", "\"/a~b(c)#d;e&f|g*h?i<j>k\""},
        {"/a\tb", "\"/a\tb\""},
        {"/a%b", "/a%%b"},
        {"/a b%c", "\"/a b%%c\""},
        {"/a=b/c-d_e.f+g,h", "/a=b/c-d_e.f+g,h"},
        {"/モデル/triglance", "/モデル/triglance"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted) << c.argument;
}

TEST(IsRegistrablePath, AcceptsAbsoluteUtf8PathsWithoutControlCharacters)
{
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {"/usr/bin/triglance", true},
        {"/opt/我 \"$`\\%/triglance", true},
        {"/emoji/\xF0\x9F\x98\x80", true},
        {"", false},
        {"bin/triglance", false},
        {"/a\nb", false},
        {"/a\rb", false},
        {"/a\x7F", false},
        {std::string("/a\0b", 4), false},
        {"/latin1/\xE9", false},
        {"/overlong/\xC0\xAF", false},
        {"/surrogate/\xED\xA0\x80", false},
        {"/beyond/\xF4\x90\x80\x80", false},
        {"/cut/\xE6\x88", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(IsRegistrablePath(c.path, &reason), c.accepted) << c.path;
        EXPECT_EQ(reason.empty(), c.accepted) << reason;
    }
}

TEST(DesktopEntryText, ReadsBackToTheProgramAndTheFile)
{
    for (const std::string executable :
         {"/usr/bin/triglance", "/opt/we ird $x `y` \"q\" 's' back\\slash %20 %f ~(a)#;&|*?<>/t",
          "/home/ユーザー/bin/triglance"}) {
        const std::string entry = DesktopEntryText(executable);
        const std::vector<std::string> argv =
            ExpandExec(KeyFileValue(entry, "Exec"), {{"%f", "/m/a model.stl"}});
        ASSERT_FALSE(argv.empty());
        // Run as a desktop would, the words start the program on the file (through a shell
        // that is given the path as an argument when the path holds a "%").
        const std::vector<std::string> tail(argv.end() - 2, argv.end());
        EXPECT_EQ(tail, (std::vector<std::string>{executable, "/m/a model.stl"})) << entry;
        if (argv.size() > 2) {
            EXPECT_EQ(argv, (std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" \"$@\"",
                                                      executable, "/m/a model.stl"}));
        }
        EXPECT_EQ(KeyFileValue(entry, "TryExec"), executable);
        EXPECT_EQ(KeyFileValue(entry, "Icon"), "triglance");
        EXPECT_EQ(KeyFileValue(entry, "MimeType"), "model/stl;");
        EXPECT_EQ(KeyFileValue(entry, "Categories"), "Graphics;Viewer;3DGraphics;");

        const std::string thumbnailer = ThumbnailerText(executable);
        const std::vector<std::string> thumb = ExpandExec(
            KeyFileValue(thumbnailer, "Exec"), {{"%s", "128"}, {"%i", "/in.stl"}, {"%o", "/o"}});
        ASSERT_GE(thumb.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(thumb.end() - 5, thumb.end()),
                  (std::vector<std::string>{executable, "--thumbnail", "128", "/in.stl", "/o"}));
    }
}

TEST(MimePackageText, NamesTheStlTypeAndBothGlobs)
{
    const std::string text = MimePackageText();
    EXPECT_NE(text.find("<mime-type type=\"model/stl\">"), std::string::npos);
    EXPECT_NE(text.find("pattern=\"*.stl\""), std::string::npos);
    EXPECT_NE(text.find("pattern=\"*.STL\""), std::string::npos);
}

} // namespace
