#include "menus/AutomapView.h"

CAutomapView* g_AutomapView = nullptr;

CAutomapView::CAutomapView(int32_t mapWidth, int32_t mapHeight, int32_t screenWidth, int32_t screenHeight)
    : m_mapWidth(mapWidth), m_mapHeight(mapHeight), m_screenWidth(screenWidth), m_screenHeight(screenHeight)
{
}
