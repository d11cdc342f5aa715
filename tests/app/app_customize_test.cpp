// The customization dialog: the pane shown and hidden from it, keys assigned to menu commands,
// refused when taken, taken back, kept in the store and working after the next start.
#include "AppTestSupport.h"

#include "app/CCustomizeDlg.h"
#include "app/KeyBindings.h"
#include "app/Resource.h"
#include "platform/ProfileStore.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace apptest;

namespace
{

// Converts from UTF-8 explicitly, because a plain const char* would go through the current
// locale's conversion and could garble the Japanese labels and messages compared below.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// Clicks a button of the dialog as the person would.
void Click(wxDialog& dialog, int id)
{
    // The button is found by id among the dialog's children. A missing one ends this helper
    // through the assertion instead of being dereferenced as null.
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    // The click goes straight to the button's own handler. As a command event it then rises to the
    // dialog's handlers, the way a real click would, without moving the pointer.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Presses a key in the dialog's new-key field.
void PressInKeyField(wxDialog& dialog, int flags, int code)
{
    wxWindow* field = dialog.FindWindow(CCustomizeDlg::ID_NEW_KEY);
    ASSERT_NE(field, nullptr);
    // Only a key-down is sent, with the modifiers taken from the wxACCEL_ flags. For example,
    // wxACCEL_CTRL | wxACCEL_SHIFT with 'A' sets control and shift down and leaves alt up, which
    // the field then shows as "Ctrl+Shift+A".
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = code;
    press.m_controlDown = (flags & wxACCEL_CTRL) != 0;
    press.m_altDown = (flags & wxACCEL_ALT) != 0;
    press.m_shiftDown = (flags & wxACCEL_SHIFT) != 0;
    press.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(press);
}

// kAboutKey belongs to no command at start. F5 and Ctrl+Q are the program's default keys for
// preview and exit, as the tests below check.
const wxAcceleratorEntry kAboutKey(wxACCEL_CTRL | wxACCEL_SHIFT, 'A');
const wxAcceleratorEntry kPreviewKey(wxACCEL_NORMAL, WXK_F5);
const wxAcceleratorEntry kExitKey(wxACCEL_CTRL, 'Q');

// "flags:code", as the store keeps a key.
std::string Stored(const wxAcceleratorEntry& key)
{
    // kExitKey, for example, becomes the integer value of wxACCEL_CTRL, a colon, and the code of
    // 'Q'. The flags are written as their combined integer, not by name.
    return std::to_string(key.GetFlags()) + ":" + std::to_string(key.GetKeyCode());
}

} // namespace

// The dialog is modal, so every test acts on it from inside prompts.onModal. That hook is called
// with the dialog once it is up, and the command returns after it.
class Customize : public ViewerTest
{
  protected:
    // Opens the dialog and lets act work in it while it is up.
    void InDialog(const std::function<void(CCustomizeDlg&)>& act)
    {
        // Counts the hook's runs, so a command that opens no dialog, or opens it twice, fails the
        // check below.
        int shown = 0;
        // Capturing act and shown by reference holds only while Command runs. The hook is cleared
        // right after, so no later dialog reaches a dangling reference.
        prompts.onModal = [&](wxDialog& dialog) {
            auto* customize = dynamic_cast<CCustomizeDlg*>(&dialog);
            ASSERT_NE(customize, nullptr);
            ++shown;
            act(*customize);
        };
        Command(ID_VIEW_CUSTOMIZE);
        prompts.onModal = nullptr;
        EXPECT_EQ(shown, 1);
    }

    // The label of a command's menu item.
    wxString MenuLabel(int command)
    {
        // FindItem searches every menu of the bar. "(none)" turns a missing item into a failed
        // comparison instead of a crash.
        wxMenuItem* item = frame->GetMenuBar()->FindItem(command);
        return item != nullptr ? item->GetItemLabel() : wxString("(none)");
    }

    // The frame's command for key, 0 when it has none.
    int CommandOfKey(const wxAcceleratorEntry& key)
    {
        // Builds the key event the window would receive and asks the frame's installed accelerator
        // table for its command. This checks what the frame really uses, not what the bindings
        // object holds. wxNOT_FOUND becomes 0 so tests can compare with "no command".
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key.GetKeyCode();
        event.m_controlDown = (key.GetFlags() & wxACCEL_CTRL) != 0;
        event.m_altDown = (key.GetFlags() & wxACCEL_ALT) != 0;
        event.m_shiftDown = (key.GetFlags() & wxACCEL_SHIFT) != 0;
        const int command = frame->GetAcceleratorTable()->GetCommand(event);
        return command == wxNOT_FOUND ? 0 : command;
    }
};

// Commands come in menu order as "Menu > Item". Their count must equal that of the assignable
// commands.
TEST_F(Customize, TheDialogListsTheMenuCommandsUnderTheirMenus)
{
    ASSERT_TRUE(Start());
    const std::vector<CCustomizeDlg::Command> commands =
        CCustomizeDlg::MenuCommands(*frame->GetMenuBar());
    // Only the counts are compared here, not which commands they are.
    ASSERT_EQ(commands.size(), CKeyBindings::AssignableCommands().size());
    EXPECT_EQ(commands.front().second, U("ファイル > 開く..."));
    EXPECT_EQ(commands[1].second, U("ファイル > 次のファイル"));
    EXPECT_EQ(commands[2].second, U("ファイル > 前のファイル"));
    // Indexes 8 and 9 are fixed positions in menu order, so adding or moving a menu item shifts
    // them.
    EXPECT_EQ(commands[8].second, U("表示 > Rendering Parameter"));
    EXPECT_EQ(commands[9].second, U("表示 > カスタマイズ..."));
    EXPECT_EQ(commands[commands.size() - 2].second,
              U("表示 > ファイル更新時、自動で再読み込みする"));
    EXPECT_EQ(commands.back().second, U("ヘルプ > バージョン情報 TRIGLANCE..."));
    InDialog([](CCustomizeDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle(), U("カスタマイズ"));
        // Copy carries two fixed program keys. The first is checked in full, the second only by
        // its "(固定)" suffix.
        ASSERT_TRUE(dialog.SelectCommand(ID_EDIT_COPY));
        // The program's own keys are listed and marked.
        const std::vector<wxString> keys = dialog.ListedKeys();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0], U("Ctrl+C (固定)"));
        EXPECT_TRUE(keys[1].EndsWith(U(" (固定)")));
    });
}

// The checkbox reflects and drives the parameter pane. The menu's check mark follows it either
// way.
TEST_F(Customize, ThePaneIsHiddenAndShownFromTheDialog)
{
    ASSERT_TRUE(Start());
    InDialog([this](CCustomizeDlg& dialog) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CCustomizeDlg::ID_SHOW_PANE));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());
        // Hides, then shows. SetValue alone sends no event, so each change is followed by a
        // hand-built checkbox event.
        for (bool show : {false, true}) {
            box->SetValue(show);
            wxCommandEvent toggled(wxEVT_CHECKBOX, CCustomizeDlg::ID_SHOW_PANE);
            toggled.SetEventObject(box);
            // The event's integer carries the new state, which handlers read as IsChecked.
            toggled.SetInt(show ? 1 : 0);
            box->GetEventHandler()->ProcessEvent(toggled);
            EXPECT_EQ(frame->IsParameterPaneShown(), show);
            EXPECT_EQ(Checked(ID_VIEW_PROPERTIESWND), show) << "the menu's check follows";
        }
    });
    // A pane hidden from the menu shows as hidden in the dialog.
    Command(ID_VIEW_PROPERTIESWND);
    InDialog([](CCustomizeDlg& dialog) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CCustomizeDlg::ID_SHOW_PANE));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->GetValue());
    });
}

// Assigns Ctrl+Shift+A to About, checks it at once and in the store, then again after a restart
// and as a real keystroke.
TEST_F(Customize, AnAssignedKeyIsStoredAndWorksAfterTheNextStart)
{
    ASSERT_TRUE(Start());
    InDialog([this](CCustomizeDlg& dialog) {
        ASSERT_TRUE(dialog.SelectCommand(ID_APP_ABOUT));
        PressInKeyField(dialog, wxACCEL_CTRL | wxACCEL_SHIFT, 'A');
        auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CCustomizeDlg::ID_NEW_KEY));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetValue(), "Ctrl+Shift+A");
        Click(dialog, CCustomizeDlg::ID_ASSIGN);
        // About has no fixed key, so the list holds only the new one.
        EXPECT_EQ(dialog.ListedKeys(), std::vector<wxString>{"Ctrl+Shift+A"});
        // At once, while the dialog is still open.
        EXPECT_EQ(CommandOfKey(kAboutKey), ID_APP_ABOUT);
    });
    // A free key is assigned silently: no message was raised.
    EXPECT_TRUE(prompts.messages.empty());
    // Stored under section Keys, entry AppAbout, as the combined flags, a colon, and 65, the code
    // of 'A'.
    EXPECT_EQ(StoreValue("Keys", "AppAbout"), std::to_string(wxACCEL_CTRL | wxACCEL_SHIFT) + ":65");

    // A new instance of the viewer in this process restores it.
    Stop();
    // The store outlives the stopped viewer, so the new instance loads the key from it.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFirstFrame());
    EXPECT_EQ(CommandOfKey(kAboutKey), ID_APP_ABOUT);
    // The key pressed on the keyboard (through the X server) opens the About box.
    wxUIActionSimulator keyboard;
    // wxUIActionSimulator sends system-level input, so the window is raised and the pointer put
    // over the canvas before the keystroke. This checks that the accelerator works on the live
    // window.
    frame->Raise();
    keyboard.MouseMove(view->GetCanvas()->GetScreenRect().GetPosition() + wxPoint(40, 40));
    PumpPending();
    // modalCount rises when a modal dialog is shown. Here that is the About box.
    const int before = prompts.modalCount;
    keyboard.Char('A', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([&] { return prompts.modalCount > before; }));
}

// First makes Ctrl+Shift+A taken by About. Then every refused key must leave exactly one message
// and leave preview's keys as they were.
TEST_F(Customize, ATakenKeyIsRefusedWithAMessage)
{
    ASSERT_TRUE(Start());
    InDialog([this](CCustomizeDlg& dialog) {
        ASSERT_TRUE(dialog.SelectCommand(ID_APP_ABOUT));
        dialog.SetNewKey(kAboutKey);
        Click(dialog, CCustomizeDlg::ID_ASSIGN);
        ASSERT_TRUE(prompts.messages.empty());

        struct Refusal {
            wxAcceleratorEntry key;
            const char* message;
        };
        // A key held by a menu command is named with its menu path. A fixed key with no menu item
        // is named plainly. A bare letter is refused because it has neither Ctrl nor Alt and is no
        // function key.
        const Refusal refusals[] = {
            {{wxACCEL_CTRL, 'C'}, "「Ctrl+C」は既に「編集 > コピー」に割り当てられています。"},
            // A key of the program's own that no menu shows.
            {{wxACCEL_CTRL, 'Z'}, "「Ctrl+Z」は既に「元に戻す」に割り当てられています。"},
            {kAboutKey, "「Ctrl+Shift+A」は既に「ヘルプ > バージョン情報 "
                        "TRIGLANCE...」に割り当てられています。"},
            {{wxACCEL_NORMAL, 'K'},
             "「K」は割り当てられません。Ctrl か Alt と組み合わせたキー、またはファンクション "
             "キーを選んでください。"},
        };
        // Preview starts with its default F5 only, and after each refusal the list must still be
        // F5 alone.
        ASSERT_TRUE(dialog.SelectCommand(ID_VIEW_PREVIEW));
        for (const Refusal& refusal : refusals) {
            prompts.messages.clear();
            dialog.SetNewKey(refusal.key);
            Click(dialog, CCustomizeDlg::ID_ASSIGN);
            ASSERT_EQ(prompts.messages.size(), 1u) << refusal.message;
            EXPECT_EQ(prompts.messages[0], U(refusal.message));
            EXPECT_EQ(dialog.ListedKeys(), std::vector<wxString>{"F5"});
        }
    });
    // The refused keys still lead to their former commands after the dialog closes.
    EXPECT_EQ(CommandOfKey({wxACCEL_CTRL, 'C'}), ID_EDIT_COPY);
    EXPECT_EQ(CommandOfKey(kAboutKey), ID_APP_ABOUT);
}

// Adds Alt+P and F9 to preview, removes one key, fails to remove a fixed key, then resets
// everything.
TEST_F(Customize, AssignedKeysAreTakenBackOneByOneOrAllAtOnce)
{
    ASSERT_TRUE(Start());
    const wxAcceleratorEntry previewKey(wxACCEL_ALT, 'P');
    const wxAcceleratorEntry functionKey(wxACCEL_NORMAL, WXK_F9);
    InDialog([&](CCustomizeDlg& dialog) {
        ASSERT_TRUE(dialog.SelectCommand(ID_VIEW_PREVIEW));
        for (const wxAcceleratorEntry& key : {previewKey, functionKey}) {
            dialog.SetNewKey(key);
            Click(dialog, CCustomizeDlg::ID_ASSIGN);
        }
        // The default key first.
        EXPECT_EQ(dialog.ListedKeys(), (std::vector<wxString>{"F5", "Alt+P", "F9"}));
        auto* keys = dynamic_cast<wxListBox*>(dialog.FindWindow(CCustomizeDlg::ID_KEYS));
        ASSERT_NE(keys, nullptr);
        // Index 1 is Alt+P, since the default F5 is listed first.
        keys->SetSelection(1);
        Click(dialog, CCustomizeDlg::ID_REMOVE);
        EXPECT_EQ(dialog.ListedKeys(), (std::vector<wxString>{"F5", "F9"}));
        EXPECT_EQ(CommandOfKey(previewKey), 0);
        EXPECT_EQ(CommandOfKey(functionKey), ID_VIEW_PREVIEW);

        // The program's own keys stay.
        ASSERT_TRUE(dialog.SelectCommand(ID_FILE_OPEN));
        keys->SetSelection(0);
        Click(dialog, CCustomizeDlg::ID_REMOVE);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0], U("「Ctrl+O」はプログラムのキーのため削除できません。"));
        EXPECT_EQ(CommandOfKey({wxACCEL_CTRL, 'O'}), ID_FILE_OPEN);

        // Reset takes effect while the dialog is still open. It drops F9 and keeps the default F5.
        Click(dialog, CCustomizeDlg::ID_RESET);
        EXPECT_EQ(CommandOfKey(functionKey), 0);
        EXPECT_EQ(CommandOfKey(kPreviewKey), ID_VIEW_PREVIEW);
    });
    // After the reset, the store's value for preview is the empty string.
    EXPECT_EQ(StoreValue("Keys", "ViewPreview"), "");
    Stop();
    ASSERT_TRUE(Start());
    EXPECT_EQ(CommandOfKey(functionKey), 0);
}

// Loads bindings from a store written before any viewer starts, using a bare CKeyBindings without
// a frame.
TEST_F(Customize, StoredKeysThatAreMalformedTakenOrNotAllowedAreLeftOut)
{
    // Of the five stored items only the last, Ctrl+R, survives: ctrl:67 is Ctrl+C (the program's),
    // "x" is malformed, flag 64 is unknown, and plain Q lacks Ctrl.
    const ProfileStore store;
    const std::string ctrl = std::to_string(wxACCEL_CTRL);
    // Ctrl+C is the program's; "x" and the unknown flag 64 are not keys; 'Q' needs Ctrl.
    store.WriteProfileString("Keys", "ViewPreview",
                             ctrl + ":67,x,64:70," + std::to_string(wxACCEL_NORMAL) + ":81," +
                                 ctrl + ":82");
    // The same Ctrl+R is also stored for BMP output. The test expects only preview to keep it.
    store.WriteProfileString("Keys", "ViewBmpOutput", ctrl + ":82");
    CKeyBindings keys;
    keys.Load(store);
    const std::vector<wxAcceleratorEntry> preview = keys.AssignedKeysOf(ID_VIEW_PREVIEW);
    // The default key, then the one stored key that is taken.
    ASSERT_EQ(preview.size(), 2u);
    EXPECT_EQ(preview[0].GetKeyCode(), WXK_F5);
    EXPECT_EQ(preview[1].GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(preview[1].GetKeyCode(), 'R');
    EXPECT_TRUE(keys.AssignedKeysOf(ID_VIEW_BMP_OUTPUT).empty()) << "Ctrl+R went to preview";
    // The program's own Ctrl+C stays with Copy despite the stored claim.
    EXPECT_EQ(keys.CommandOf({wxACCEL_CTRL, 'C'}), ID_EDIT_COPY);
}

// Moves F5 to BMP output and removes Ctrl+Q, then checks the keys, the menu labels and the store,
// before and after a restart, and finally resets.
TEST_F(Customize, F5PreviewsAndCtrlQQuitsUntilTheKeysGoElsewhere)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(CommandOfKey(kPreviewKey), ID_VIEW_PREVIEW);
    EXPECT_EQ(CommandOfKey(kExitKey), ID_APP_EXIT);
    EXPECT_EQ(MenuLabel(ID_VIEW_PREVIEW), U("プレビュー(再描画)(&P)\tF5"));
    EXPECT_EQ(MenuLabel(ID_APP_EXIT), U("アプリケーションの終了(&X)\tCtrl+Q"));

    InDialog([this](CCustomizeDlg& dialog) {
        // F5 given to another command goes there without a word; Ctrl+Q is taken away.
        ASSERT_TRUE(dialog.SelectCommand(ID_VIEW_BMP_OUTPUT));
        dialog.SetNewKey(kPreviewKey);
        Click(dialog, CCustomizeDlg::ID_ASSIGN);
        EXPECT_EQ(dialog.ListedKeys(), std::vector<wxString>{"F5"});
        ASSERT_TRUE(dialog.SelectCommand(ID_VIEW_PREVIEW));
        EXPECT_TRUE(dialog.ListedKeys().empty());
        // Ctrl+Q is a default, not a fixed key, so removing it is allowed.
        ASSERT_TRUE(dialog.SelectCommand(ID_APP_EXIT));
        EXPECT_EQ(dialog.ListedKeys(), std::vector<wxString>{"Ctrl+Q"});
        auto* keys = dynamic_cast<wxListBox*>(dialog.FindWindow(CCustomizeDlg::ID_KEYS));
        ASSERT_NE(keys, nullptr);
        keys->SetSelection(0);
        Click(dialog, CCustomizeDlg::ID_REMOVE);
        EXPECT_TRUE(dialog.ListedKeys().empty());
    });
    EXPECT_TRUE(prompts.messages.empty());
    // An assigned key is stored under its command's entry. A removed default is recorded under
    // RemovedDefaults, in the same flags:code form.
    EXPECT_EQ(StoreValue("Keys", "ViewBmpOutput"), Stored(kPreviewKey));
    EXPECT_EQ(StoreValue("Keys", "RemovedDefaults"), Stored(kExitKey));

    // As the person left them, also after the next start.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(CommandOfKey(kPreviewKey), ID_VIEW_BMP_OUTPUT) << start;
        EXPECT_EQ(CommandOfKey(kExitKey), 0) << start;
        EXPECT_EQ(MenuLabel(ID_VIEW_PREVIEW), U("プレビュー(再描画)(&P)")) << start;
        EXPECT_EQ(MenuLabel(ID_VIEW_BMP_OUTPUT), U("BMPファイル出力(&B)\tF5")) << start;
        EXPECT_EQ(MenuLabel(ID_APP_EXIT), U("アプリケーションの終了(&X)")) << start;
        Stop();
        ASSERT_TRUE(Start());
    }

    // Reset brings the default keys back.
    InDialog([](CCustomizeDlg& dialog) { Click(dialog, CCustomizeDlg::ID_RESET); });
    EXPECT_EQ(CommandOfKey(kPreviewKey), ID_VIEW_PREVIEW);
    EXPECT_EQ(CommandOfKey(kExitKey), ID_APP_EXIT);
    EXPECT_EQ(MenuLabel(ID_VIEW_BMP_OUTPUT), U("BMPファイル出力(&B)"));
    EXPECT_EQ(StoreValue("Keys", "RemovedDefaults"), "");
}

TEST_F(Customize, AKeyAssignedBeforeTheDefaultKeysCameKeepsItsCommand)
{
    // A store written when F5 and Ctrl+Q were no one's: the person's keys stay theirs.
    const ProfileStore store;
    // Both keys are written to the store before Start. The stored assignments win over the
    // defaults, so preview's label loses F5.
    store.WriteProfileString("Keys", "ViewRedrawOnChange", Stored(kPreviewKey));
    store.WriteProfileString("Keys", "FileOpen", Stored(kExitKey));
    ASSERT_TRUE(Start());
    EXPECT_EQ(CommandOfKey(kPreviewKey), ID_VIEW_REDRAW_ON_CHANGE);
    EXPECT_EQ(CommandOfKey(kExitKey), ID_FILE_OPEN);
    EXPECT_EQ(MenuLabel(ID_VIEW_PREVIEW), U("プレビュー(再描画)(&P)"));
    EXPECT_EQ(MenuLabel(ID_VIEW_REDRAW_ON_CHANGE), U("パラメータ変更時、再描画する(&R)\tF5"));
    // The program's own key comes first beside the item.
    EXPECT_EQ(MenuLabel(ID_FILE_OPEN), U("開く(&O)...\tCtrl+O"));
}

// The menu label follows assignment and removal at once, while the dialog is still open.
TEST_F(Customize, AnAssignedKeyIsShownBesideItsMenuItem)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(MenuLabel(ID_APP_ABOUT), U("バージョン情報 TRIGLANCE(&A)..."));
    InDialog([this](CCustomizeDlg& dialog) {
        ASSERT_TRUE(dialog.SelectCommand(ID_APP_ABOUT));
        dialog.SetNewKey(kAboutKey);
        Click(dialog, CCustomizeDlg::ID_ASSIGN);
        EXPECT_EQ(MenuLabel(ID_APP_ABOUT), U("バージョン情報 TRIGLANCE(&A)...\tCtrl+Shift+A"));
        auto* keys = dynamic_cast<wxListBox*>(dialog.FindWindow(CCustomizeDlg::ID_KEYS));
        ASSERT_NE(keys, nullptr);
        keys->SetSelection(0);
        Click(dialog, CCustomizeDlg::ID_REMOVE);
        EXPECT_EQ(MenuLabel(ID_APP_ABOUT), U("バージョン情報 TRIGLANCE(&A)..."));
    });
}
