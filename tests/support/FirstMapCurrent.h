// The map manager of a game of several maps, its first map current: the
// agents of a fixture placed on map 0 stand on the view's map. The manager
// is put back as it was when the holder goes.
#pragma once

#include "world/MapManager.h"

class TFirstMapCurrent {
public:
    TFirstMapCurrent()
    {
        g_MapManager = CMapManager();
        g_MapManager.SetMultiMap(1);
    }
    ~TFirstMapCurrent() { g_MapManager = m_saved; }
    TFirstMapCurrent(const TFirstMapCurrent&) = delete;
    TFirstMapCurrent& operator=(const TFirstMapCurrent&) = delete;

private:
    CMapManager m_saved = g_MapManager;
};
