// Following the file on show on disk: however a program writes it anew, the view shows the
// new model once it is whole, turned as before, and never a part of it; the switch in the
// view menu is kept in the store.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "scene/COPGLFace.h"
#include "stl/LoadModelLikeDocument.h"

#include <wx/menu.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using namespace apptest;

namespace
{

// Truncates and writes the whole contents at once, so the file is short only until the single
// write ends.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Loads an example the same way the document does and returns its facet count, or -1 if loading
// fails. Tests compare this with the count on show.
int FacetsOf(const std::string& example)
{
    zuReadSTL reader;
    return LoadModelLikeDocument(ExamplePath(example).c_str(), reader, nullptr) ? reader.facetCount
                                                                                : -1;
}

// How a program puts the new contents at path.
enum class Writer { inPlace, renameOver, deleteAndCreate, slowPieces };

// The ways differ in what the view can meet. inPlace truncates the same file, renameOver swaps in
// a complete file in one rename, and deleteAndCreate leaves a moment with no file. slowPieces
// leaves a partly written file on disk between flushes.
void WriteAnew(Writer writer, const std::string& path, const std::string& bytes)
{
    switch (writer) {
    case Writer::inPlace:
        Write(path, bytes);
        break;
    case Writer::renameOver:
        Write(path + ".tmp", bytes);
        std::filesystem::rename(path + ".tmp", path);
        break;
    case Writer::deleteAndCreate:
        std::filesystem::remove(path);
        Write(path, bytes);
        break;
    case Writer::slowPieces: {
        // Pauses shorter than the moment the file must stay the same.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Adding 1 keeps the piece above zero for files shorter than 6 bytes and caps the writes
        // at six. For example, 600 bytes gives pieces of 101, written as five full pieces and a
        // last piece of 95.
        const size_t piece = bytes.size() / 6 + 1;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            // The min cuts the last piece to the bytes that are left.
            out.write(bytes.data() + at,
                      static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
            out.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        break;
    }
    }
}

} // namespace

// Parameterised by the way the file is rewritten; model holds the path of the copy that the view
// follows.
class FollowFile : public ViewerTest, public ::testing::WithParamInterface<Writer>
{
  protected:
    void StartOnBracket()
    {
        model = CopyExample(dir, "bracket_binary.stl", "model.stl");
        ASSERT_TRUE(Start({model}));
        ASSERT_TRUE(WaitForFirstFrame());
    }
    int ShownFacets() const
    {
        // Anything other than exactly one face counts as 0, so a cleared or empty scene shows up
        // in the sampled counts as a value of its own.
        if (view->m_render.faceList.count() != 1)
            return 0;
        return static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get())
            ->mesh->FacetCount();
    }

    std::string model;
};

TEST_P(FollowFile, TheNewModelIsShownWholeAndTurnedAsBefore)
{
    StartOnBracket();
    ASSERT_TRUE(Checked(ID_VIEW_AUTO_RELOAD)) << "on by default";
    const int before = ShownFacets();
    const int after = FacetsOf("gear_binary.stl");
    ASSERT_NE(before, after);
    // The person turned the model.
    double turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    std::copy(std::begin(turned), std::end(turned), view->m_render.viewInfo.rotation);

    std::atomic<bool> written{false};
    // The write runs on its own thread so the event loop keeps pumping and sampling the view while
    // the file changes. written is atomic because the pump loop reads it.
    std::thread writer([&] {
        WriteAnew(GetParam(), model, ReadWhole(ExamplePath("gear_binary.stl")));
        written = true;
    });
    std::set<int> seen;
    // Every pass records the facet count on show. The wait ends only once the writer has finished
    // and the gear is shown.
    const bool shown = PumpUntil([&] {
        seen.insert(ShownFacets());
        return written && ShownFacets() == after;
    });
    writer.join();
    EXPECT_TRUE(shown);
    // Any count other than the bracket's or the gear's, including 0 for an emptied scene, would
    // mean a partial file or a cleared view was shown.
    EXPECT_EQ(seen, (std::set<int>{before, after})) << "no part of the file was ever shown";
    EXPECT_TRUE(std::equal(std::begin(turned), std::end(turned),
                           std::begin(view->m_render.viewInfo.rotation)));
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(model));
    EXPECT_TRUE(prompts.messages.empty());
}

std::string WriterName(const ::testing::TestParamInfo<Writer>& info)
{
    // Indexed by the enum's value, so this order must match the order of Writer.
    static const char* const names[] = {"InPlace", "RenameOver", "DeleteAndCreate", "SlowPieces"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Writers, FollowFile,
                         ::testing::Values(Writer::inPlace, Writer::renameOver,
                                           Writer::deleteAndCreate, Writer::slowPieces),
                         WriterName);

// Reuses the fixture through TEST_F; its tests never call GetParam.
class FollowSwitch : public FollowFile
{
};

// A missing file, and a file of 84 zero bytes with no facets, each leave the bracket on show for a
// full second. A whole file written afterwards is still picked up.
TEST_F(FollowSwitch, AFileDeletedOrEmptiedKeepsTheModelOnShow)
{
    StartOnBracket();
    const int before = ShownFacets();
    std::filesystem::remove(model);
    EXPECT_FALSE(PumpUntil([&] { return ShownFacets() != before; }, std::chrono::seconds(1)));
    Write(model, std::string(84, '\0')); // a binary file without facets
    EXPECT_FALSE(PumpUntil([&] { return ShownFacets() != before; }, std::chrono::seconds(1)));
    Write(model, ReadWhole(ExamplePath("sphere_binary.stl")));
    EXPECT_TRUE(PumpUntil([&] { return ShownFacets() == FacetsOf("sphere_binary.stl"); }));
}

// Switching off writes "0" under ETC/AUTORELOAD, and a rewrite is then ignored for a second. After
// a restart the switch is still off. Turned on again, it writes "1" and the next rewrite is shown.
TEST_F(FollowSwitch, SwitchedOffNothingFollowsAndTheChoiceIsKept)
{
    StartOnBracket();
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_VIEW_AUTO_RELOAD);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8("ファイル更新時、自動で再読み込みする"));
    EXPECT_TRUE(item->IsCheckable());
    Command(ID_VIEW_AUTO_RELOAD);
    EXPECT_FALSE(Checked(ID_VIEW_AUTO_RELOAD));
    EXPECT_EQ(StoreValue("ETC", "AUTORELOAD"), "0");
    const int before = ShownFacets();
    Write(model, ReadWhole(ExamplePath("gear_binary.stl")));
    EXPECT_FALSE(PumpUntil([&] { return ShownFacets() != before; }, std::chrono::seconds(1)));

    // Off at the next start too; switched on again, the file is followed once more.
    Stop();
    ASSERT_TRUE(Start({model}));
    EXPECT_FALSE(Checked(ID_VIEW_AUTO_RELOAD));
    Command(ID_VIEW_AUTO_RELOAD);
    EXPECT_TRUE(Checked(ID_VIEW_AUTO_RELOAD));
    EXPECT_EQ(StoreValue("ETC", "AUTORELOAD"), "1");
    Write(model, ReadWhole(ExamplePath("sphere_binary.stl")));
    EXPECT_TRUE(PumpUntil([&] { return ShownFacets() == FacetsOf("sphere_binary.stl"); }));
}

// The gear written while following was off appears as soon as the switch is turned back on, with
// no further write needed.
TEST_F(FollowSwitch, SwitchedBackOnAChangeMadeWhileOffIsShown)
{
    StartOnBracket();
    Command(ID_VIEW_AUTO_RELOAD);
    ASSERT_FALSE(Checked(ID_VIEW_AUTO_RELOAD));
    const int before = ShownFacets();
    Write(model, ReadWhole(ExamplePath("gear_binary.stl")));
    EXPECT_FALSE(PumpUntil([&] { return ShownFacets() != before; }, std::chrono::seconds(1)));
    Command(ID_VIEW_AUTO_RELOAD);
    EXPECT_TRUE(PumpUntil([&] { return ShownFacets() == FacetsOf("gear_binary.stl"); }));
    EXPECT_TRUE(prompts.messages.empty());
}

// The model lives in a subfolder, so removing and recreating the whole folder tests following past
// the loss of the folder itself, not only of the file.
TEST_F(FollowSwitch, AFolderDeletedAndMadeAgainIsFollowedStill)
{
    const std::string folder = dir.File("exports");
    std::filesystem::create_directory(folder);
    model = folder + "/model.stl";
    std::filesystem::copy_file(ExamplePath("bracket_binary.stl"), model);
    ASSERT_TRUE(Start({model}));
    ASSERT_TRUE(WaitForFirstFrame());
    // An exporter that clears its output folder and writes it anew.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    Write(model, ReadWhole(ExamplePath("gear_binary.stl")));
    EXPECT_TRUE(PumpUntil([&] { return ShownFacets() == FacetsOf("gear_binary.stl"); }));
    // And the file is followed from then on.
    Write(model, ReadWhole(ExamplePath("sphere_binary.stl")));
    EXPECT_TRUE(PumpUntil([&] { return ShownFacets() == FacetsOf("sphere_binary.stl"); }));
    EXPECT_TRUE(prompts.messages.empty());
}
