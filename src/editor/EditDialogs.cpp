/*
 * Runs each editor dialog the same way: a model is built on the stack around the caller's data and
 * handed to RunEditDialog, which returns when the dialog has ended, so the model lives exactly as
 * long as its dialog. Dialogs without a host plate pass null.
 */
#include "editor/EditDialogs.h"

#include "agents/AgentManager.h"
#include "editor/EditDialogPlate.h"
#include "editor/InventoryDialogModel.h"
#include "editor/InventoryListDialogModel.h"
#include "editor/LocationDialogModel.h"
#include "editor/RegionDialogModel.h"
#include "editor/SelectNpcDialogModel.h"
#include "editor/SemanticsDialogModel.h"

int ShowInventoryListDialog(TInventoryManager* list)
{
    CInventoryListDialogModel model(list);
    return RunEditDialog(model, nullptr);
}

int RunInventoryDialog(TInventory* inventory, CPlate* host)
{
    CInventoryDialogModel model(inventory);
    return RunEditDialog(model, host);
}

int ShowLocationDialog(int32_t x, int32_t y, CLocationList* list)
{
    CLocationDialogModel model(x, y, list);
    return RunEditDialog(model, nullptr);
}

bool ShowSemanticsDialog(CPlate* parent, int32_t* mask, uint8_t* values, int32_t* extra, uint8_t* block)
{
    // The model starts from values, not from the caller's pointers, so a null mask or extra simply
    // begins as 0. WriteBack decides the result; the dialog's own return code is not used.
    CSemanticsDialogModel model(mask ? *mask : 0, values, extra ? *extra : 0, block);
    RunEditDialog(model, parent);
    return model.WriteBack(mask, values, extra, block);
}

int ShowRegionDialog(CRegionSet* set)
{
    CRegionDialogModel model(set);
    return RunEditDialog(model, nullptr);
}

int ShowSelectNpcDialog()
{
    CSelectNpcDialogModel model(g_AgentManager);
    return RunEditDialog(model, nullptr);
}
