// Page Down and Page Up step through the STL files of the folder on show: natural order
// without case, other files skipped, wrapping at both ends.
#include "AppTestSupport.h"

#include "app/FolderNeighbours.h"
#include "app/MainMenu.h"
#include "app/Resource.h"

#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace apptest;

// Each case checks NaturalLess against the expected order: a run of digits compares by its number,
// so "part2" comes before "part10" and "x9y" before "x10a". Letters compare without case, and
// leading zeros do not count. A name that begins another sorts first, and equal names are not less
// than each other.
TEST(FolderOrder, NamesCompareAsPeopleCount)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    for (const Case& c : {
             Case{"part2.stl", "part10.stl", true},
             Case{"part10.stl", "part2.stl", false},
             Case{"Part1.stl", "part2.stl", true},  // case does not count
             Case{"part02.stl", "part3.stl", true}, // nor do leading zeros
             Case{"a.stl", "a1.stl", true},
             Case{"B.stl", "a.stl", false},
             Case{"x9y.stl", "x10a.stl", true},
             Case{"same.stl", "same.stl", false},
         }) {
        EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

class FolderStep : public ViewerTest
{
  protected:
    // Copies an example model into the test folder under the given name and returns its path, so
    // several files with different facet counts can share one folder.
    std::string Make(const std::string& name, const char* example = "bracket_binary.stl")
    {
        return CopyExample(dir, example, name);
    }
    // The name of the file on show, as bytes (the toolkit's own conversion of file names).
    std::string Shown() const
    {
        // fn_str goes through the toolkit's own file-name conversion, and taking data and length
        // keeps bytes that are not UTF-8, so a name such as "b\xff.stl" compares byte for byte.
        const wxCharBuffer bytes = doc->m_strFilePath.fn_str();
        return std::filesystem::path(std::string(bytes.data(), bytes.length())).filename().string();
    }
};

// Each of the three files holds a different example model, so the facet count at the end shows
// which file was really loaded and not only which name is on show.
TEST_F(FolderStep, NextAndPreviousFollowTheOrderAndWrapAround)
{
    const std::string start = Make("part2.STL");
    Make("part10.stl", "gear_binary.stl");
    Make("Part1.stl", "sphere_binary.stl");
    // None of these is an STL file of the folder.
    Make("notes.txt");
    // Neither of these ends in ".stl": one is a text file and the other ends in ".bak". The
    // directory "folder.stl" is left out because it is not a file, even though its name matches.
    Make("part3.stl.bak");
    std::filesystem::create_directory(dir.File("folder.stl"));
    ASSERT_EQ(StlFilesInFolder(dir.path),
              (std::vector<std::string>{"Part1.stl", "part2.STL", "part10.stl"}));

    ASSERT_TRUE(Start({start}));
    ASSERT_TRUE(WaitForFirstFrame());
    struct Step {
        int command;
        const char* shown;
    };
    // Starting on part2.STL, two steps forward wrap from part10 to Part1, and three steps back
    // wrap from Part1 to part10 and end on Part1, which is the sphere.
    for (const Step& step : {Step{ID_FILE_NEXT, "part10.stl"}, Step{ID_FILE_NEXT, "Part1.stl"},
                             Step{ID_FILE_PREV, "part10.stl"}, Step{ID_FILE_PREV, "part2.STL"},
                             Step{ID_FILE_PREV, "Part1.stl"}}) {
        Command(step.command);
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(step.shown) + " - Triglance");
        // Each step also puts the newly shown file at the top of the recent-file history.
        EXPECT_EQ(manager->GetHistoryFile(0), doc->m_strFilePath);
    }
    // The sphere on show now, with its own facets.
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    EXPECT_EQ(face->mesh->FacetCount(), 3968);
    EXPECT_TRUE(prompts.messages.empty());
}

// The text file does not count, so both directions come back to the only STL file.
TEST_F(FolderStep, AFolderWithOneFileStaysOnIt)
{
    const std::string only = Make("only.stl");
    Make("readme.txt");
    ASSERT_TRUE(Start({only}));
    for (int command : {ID_FILE_NEXT, ID_FILE_PREV}) {
        Command(command);
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(only));
    }
}

// The file on show is removed after it opens. The step still finds its neighbours by where "b.stl"
// would stand in the order: "a.stl" going back, and "c.stl" for a step of 1 forward.
TEST_F(FolderStep, AFileDeletedSinceStepsFromWhereItStood)
{
    const std::string b = Make("b.stl");
    Make("a.stl");
    Make("c.stl");
    ASSERT_TRUE(Start({b}));
    std::filesystem::remove(b);
    Command(ID_FILE_PREV);
    EXPECT_EQ(Shown(), "a.stl");
    EXPECT_EQ(NeighbourStlFile(b, 1), dir.File("c.stl"));
}

// With no file open, both commands are disabled. After a restart with a model open they are
// enabled, and they sit in the first menu with PgDn and PgUp bound without modifiers.
TEST_F(FolderStep, CommandsAreInTheFileMenuWithTheirKeysAndNeedAFile)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Enabled(ID_FILE_NEXT));
    EXPECT_FALSE(Enabled(ID_FILE_PREV));
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* fileMenu = bar->GetMenu(0);
    for (auto [id, label] : {std::pair{ID_FILE_NEXT, "次のファイル(&N)\tPgDn"},
                             std::pair{ID_FILE_PREV, "前のファイル(&R)\tPgUp"}}) {
        wxMenuItem* item = fileMenu->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(label));
    }
    const auto keys = MainAcceleratorEntries();
    for (auto [key, id] :
         {std::pair{WXK_PAGEDOWN, ID_FILE_NEXT}, std::pair{WXK_PAGEUP, ID_FILE_PREV}})
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const wxAcceleratorEntry& entry) {
            return entry.GetKeyCode() == key && entry.GetFlags() == wxACCEL_NORMAL &&
                   entry.GetCommand() == id;
        }));
    Stop();
    ASSERT_TRUE(Start({CopyExample(dir, "gear_binary.stl", "gear.stl")}));
    EXPECT_TRUE(Enabled(ID_FILE_NEXT));
    EXPECT_TRUE(Enabled(ID_FILE_PREV));
}

// The title shows the byte that is not UTF-8 as U+FFFD, while Shown() keeps the raw byte. The
// gear's facet count proves the file itself was read, and the next step wraps back to "a.stl".
TEST_F(FolderStep, ANameThatIsNotUtf8IsSteppedOnto)
{
    const std::string start = Make("a.stl");
    Make("b\xff.stl", "gear_binary.stl");
    ASSERT_TRUE(Start({start}));
    Command(ID_FILE_NEXT);
    // The streamed message is built only if the expectation fails, that is, only when a message
    // exists to read.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].utf8_string();
    EXPECT_EQ(Shown(), "b\xff.stl");
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("b\uFFFD.stl - Triglance"));
    auto* face = static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get());
    EXPECT_EQ(face->mesh->FacetCount(), 4352) << "the gear's facets";
    Command(ID_FILE_NEXT);
    EXPECT_EQ(Shown(), "a.stl");
}

// "b.stl" is 84 zero bytes: a binary STL header whose facet count is zero. The step onto it shows
// one message naming the file, and "a.stl", the title and the one-entry history all stay as they
// were. The next step lands on "c.stl" without a second message.
TEST_F(FolderStep, AFileThatCannotBeShownIsNamedAndTheNextStepGoesPastIt)
{
    const std::string start = Make("a.stl");
    std::ofstream(dir.File("b.stl"), std::ios::binary) << std::string(84, '\0');
    Make("c.stl", "sphere_binary.stl");
    ASSERT_TRUE(Start({start}));
    const wxString title = frame->GetTitle();
    Command(ID_FILE_NEXT);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].Contains(wxString::FromUTF8(dir.File("b.stl"))));
    EXPECT_TRUE(prompts.messages[0].Contains("no facets"));
    EXPECT_EQ(Shown(), "a.stl");
    EXPECT_EQ(frame->GetTitle(), title);
    EXPECT_EQ(manager->GetHistoryFilesCount(), 1u);
    Command(ID_FILE_NEXT);
    EXPECT_EQ(Shown(), "c.stl");
    EXPECT_EQ(prompts.messages.size(), 1u);
}
