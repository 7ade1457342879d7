#include "menus/FullScreen.h"

CFullScreen* g_MainMenu = nullptr;

void CFullScreen::Open()
{
    if (m_active)
        return;
    BuildPage();
    m_active = true;
}
