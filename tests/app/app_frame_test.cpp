// The main frame: its menus with their exact texts, the keys, the pane's show/hide item, the
// About box, and commands refused when their update rule greys them.
#include "AppTestSupport.h"

#include "app/CAboutDlg.h"
#include "app/MainMenu.h"
#include "app/Resource.h"

#include <wx/stattext.h>

#include <memory>

using namespace apptest;

namespace
{

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// One menu as "label" lines, "-" for separators, submenus indented.
std::vector<wxString> Describe(wxMenu& menu, const wxString& indent = "")
{
    std::vector<wxString> lines;
    // Items come out in menu order: a separator becomes "-", and a submenu's items follow their
    // parent item, indented two more spaces per level. For example, the view menu's pane list
    // yields "  Rendering Parameter".
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            lines.push_back(indent + "-");
            continue;
        }
        // GetItemLabel keeps the mnemonic "&" and the accelerator after the tab, so the expected
        // texts below must carry both.
        lines.push_back(indent + item->GetItemLabel());
        if (item->GetSubMenu() != nullptr) {
            for (const wxString& line : Describe(*item->GetSubMenu(), indent + "  "))
                lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

class Frame : public ViewerTest
{
};

TEST_F(Frame, TheMenuBarCarriesEveryItemWithItsText)
{
    ASSERT_TRUE(Start());
    wxMenuBar* bar = frame->GetMenuBar();
    // This is an assertion so that GetMenu(3) further down is never reached on a shorter bar.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), U("ファイル(&F)"));
    EXPECT_EQ(bar->GetMenuLabel(1), U("編集(&E)"));
    EXPECT_EQ(bar->GetMenuLabel(2), U("表示(&V)"));
    EXPECT_EQ(bar->GetMenuLabel(3), U("ヘルプ(&H)"));
    const std::vector<wxString> file = {U("開く(&O)...\tCtrl+O"),
                                        U("次のファイル(&N)\tPgDn"),
                                        U("前のファイル(&R)\tPgUp"),
                                        "-",
                                        U("印刷(&P)...\tCtrl+P"),
                                        U("印刷プレビュー(&V)"),
                                        U("プリンターの設定..."),
                                        "-",
                                        U("最近使ったファイル"),
                                        "-",
                                        U("アプリケーションの終了(&X)\tCtrl+Q")};
    EXPECT_EQ(Describe(*bar->GetMenu(0)), file);
    EXPECT_EQ(Describe(*bar->GetMenu(1)), std::vector<wxString>{U("コピー(&C)\tCtrl+C")});
    // The customize entry follows the pane list, as in a pane's context menu.
    const std::vector<wxString> view = {U("パラメータ ウィンドウ(&T)"),
                                        "  Rendering Parameter",
                                        "  -",
                                        U("  カスタマイズ..."),
                                        "-",
                                        U("プレビュー(再描画)(&P)\tF5"),
                                        U("BMPファイル出力(&B)"),
                                        U("視点を戻す\tHome"),
                                        "-",
                                        U("パラメータ変更時、再描画する(&R)"),
                                        U("ファイル更新時、自動で再読み込みする")};
    EXPECT_EQ(Describe(*bar->GetMenu(2)), view);
    EXPECT_EQ(Describe(*bar->GetMenu(3)),
              std::vector<wxString>{U("バージョン情報 TRIGLANCE(&A)...")});
    // Only these two items have their help strings pinned; the others are checked by label alone.
    EXPECT_EQ(bar->GetMenu(0)->FindItem(ID_FILE_OPEN)->GetHelp(), U("既存のファイルを開く"));
    EXPECT_EQ(bar->GetMenu(2)->FindItem(ID_VIEW_PREVIEW)->GetHelp(), U("再描画を行う。"));
}

TEST_F(Frame, TheKeysMapToTheirCommands)
{
    ASSERT_TRUE(Start());
    wxAcceleratorTable* keys = frame->GetAcceleratorTable();
    ASSERT_TRUE(keys->IsOk());
    struct Key {
        int flags;
        int code;
        int command;
    };
    // Undo, cut, copy and paste each have two entries: a Ctrl key and an older alternate
    // (Alt+Backspace, Shift+Delete, Ctrl+Insert, Shift+Insert). Each pair must map to the same
    // command.
    const Key table[] = {
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},         {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
        {wxACCEL_CTRL, 'S', ID_FILE_SAVE},        {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
        {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},        {wxACCEL_CTRL, 'X', ID_EDIT_CUT},
        {wxACCEL_CTRL, 'C', ID_EDIT_COPY},        {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
        {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},    {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
        {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY}, {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},   {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
    };
    for (const Key& key : table) {
        // The event is filled in field by field from the wxACCEL bits. wxACCEL_NORMAL sets none of
        // them, so F6 is looked up with no modifier held. The key code streamed on failure names
        // the entry that failed.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key.code;
        event.m_controlDown = (key.flags & wxACCEL_CTRL) != 0;
        event.m_altDown = (key.flags & wxACCEL_ALT) != 0;
        event.m_shiftDown = (key.flags & wxACCEL_SHIFT) != 0;
        EXPECT_EQ(keys->GetCommand(event), key.command) << key.code;
    }
}

TEST_F(Frame, ADisabledCommandIsNotCarriedOutWhateverSendsIt)
{
    ASSERT_TRUE(Start());
    // Copy with no file is grey; the key still reaches the frame and must be refused there.
    bool copied = false;
    // The handler on the document only records whether the copy command got through to it.
    doc->Bind(
        wxEVT_MENU, [&copied](wxCommandEvent&) { copied = true; }, ID_EDIT_COPY);
    // No file is open yet, so the copy command must stop before the handler.
    Command(ID_EDIT_COPY);
    EXPECT_FALSE(copied);
    // Once a model is open, the same command reaches the handler.
    ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(ExamplePath("sphere_binary.stl"))));
    Command(ID_EDIT_COPY);
    EXPECT_TRUE(copied);
}

TEST_F(Frame, ThePaneItemHidesAndShowsThePane)
{
    ASSERT_TRUE(Start());
    // The pane starts out shown, so its item starts checked. Each command then flips both the pane
    // and the check.
    EXPECT_TRUE(Checked(ID_VIEW_PROPERTIESWND));
    Command(ID_VIEW_PROPERTIESWND);
    EXPECT_FALSE(frame->IsParameterPaneShown());
    EXPECT_FALSE(Checked(ID_VIEW_PROPERTIESWND));
    Command(ID_VIEW_PROPERTIESWND);
    EXPECT_TRUE(frame->IsParameterPaneShown());
    EXPECT_TRUE(Checked(ID_VIEW_PROPERTIESWND));
}

TEST_F(Frame, NextPaneMovesTheFocusBetweenViewAndPane)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFirstFrame());
    // Focus starts on the canvas, and pending events are pumped so the focus change has settled
    // before next-pane is sent.
    view->GetCanvas()->SetFocus();
    PumpPending();
    Command(ID_NEXT_PANE);
    PumpPending();
    // The pane hands its focus on to its grid.
    wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(frame->GetParameterPane()->IsDescendant(focus));
    // The focus must land inside the pane, on one of its children, not on the pane window itself.
    EXPECT_NE(focus, frame->GetParameterPane());
    Command(ID_PREV_PANE);
    PumpPending();
    EXPECT_EQ(wxWindow::FindFocus(), view->GetCanvas());
}

TEST_F(Frame, TheAboutBoxShowsNameVersionAndNoticeInAJapaneseFont)
{
    ASSERT_TRUE(Start());
    std::vector<wxString> texts;
    wxString caption;
    wxFont font;
    // The hook runs while the box is modal, so its title, font and static texts are read before it
    // closes. Only direct children are searched.
    prompts.onModal = [&](wxDialog& dialog) {
        caption = dialog.GetTitle();
        font = dialog.GetFont();
        for (wxWindow* child : dialog.GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabelText());
        }
    };
    Command(ID_APP_ABOUT);
    EXPECT_EQ(prompts.modalCount, 1);
    EXPECT_EQ(caption, U("バージョン情報 TRIGLANCE"));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Triglance, Version 1.3");
    // The notice only has to be present; its wording is not pinned.
    EXPECT_FALSE(texts[1].empty());
    EXPECT_EQ(font.GetPointSize(), 9);
    EXPECT_EQ(font.GetFaceName(), CAboutDlg::FontFaceName());
}

TEST_F(Frame, ExitClosesTheFrame)
{
    ASSERT_TRUE(Start());
    Command(ID_APP_EXIT);
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
    running = false;
    App().ExitInstance();
    EXPECT_NE(StoreValue("Workspace", "Width"), "<none>");
}
