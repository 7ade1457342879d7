/*
 * Builds a list dialog from its layout and answers its two buttons. The constructor lends the GUI
 * the handlers and a new list under fixed numbers, loads the layout against them and takes over
 * the resulting form; later clicks reach the static handlers with the dialog as data.
 */
#include "editor/FileOpenDialog.h"

#include "gui/BMChooserControl.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"
#include "platform/win32/Win32.h"

#include <string>

namespace {

constexpr char kFileOpenLayoutFile[] = "editor.bmg";
constexpr int kFileOpenCallback = 0;
constexpr int kFileCloseCallback = 1;
constexpr int kFileListObject = 0;

} // namespace

CFileOpenDialog::CFileOpenDialog()
{
    auto* list = new CBMTextListControl();
    list->SetName(kFileOpenListName);
    CBMControl* form = nullptr;
    if (g_BMGui) {
        g_BMGui->RegisterCallback(kFileOpenCallback, OnOpen, this, 0);
        g_BMGui->RegisterCallback(kFileCloseCallback, OnClose, this, 0);
        g_BMGui->RegisterObject(kFileListObject, list);
        form = LoadBmgObject(kFileOpenLayoutFile, kFileOpenDialogLayout, 0);
        // The numbers belong to the shared GUI object, so they are cleared once the form is built;
        // a layout loaded later could otherwise bind to this dialog.
        g_BMGui->RegisterCallback(kFileOpenCallback, nullptr, nullptr, 0);
        g_BMGui->RegisterCallback(kFileCloseCallback, nullptr, nullptr, 0);
        g_BMGui->RegisterObject(kFileListObject, nullptr);
    }
    Init(form, kFileOpenDialogWidth, kFileOpenDialogHeight);
    // When the layout failed to load or did not take the list, nothing else owns it.
    if (List() != list)
        delete list;
}

CBMTextListControl* CFileOpenDialog::List() const
{
    CBMControl* form = GetForm();
    return form ? dynamic_cast<CBMTextListControl*>(form->MatchName(kFileOpenListName)) : nullptr;
}

void CFileOpenDialog::OnOpen(void* data, int, intptr_t)
{
    auto* dialog = static_cast<CFileOpenDialog*>(data);
    const CBMTextListControl* list = dialog->List();
    if (!list)
        return;
    const int chosen = list->ChosenItem();
    if (chosen < 0 || chosen >= list->ItemCount())
        return;
    const std::string text = std::string("You want to open file ") + list->Item(chosen);
    MessageBoxA(nullptr, text.c_str(), "Yo", MB_OK);
    dialog->Close();
}

void CFileOpenDialog::OnClose(void* data, int, intptr_t)
{
    static_cast<CFileOpenDialog*>(data)->Close();
}
