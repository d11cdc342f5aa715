#include "app/DocumentOpen.h"

#include "app/FilePathText.h"

#include <wx/docview.h>

#include <filesystem>
#include <system_error>

bool OpenDocumentPath(wxDocument& doc, const wxString& path)
{
    // Made absolute in bytes: the working folder's name need not be UTF-8 either.
    const std::filesystem::path given(FilePathText::ToBytes(path));
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(given, error);
    full = (error ? given : full).lexically_normal();
    const wxString fullPath = FilePathText::FromBytes(full.native());
    if (!doc.OnOpenDocument(fullPath))
        return false;
    doc.SetTitle(FilePathText::ForDisplay(FilePathText::FromBytes(full.filename().native())));
    doc.SetFilename(fullPath, true);
    doc.SetDocumentSaved(true);
    if (wxDocManager* manager = doc.GetDocumentManager())
        manager->AddFileToHistory(fullPath);
    return true;
}

wxString ShownModelFolder(const wxDocument& doc)
{
    // Before a file is open the name is the untitled one, not a path.
    const std::filesystem::path shown(FilePathText::ToBytes(doc.GetFilename()));
    if (!shown.is_absolute())
        return {};
    return FilePathText::FromBytes(shown.parent_path().native());
}
