/*
 * Wraps one image list in an editor window and hands the value of a clicked entry to the owner's
 * callback. Destruction calls the same callback with -1, so an owner that goes first has to call
 * Disown.
 */
#include "editor/ImageOverviewWindow.h"

#include "editor/ImageWidgets.h"
#include "plates/EditorTextEdit.h"

namespace {

constexpr int kOverviewViewObject = 1;
constexpr char kOverviewViewName[] = "image_overview";

} // namespace

CImageOverviewWindow::CImageOverviewWindow(TImageOverviewCallback callback, void* data)
    : m_callback(callback), m_data(data), m_view(new CImageListView)
{
    SetName(kImageOverviewObject);
    m_view->SetName(kOverviewViewName);
    m_view->SetCallback(ForwardImageSelection, this);
    RegisterWidget(kOverviewViewObject, m_view);
    Assemble(kEditorPlateLayout, kImageOverviewObject, kImageOverviewWidth, kImageOverviewHeight);
    // With the list in the form, m_ownView stays null and the destructor's delete does nothing.
    if (!FormHolds(m_view))
        m_ownView = m_view;
}

CImageOverviewWindow::~CImageOverviewWindow()
{
    // The owner hears first, while the list still exists.
    if (m_callback && m_data)
        m_callback(m_data, -1, this);
    DeleteInnerPlate();
    delete m_ownView;
}

void CImageOverviewWindow::ForwardImageSelection(void* window, int32_t entry, int32_t)
{
    auto* self = static_cast<CImageOverviewWindow*>(window);
    if (self->m_callback && self->m_data)
        self->m_callback(self->m_data, entry, self);
}

void CImageOverviewWindow::AddImage(int32_t image, int32_t entry)
{
    m_view->AddImage(image, entry);
}

void CImageOverviewWindow::ClearImages()
{
    m_view->Clear();
}
