/*
 * Defines the shared edit mode pointer, which starts out null.
 */
#include "editor/EditMode.h"

CEditMode* g_EditMode = nullptr;
