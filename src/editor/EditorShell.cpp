#include "editor/EditorShell.h"

CEditorShell* g_EditorShell = nullptr;
