#include "editor/EditDialogs.h"

int ShowInventoryListDialog(TInventoryManager*)
{
    return kEditDialogMissing;
}

int ShowLocationDialog(int32_t, int32_t, CLocationList*)
{
    return kEditDialogMissing;
}

bool ShowSemanticsDialog(CPlate*, int32_t*, uint8_t*, int32_t*, uint8_t*)
{
    return false;
}

int ShowRegionDialog(CRegionSet*)
{
    return kEditDialogMissing;
}

int ShowSelectNpcDialog()
{
    return kEditDialogMissing;
}
