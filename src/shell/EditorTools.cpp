/*
 * Finds a tool by name, without regard to case, in a small table and runs it on the loaded object
 * manager; a tool warns about its own failure, so the caller gets only success or failure.
 */
#include "shell/EditorTools.h"

#include "core/Error.h"
#include "objects/ObjectManager.h"
#include "platform/win32/Win32Files.h"

#include <strings.h>

namespace {

constexpr char kEditorItemList[] = "itemstat\\items.dat";

// The object-type exchange: "export\import.txt" applied, then
// "export\export.txt" written.
bool ExchangeObjectTypes()
{
    CreateDirectoryA("export", nullptr);
    if (g_ObjectManager->ExchangeParentsFiles())
        return true;
    Warning("The object types were not exchanged (%s, %s)", kParentsImportFile, kParentsExportFile);
    return false;
}

// "Update parents with items.dat".
bool UpdateParentsWithItems()
{
    if (g_ObjectManager->ImportList(kEditorItemList))
        return true;
    Warning("%s could not be applied", kEditorItemList);
    return false;
}

struct EditorTool {
    const char* name;
    bool (*run)();
};

const EditorTool kEditorTools[] = {
    {"objects", ExchangeObjectTypes},
    {"items", UpdateParentsWithItems},
};

} // namespace

bool RunEditorTool(const char* name)
{
    for (const EditorTool& tool : kEditorTools) {
        if (strcasecmp(tool.name, name) != 0)
            continue;
        // Tested once the name has matched: an unknown name is still reported as unknown when
        // there is no object manager, and the tools in the table can use the pointer without a
        // test of their own.
        if (!g_ObjectManager) {
            Warning("Editor tool %s needs the object manager", name);
            return false;
        }
        return tool.run();
    }
    Warning("Unknown editor tool %s", name);
    return false;
}
