// The browser of the scaled image lists: thumbnails of list 0 laid out in
// 128-pixel cells over the screen. Nothing creates it in play.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CImageManager;

constexpr int32_t kImageBrowserCell = 128;
constexpr int32_t kScaledImageListCount = 14;
// The lists whose scaled images must match the normal ones one for one.
constexpr int32_t kBrowserCheckedLists[] = {0, 2};

class CImageBrowser {
public:
    // `normal` is the game's image manager; the browser keeps the scaled one.
    // Warns for each checked list whose image counts differ.
    CImageBrowser(CImageManager* normal, std::unique_ptr<CImageManager> scaled);
    ~CImageBrowser();
    CImageBrowser(const CImageBrowser&) = delete;
    CImageBrowser& operator=(const CImageBrowser&) = delete;

    // "static\imagelists\SPackedb" and "SPackedi", 14 lists; like every disk
    // list, a missing file ends the program.
    static std::unique_ptr<CImageManager> OpenScaledLists();

    bool ListsMatch() const { return m_listsMatch; }
    // Cells across and down the screen.
    int32_t Columns() const;
    int32_t Rows() const;
    // The top-left corner of a cell, row by row.
    void CellPosition(int32_t cell, int32_t* x, int32_t* y) const;
    // The images of list 0 that hold a picture, in order.
    const std::vector<int32_t>& Index() const { return m_index; }
    // One screen of thumbnails, centred in their cells, from entry `first`
    // of the index on.
    void Draw(int32_t first);

private:
    CImageManager* m_normal;
    std::unique_ptr<CImageManager> m_scaled;
    std::vector<int32_t> m_index;
    bool m_listsMatch = true;
};
