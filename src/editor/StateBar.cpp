/*
 * Ties a field control to its plate layout, passes text to the fields by name, and calls the
 * closing callback when the bar is destroyed.
 */
#include "editor/StateBar.h"

#include "graphics/VorskedBinding.h"
#include "plates/EditorTextEdit.h"

#include <cstdarg>
#include <cstdio>

CStateBar::CStateBar(TBMCallback closing, void* data)
    : m_fields(new CStateBarControl), m_closing(closing), m_closingData(data)
{
    SetName(kStateBarObject);
    m_fields->SetName(kStateBarFieldsName);
    RegisterWidget(kFieldObject, m_fields);
    Assemble(kEditorPlateLayout, kStateBarObject, g_ScreenWidth, kHeight);
    if (!FormHolds(m_fields))
        m_ownFields.reset(m_fields);
    m_width = g_ScreenWidth;
    m_height = kHeight;
}

CStateBar::~CStateBar()
{
    // Runs before the inner plate is deleted.
    if (m_closing)
        m_closing(m_closingData, 0, 0);
    DeleteInnerPlate();
}

void CStateBar::AddField(const char* name, int width)
{
    m_fields->AddField(name, width);
}

void CStateBar::SetText(const char* name, const char* format, ...)
{
    if (!format)
        return;
    char text[kTextLimit];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf ends the text with a zero inside the buffer, so at most 1023 characters reach the
    // field.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    m_fields->SetFieldText(name, text);
}
