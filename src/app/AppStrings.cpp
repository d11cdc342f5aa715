/*
 * Supplies the viewer's user-facing strings. Most go through Tr to come out in the language in
 * use; the title, version, open filter and pane caption stay fixed. Command texts live in one
 * table whose entries hold a status prompt and a tooltip, split at the first newline. Prompt and
 * Tooltip look a command up through FindCommandText and cut its translated text at that newline.
 * File error messages put the file's path, a translated headline and the given reason on lines of
 * their own.
 */
#include "app/AppStrings.h"

#include "app/AppText.h"
#include "app/FilePathText.h"
#include "app/Resource.h"

#include "settings/UiText.h"

#include <string_view>

namespace
{

// Ties a command id to its untranslated text, which is translated only when asked for, in
// CommandTextOf.
struct CommandText {
    int id;
    std::string_view text; // prompt, "\n", tooltip
};

const CommandText kCommandTexts[] = {
    {ID_VIEW_PREVIEW, UiText("再描画を行う。\nプレビュー(再描画)")},
    {ID_VIEW_BMP_OUTPUT, UiText("レンダリング画像をBMPファイルに出力する。\nBMP出力")},
    {ID_VIEW_REDRAW_ON_CHANGE, UiText("パラメータ変更すると自動的に再描画する。\n自動再描画")},
    {ID_VIEW_RESET, UiText("回転、拡大と移動をやめ、パラメータの向きで表示する。\n視点を戻す")},
    {ID_FILE_NEW, UiText("新規にファイルを作成\n新規ファイル")},
    {ID_FILE_OPEN, UiText("既存のファイルを開く\n開く")},
    {ID_FILE_SAVE, UiText("作業中のファイルを上書きして保存\n保存")},
    {ID_FILE_PRINT_SETUP, UiText("プリンターおよび印刷オプションの変更\n印刷設定")},
    {ID_FILE_PRINT, UiText("作業中のファイルを印刷\n印刷")},
    {ID_FILE_PRINT_PREVIEW, UiText("印刷イメージを表示\n印刷プレビュー")},
    {ID_EDIT_COPY, UiText("コピーしてクリップボードに保存\nコピー")},
    {ID_EDIT_CUT, UiText("選択範囲を切り取ってクリップボードに保存\n切り取り")},
    {ID_EDIT_PASTE, UiText("クリップボードの内容を貼り付け\n貼り付け")},
    {ID_EDIT_UNDO, UiText("直前に行った動作を元に戻す\n元に戻す")},
    {ID_APP_ABOUT, UiText("プログラム情報、バージョン、著作権を表示します。\nバージョン情報")},
    {ID_APP_EXIT, UiText("アプリケーションを終了し、ファイルの保存を指示\n終了")},
    {ID_NEXT_PANE, UiText("次のウィンドウに切り替える\n次のペイン")},
    {ID_PREV_PANE, UiText("前のウィンドウに切り替える\n前のペイン")},
    {ID_FILE_MRU_FILE1, UiText("指定のファイルを開く")},
    {ID_PANE_OPEN_STL, UiText("既存のファイルを開く\n開く")},
};

// The entry of a command, the recent-file entries sharing the first one's; null when none.
const CommandText* FindCommandText(int commandId)
{
    // If kRecentFileCount were 4, ids ID_FILE_MRU_FILE1+1 to +3 become ID_FILE_MRU_FILE1, so every
    // recent-file entry shares one text; ID_FILE_MRU_FILE1+4 falls outside and finds nothing.
    if (commandId > ID_FILE_MRU_FILE1 && commandId < ID_FILE_MRU_FILE1 + kRecentFileCount)
        commandId = ID_FILE_MRU_FILE1;
    // A linear scan where the first entry with the id wins, so a later entry with the same id is
    // never reached.
    for (const CommandText& entry : kCommandTexts) {
        if (entry.id == commandId)
            return &entry;
    }
    return nullptr;
}

} // namespace

namespace AppStrings
{

wxString AppTitle()
{
    return "Triglance";
}

wxString UntitledName()
{
    return Tr("無題");
}

// Untranslated; the wildcard format pairs a description with its pattern, separated by '|'.
wxString OpenFilter()
{
    return "Triglance Files (*.stl)|*.stl";
}

wxString BmpFilter()
{
    return Tr("Bitmap Files (*.bmp)|*.bmp|PNG ファイル (*.png)|*.png|All File (*.*)|*.*");
}

wxString RecentFilesPlaceholder()
{
    return Tr("最近使ったファイル");
}

wxString PaneCaption()
{
    return "Rendering Parameter";
}

wxString Customize()
{
    return Tr("カスタマイズ...");
}

wxString CustomizeCaption()
{
    return Tr("カスタマイズ");
}

wxString ShowPaneLabel()
{
    return Tr("パラメータ ウィンドウ (Rendering Parameter) を表示する(&T)");
}

wxString KeyboardGroup()
{
    return Tr("キーボード");
}

wxString CommandsLabel()
{
    return Tr("コマンド(&C):");
}

wxString CurrentKeysLabel()
{
    return Tr("現在のキー(&U):");
}

wxString NewKeyLabel()
{
    return Tr("新しいキー (押して入力)(&N):");
}

wxString AssignKeyButton()
{
    return Tr("割り当て(&A)");
}

wxString RemoveKeyButton()
{
    return Tr("削除(&R)");
}

wxString ResetKeysButton()
{
    return Tr("すべてリセット(&S)");
}

wxString CloseButton()
{
    return Tr("閉じる");
}

wxString FixedKeyMark()
{
    return Tr(" (固定)");
}

// Format fills the two %s in order, the key and then the command, so a translation must keep both
// in that order.
wxString KeyTaken(const wxString& key, const wxString& command)
{
    return wxString::Format(Tr("「%s」は既に「%s」に割り当てられています。"), key, command);
}

wxString KeyNotAllowed(const wxString& key)
{
    return wxString::Format(Tr("「%s」は割り当てられません。Ctrl か Alt と組み合わせたキー、"
                               "またはファンクション キーを選んでください。"),
                            key);
}

wxString FixedKeyNotRemovable(const wxString& key)
{
    return wxString::Format(Tr("「%s」はプログラムのキーのため削除できません。"), key);
}

wxString PrintPreviewTitle()
{
    return Tr("印刷プレビュー");
}

wxString PaneOpenFilter()
{
    return Tr("STL Files (*.stl)|*.stl|All File (*.*)|*.*");
}

wxString OtherColours()
{
    return Tr("その他...");
}

namespace
{

// The file, what went wrong with it, and the reason in the system's (or the reader's) words.
wxString FileMessage(const wxString& path, std::string_view what, const wxString& reason)
{
    return FilePathText::ForMessage(path) + "\n" + Tr(what) + "\n" + reason;
}

} // namespace

wxString BmpOutputFailed()
{
    return Tr("BMPファイル出力に失敗しました。");
}

// Unlike FileMessage, this puts the headline first and the path after it.
wxString BmpOutputFailed(const wxString& path, const wxString& reason)
{
    return BmpOutputFailed() + "\n" + FilePathText::ForMessage(path) + "\n" + reason;
}

wxString CannotOpenFile(const wxString& path, const wxString& reason)
{
    return FileMessage(path, UiText("このファイルを開けません。"), reason);
}

wxString CannotShowFile(const wxString& path, const wxString& reason)
{
    return FileMessage(path, UiText("このファイルは表示できません。"), reason);
}

wxString FileReadInPart(const wxString& path, const wxString& reason)
{
    return FileMessage(path, UiText("このファイルはヘッダーの面の数と合いません。"), reason);
}

namespace
{

// The command's text in the language in use, "" when it has none.
wxString CommandTextOf(int commandId)
{
    const CommandText* entry = FindCommandText(commandId);
    return entry != nullptr ? Tr(entry->text) : wxString();
}

} // namespace

wxString Prompt(int commandId)
{
    // BeforeFirst gives the whole text when it has no newline, so the recent-file entry's text is
    // all prompt.
    return CommandTextOf(commandId).BeforeFirst('\n');
}

wxString Tooltip(int commandId)
{
    const wxString text = CommandTextOf(commandId);
    // An entry without a newline, such as the recent-file one, has no tooltip and gives an empty
    // string; an unknown id gives empty strings for both prompt and tooltip.
    return text.Find('\n') == wxNOT_FOUND ? wxString() : text.AfterFirst('\n');
}

wxString AboutCaption()
{
    return Tr("バージョン情報 TRIGLANCE");
}

wxString AboutVersion()
{
    return "Triglance, Version 1.3";
}

wxString AboutNotice()
{
    return Tr("STL ビューアー (wxWidgets 版)");
}

// Untranslated plain text that already ends in a newline, so it can be written out as it stands.
const char* NoDisplayMessage()
{
    return "triglance: no display could be opened for the viewer window.\n"
           "To render without a display, use: triglance FILE --output OUT.png [OPTIONS]\n"
           "(see 'triglance --help').\n";
}

} // namespace AppStrings
