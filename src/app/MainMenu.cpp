#include "app/MainMenu.h"

#include "app/AppStrings.h"
#include "app/Resource.h"

#include <wx/menu.h>

#include <string_view>

namespace
{

wxString U(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

void Append(wxMenu& menu, int id, std::string_view label, wxItemKind kind = wxITEM_NORMAL)
{
    menu.Append(id, U(label), AppStrings::Prompt(id), kind);
}

} // namespace

MainMenuParts CreateMainMenu()
{
    MainMenuParts parts;

    auto* file = new wxMenu;
    Append(*file, ID_FILE_OPEN, "開く(&O)...\tCtrl+O");
    Append(*file, ID_FILE_NEXT, "次のファイル(&N)\tPgDn");
    Append(*file, ID_FILE_PREV, "前のファイル(&R)\tPgUp");
    file->AppendSeparator();
    Append(*file, ID_FILE_PRINT, "印刷(&P)...\tCtrl+P");
    Append(*file, ID_FILE_PRINT_PREVIEW, "印刷プレビュー(&V)");
    Append(*file, ID_FILE_PRINT_SETUP, "プリンターの設定...");
    file->AppendSeparator();
    parts.recentFilesPosition = file->GetMenuItemCount();
    file->AppendSeparator();
    Append(*file, ID_APP_EXIT, "アプリケーションの終了(&X)");

    auto* edit = new wxMenu;
    Append(*edit, ID_EDIT_COPY, "コピー(&C)\tCtrl+C");

    auto* panes = new wxMenu;
    panes->AppendCheckItem(ID_VIEW_PROPERTIESWND, AppStrings::PaneCaption());
    // The pane list and the way to customize it go together, as in a pane's context menu.
    panes->AppendSeparator();
    panes->Append(ID_VIEW_CUSTOMIZE, AppStrings::Customize());

    auto* view = new wxMenu;
    view->AppendSubMenu(panes, U("パラメータ ウィンドウ(&T)"));
    view->AppendSeparator();
    Append(*view, ID_VIEW_PREVIEW, "プレビュー(再描画)(&P)");
    Append(*view, ID_VIEW_BMP_OUTPUT, "BMPファイル出力(&B)");
    view->AppendSeparator();
    Append(*view, ID_VIEW_REDRAW_ON_CHANGE, "パラメータ変更時、再描画する(&R)", wxITEM_CHECK);
    Append(*view, ID_VIEW_AUTO_RELOAD, "ファイル更新時、自動で再読み込みする", wxITEM_CHECK);

    auto* help = new wxMenu;
    Append(*help, ID_APP_ABOUT, "バージョン情報 TRIGLANCE(&A)...");

    parts.menuBar = new wxMenuBar;
    parts.menuBar->Append(file, U("ファイル(&F)"));
    parts.menuBar->Append(edit, U("編集(&E)"));
    parts.menuBar->Append(view, U("表示(&V)"));
    parts.menuBar->Append(help, U("ヘルプ(&H)"));
    parts.fileMenu = file;
    parts.paneMenu = panes;
    return parts;
}

wxMenu* CreateEditPopupMenu()
{
    // The popup's name "編集" is not shown: a titled menu would gain a title row.
    auto* menu = new wxMenu;
    Append(*menu, ID_EDIT_COPY, "コピー(&C)\tCtrl+C");
    return menu;
}

std::vector<wxAcceleratorEntry> MainAcceleratorEntries()
{
    return {
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},
        {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
        {wxACCEL_CTRL, 'S', ID_FILE_SAVE},
        {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
        {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},
        {wxACCEL_CTRL, 'X', ID_EDIT_CUT},
        {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
        {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
        {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
        {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
        {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
        {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
        {wxACCEL_NORMAL, WXK_PAGEDOWN, ID_FILE_NEXT},
        {wxACCEL_NORMAL, WXK_PAGEUP, ID_FILE_PREV},
    };
}
