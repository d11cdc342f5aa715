#include "app/AppStrings.h"

#include "app/FilePathText.h"
#include "app/Resource.h"

#include <string_view>

namespace
{

// The source is UTF-8; wx would read plain narrow literals in the C locale.
wxString U(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

struct CommandText {
    int id;
    std::string_view text; // prompt, "\n", tooltip
};

const CommandText kCommandTexts[] = {
    {ID_VIEW_PREVIEW, "再描画を行う。\nプレビュー(再描画)"},
    {ID_VIEW_BMP_OUTPUT, "レンダリング画像をBMPファイルに出力する。\nBMP出力"},
    {ID_VIEW_REDRAW_ON_CHANGE, "パラメータ変更すると自動的に再描画する。\n自動再描画"},
    {ID_FILE_NEW, "新規にファイルを作成\n新規ファイル"},
    {ID_FILE_OPEN, "既存のファイルを開く\n開く"},
    {ID_FILE_SAVE, "作業中のファイルを上書きして保存\n保存"},
    {ID_FILE_PRINT_SETUP, "プリンターおよび印刷オプションの変更\n印刷設定"},
    {ID_FILE_PRINT, "作業中のファイルを印刷\n印刷"},
    {ID_FILE_PRINT_PREVIEW, "印刷イメージを表示\n印刷プレビュー"},
    {ID_EDIT_COPY, "コピーしてクリップボードに保存\nコピー"},
    {ID_EDIT_CUT, "選択範囲を切り取ってクリップボードに保存\n切り取り"},
    {ID_EDIT_PASTE, "クリップボードの内容を貼り付け\n貼り付け"},
    {ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す"},
    {ID_APP_ABOUT, "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
    {ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示\n終了"},
    {ID_NEXT_PANE, "次のウィンドウに切り替える\n次のペイン"},
    {ID_PREV_PANE, "前のウィンドウに切り替える\n前のペイン"},
    {ID_FILE_MRU_FILE1, "指定のファイルを開く"},
    {ID_PANE_OPEN_STL, "既存のファイルを開く\n開く"},
};

// The entry of a command, the recent-file entries sharing the first one's; null when none.
const CommandText* FindCommandText(int commandId)
{
    if (commandId > ID_FILE_MRU_FILE1 && commandId < ID_FILE_MRU_FILE1 + kRecentFileCount)
        commandId = ID_FILE_MRU_FILE1;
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
    return U("無題");
}

wxString OpenFilter()
{
    return "Triglance Files (*.stl)|*.stl";
}

wxString BmpFilter()
{
    return U("Bitmap Files (*.bmp)|*.bmp|PNG ファイル (*.png)|*.png|All File (*.*)|*.*");
}

wxString RecentFilesPlaceholder()
{
    return U("最近使ったファイル");
}

wxString PaneCaption()
{
    return "Rendering Parameter";
}

wxString Customize()
{
    return U("カスタマイズ...");
}

wxString CustomizeCaption()
{
    return U("カスタマイズ");
}

wxString ShowPaneLabel()
{
    return U("パラメータ ウィンドウ (Rendering Parameter) を表示する(&T)");
}

wxString KeyboardGroup()
{
    return U("キーボード");
}

wxString CommandsLabel()
{
    return U("コマンド(&C):");
}

wxString CurrentKeysLabel()
{
    return U("現在のキー(&U):");
}

wxString NewKeyLabel()
{
    return U("新しいキー (押して入力)(&N):");
}

wxString AssignKeyButton()
{
    return U("割り当て(&A)");
}

wxString RemoveKeyButton()
{
    return U("削除(&R)");
}

wxString ResetKeysButton()
{
    return U("すべてリセット(&S)");
}

wxString CloseButton()
{
    return U("閉じる");
}

wxString FixedKeyMark()
{
    return U(" (固定)");
}

wxString KeyTaken(const wxString& key, const wxString& command)
{
    return U("「") + key + U("」は既に「") + command + U("」に割り当てられています。");
}

wxString KeyNotAllowed(const wxString& key)
{
    return U("「") + key +
           U("」は割り当てられません。Ctrl か Alt と組み合わせたキー、またはファンクション "
             "キーを選んでください。");
}

wxString FixedKeyNotRemovable(const wxString& key)
{
    return U("「") + key + U("」はプログラムのキーのため削除できません。");
}

wxString PrintPreviewTitle()
{
    return U("印刷プレビュー");
}

wxString PaneOpenFilter()
{
    return "STL Files (*.stl)|*.stl|All File (*.*)|*.*";
}

wxString OtherColours()
{
    return U("その他...");
}

namespace
{

// The file, what went wrong with it, and the reason in the system's (or the reader's) words.
wxString FileMessage(const wxString& path, std::string_view what, const wxString& reason)
{
    return FilePathText::ForMessage(path) + "\n" + U(what) + "\n" + reason;
}

} // namespace

wxString BmpOutputFailed()
{
    return U("BMPファイル出力に失敗しました。");
}

wxString BmpOutputFailed(const wxString& path, const wxString& reason)
{
    return BmpOutputFailed() + "\n" + FilePathText::ForMessage(path) + "\n" + reason;
}

wxString CannotOpenFile(const wxString& path, const wxString& reason)
{
    return FileMessage(path, "このファイルを開けません。", reason);
}

wxString CannotShowFile(const wxString& path, const wxString& reason)
{
    return FileMessage(path, "このファイルは表示できません。", reason);
}

wxString FileReadInPart(const wxString& path, const wxString& reason)
{
    return FileMessage(path, "このファイルはヘッダーの面の数と合いません。", reason);
}

namespace
{

// The command's text, "" when it has none.
std::string_view CommandTextOf(int commandId)
{
    const CommandText* entry = FindCommandText(commandId);
    return entry != nullptr ? entry->text : std::string_view();
}

} // namespace

wxString Prompt(int commandId)
{
    const std::string_view text = CommandTextOf(commandId);
    return U(text.substr(0, text.find('\n')));
}

wxString Tooltip(int commandId)
{
    const std::string_view text = CommandTextOf(commandId);
    const size_t split = text.find('\n');
    return split == std::string_view::npos ? wxString() : U(text.substr(split + 1));
}

wxString AboutCaption()
{
    return U("バージョン情報 TRIGLANCE");
}

wxString AboutVersion()
{
    return "Triglance, Version 1.3";
}

wxString AboutNotice()
{
    return U("STL ビューアー (wxWidgets 版)");
}

const char* NoDisplayMessage()
{
    return "triglance: no display could be opened for the viewer window.\n"
           "To render without a display, use: triglance FILE --output OUT.png [OPTIONS]\n"
           "(see 'triglance --help').\n";
}

} // namespace AppStrings
