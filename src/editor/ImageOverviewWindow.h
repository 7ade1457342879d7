// A window that shows tile pictures in an image overview and tells its
// owner which entry the user picked; the terrain editor lists the tiles of
// a variation set in it.
#pragma once

#include "plates/EditorWindow.h"

#include <cstdint>

class CImageListView;
class CImageOverviewWindow;

// Called as (owner data, picked entry, window); entry -1: the window goes.
using TImageOverviewCallback = void (*)(void* data, int32_t entry, CImageOverviewWindow* window);

constexpr char kImageOverviewObject[] = "ImageOverviewWindow";
constexpr int kImageOverviewWidth = 486;
constexpr int kImageOverviewHeight = 349;
constexpr int32_t kImageOverviewX = 50;
constexpr int32_t kImageOverviewY = 50;

class CImageOverviewWindow : public CEditorWindow {
public:
    CImageOverviewWindow(TImageOverviewCallback callback, void* data);
    // Tells the owner with the entry -1 that the window goes.
    ~CImageOverviewWindow() override;

    // A picture of the tile list with `entry` for the owner when picked.
    void AddImage(int32_t image, int32_t entry);
    void ClearImages();
    CImageListView* ListView() const { return m_view; }
    // The owner is told no more (it forgot the window first).
    void Disown()
    {
        m_callback = nullptr;
        m_data = nullptr;
    }

private:
    static void ForwardImageSelection(void* window, int32_t entry, int32_t);

    TImageOverviewCallback m_callback;
    void* m_data;
    CImageListView* m_view;
    CImageListView* m_ownView = nullptr;
};
