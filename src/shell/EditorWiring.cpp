#include "shell/EditorWiring.h"

#include "editor/EditorServices.h"
#include "world/WorldPass.h"

namespace {

// The text is shown as it is, never as a format.
void ShowWorldPassMessage(const char* text)
{
    ShowEditorMessage("%s", text ? text : "");
}

} // namespace

void InstallEditorWiring()
{
    g_WorldPassHooks.showEditorMessage = ShowWorldPassMessage;
}
