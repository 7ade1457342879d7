// The world editor towards the lower libraries: the world's passes report
// through the editor's message plate.
#pragma once

void InstallEditorWiring();
