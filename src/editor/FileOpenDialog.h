// A small file picker: the list "File Listing" of the layout "File Open
// Dialog" with an open button (callback 0) and a close button (callback 1).
// Its opener fills the list; opening only names the chosen line in a
// message box.
#pragma once

#include "plates/ControlPlate.h"

#include <cstdint>

class CBMTextListControl;

constexpr int kFileOpenDialogWidth = 300;
constexpr int kFileOpenDialogHeight = 200;
constexpr char kFileOpenDialogLayout[] = "File Open Dialog";
constexpr char kFileOpenListName[] = "File Listing";

class CFileOpenDialog : public CControlPlate {
public:
    CFileOpenDialog();

    // The list, null when the layout did not take it.
    CBMTextListControl* List() const;

    static void OnOpen(void* data, int id, intptr_t value);
    static void OnClose(void* data, int id, intptr_t value);
};
