#include "editor/EditorShell.h"

namespace {

constexpr int32_t kFirstModuleCommand = 4001;
constexpr int32_t kLastModuleCommand = 4019;

} // namespace

void CEditorShell::OnCommand(int32_t id)
{
    if (id >= kFirstModuleCommand && id <= kLastModuleCommand) {
        SetModule(EditorModuleOfCommand(id));
        return;
    }
    if (m_module)
        m_module->OnCommand(id);
}
