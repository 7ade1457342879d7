// The texts of the editor's message plates on the plate layers, oldest
// first.
#pragma once

#include "gui/BMGui.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"

#include <algorithm>
#include <string>
#include <vector>

// Reads back and clears the message plates of the global plate manager, and gives a test the GUI
// globals they use. The search takes the plate found last as its starting point and yields the
// newest first, so the texts are turned round before callers compare them.
inline std::vector<std::string> EditorMessageTexts()
{
    std::vector<std::string> texts;
    if (!g_PlateManager)
        return texts;
    for (const CPlate* plate = g_PlateManager->FindPlate("MessagePlate", nullptr); plate;
         plate = g_PlateManager->FindPlate("MessagePlate", plate))
        if (const auto* message = dynamic_cast<const CMessagePlate*>(plate))
            texts.push_back(message->Text());
    std::reverse(texts.begin(), texts.end());
    return texts;
}

inline void DeleteEditorMessages()
{
    // Each round searches from the start, because a plate just removed can't serve as the point to
    // go on from.
    while (g_PlateManager) {
        CPlate* plate = g_PlateManager->FindPlate("MessagePlate", nullptr);
        if (!plate)
            return;
        // The search doesn't tell which layer holds the plate, so its removal is tried on each
        // one.
        for (int layer = 0; layer < kPlateLayerCount; ++layer)
            g_PlateManager->RemovePlate(layer, plate);
    }
}

// A GUI without fonts and a plate manager for the messages of a test.
class EditorMessageLayer {
public:
    EditorMessageLayer()
    {
        g_BMGui = new CBMGui(0);
        g_PlateManager = new CPlateManager;
    }
    ~EditorMessageLayer()
    {
        // The plate manager goes before the GUI, in reverse order of their making.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
    }
    EditorMessageLayer(const EditorMessageLayer&) = delete;
    EditorMessageLayer& operator=(const EditorMessageLayer&) = delete;
};
