/*
 * Builds the four-menu bar and the edit popup; each item's label passes through Tr and its status
 * prompt comes from AppStrings::Prompt. Menu labels carry no keys: the frame sets those from the
 * two key lists at the end, which CKeyBindings takes as its fixed and default keys. CreateMainMenu
 * also returns where the recent-file list goes and the menus it is built into.
 */
#include "app/MainMenu.h"

#include "app/AppStrings.h"
#include "app/AppText.h"
#include "app/Resource.h"

#include <wx/menu.h>

namespace
{

// The keys beside the items are the frame's (CMainFrame::ApplyKeyBindings).
void Append(wxMenu& menu, int id, const wxString& label, wxItemKind kind = wxITEM_NORMAL)
{
    // kind allows check items such as the two redraw options.
    menu.Append(id, label, AppStrings::Prompt(id), kind);
}

} // namespace

MainMenuParts CreateMainMenu()
{
    MainMenuParts parts;

    auto* file = new wxMenu;
    Append(*file, ID_FILE_OPEN, Tr("開く(&O)..."));
    Append(*file, ID_FILE_NEXT, Tr("次のファイル(&N)"));
    Append(*file, ID_FILE_PREV, Tr("前のファイル(&R)"));
    file->AppendSeparator();
    Append(*file, ID_FILE_PRINT, Tr("印刷(&P)..."));
    Append(*file, ID_FILE_PRINT_PREVIEW, Tr("印刷プレビュー(&V)"));
    Append(*file, ID_FILE_PRINT_SETUP, Tr("プリンターの設定..."));
    file->AppendSeparator();
    // Three items, a separator, three more and a separator make a count of 8. The recent files
    // therefore go between the separator before this position and the one added next.
    parts.recentFilesPosition = file->GetMenuItemCount();
    file->AppendSeparator();
    Append(*file, ID_APP_EXIT, Tr("アプリケーションの終了(&X)"));

    auto* edit = new wxMenu;
    Append(*edit, ID_EDIT_COPY, Tr("コピー(&C)"));

    auto* panes = new wxMenu;
    // The pane item and Customize take their texts from AppStrings, not from Tr.
    panes->AppendCheckItem(ID_VIEW_PROPERTIESWND, AppStrings::PaneCaption());
    // The pane list and the way to customize it go together, as in a pane's context menu.
    panes->AppendSeparator();
    panes->Append(ID_VIEW_CUSTOMIZE, AppStrings::Customize());

    auto* view = new wxMenu;
    view->AppendSubMenu(panes, Tr("パラメータ ウィンドウ(&T)"));
    view->AppendSeparator();
    Append(*view, ID_VIEW_PREVIEW, Tr("プレビュー(再描画)(&P)"));
    Append(*view, ID_VIEW_BMP_OUTPUT, Tr("BMPファイル出力(&B)"));
    Append(*view, ID_VIEW_RESET, Tr("視点を戻す"));
    view->AppendSeparator();
    Append(*view, ID_VIEW_REDRAW_ON_CHANGE, Tr("パラメータ変更時、再描画する(&R)"), wxITEM_CHECK);
    Append(*view, ID_VIEW_AUTO_RELOAD, Tr("ファイル更新時、自動で再読み込みする"), wxITEM_CHECK);

    auto* help = new wxMenu;
    Append(*help, ID_APP_ABOUT, Tr("バージョン情報 TRIGLANCE(&A)..."));

    // The bar takes over each menu appended to it, so fileMenu and paneMenu are pointers into it,
    // not owned apart.
    parts.menuBar = new wxMenuBar;
    parts.menuBar->Append(file, Tr("ファイル(&F)"));
    parts.menuBar->Append(edit, Tr("編集(&E)"));
    parts.menuBar->Append(view, Tr("表示(&V)"));
    parts.menuBar->Append(help, Tr("ヘルプ(&H)"));
    parts.fileMenu = file;
    parts.paneMenu = panes;
    return parts;
}

wxMenu* CreateEditPopupMenu()
{
    // The popup's name "編集" is not shown: a titled menu would gain a title row.
    auto* menu = new wxMenu;
    // The popup carries its key in the label itself, since it gets no key from the frame.
    menu->Append(ID_EDIT_COPY, Tr("コピー(&C)") + "\tCtrl+C", AppStrings::Prompt(ID_EDIT_COPY));
    return menu;
}

std::vector<wxAcceleratorEntry> MainAcceleratorEntries()
{
    // New, Save, Undo, Cut, Paste and the pane keys have keys here but no item in these menus.
    // Undo, Cut, Copy and Paste each have two keys. Page Down, Page Up and Home are fixed keys for
    // next, previous and reset, so no person can assign them.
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
        {wxACCEL_NORMAL, WXK_HOME, ID_VIEW_RESET},
    };
}

std::vector<wxAcceleratorEntry> DefaultAcceleratorEntries()
{
    // The constructor and ResetAssignedKeys copy this list, and Save compares with it to find
    // removed defaults. Changing it changes what a stored RemovedDefaults entry means.
    return {
        {wxACCEL_NORMAL, WXK_F5, ID_VIEW_PREVIEW},
        {wxACCEL_CTRL, 'Q', ID_APP_EXIT},
    };
}
