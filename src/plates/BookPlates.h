// Books: the reader that opens a book's text in a paged window or its
// picture with a caption, keeps a text book open across pulses, and closes
// it when a game loads or another book opens.
#pragma once

#include "graphics/PreparedString.h"
#include "gui/BMControl.h"
#include "plates/ControlPlate.h"
#include "plates/PlateImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr char kBookTextPlateName[] = "BookTextPlate";
constexpr char kBookImagePlateName[] = "BookImagePlate";
constexpr char kBookLayout[] = "dialogpl.bmg";
constexpr int kBookPlateLayer = 1;
constexpr int kBookWidth = 314;
constexpr int kBookHeight = 340;

// The one string a book's pages come from, and its fonts (49 and 48).
struct CBookTextSource {
    std::u16string text;
    int ItemCount() const { return 1; }
    std::u16string ItemText(int) const { return text; }
    int NormalFont() const;
    int SelectedFont() const;
};

// The pages of a text: built on the first draw for the size drawn into,
// then reused; the current page is drawn.
class CBookPagesControl : public CBMControl {
public:
    explicit CBookPagesControl(CBookTextSource* source);
    ~CBookPagesControl() override;

    int MouseDown(int, int, int) override { return -1; }
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }
    void SetViewSize(int width, int height) override;

    // Fills the pages for the size, unless built.
    void BuildPages(int width, int height);
    void PreviousPage();
    void NextPage();
    bool CanGoBack() const { return m_page > 0; }
    bool CanGoOn() const { return m_page + 1 < PageCount(); }
    int PageCount() const { return int(m_pages.size()); }
    int Page() const { return m_page; }

private:
    CBookTextSource* m_source;
    std::vector<std::unique_ptr<CPreparedString>> m_pages;
    int32_t m_page = 0;
};

class CBookTextPlate : public CControlPlate {
public:
    CBookTextPlate();
    ~CBookTextPlate() override;

    // 8-bit text widened into the source; pages already built stay.
    void SetText(const char* text);
    void Update(int ticked) override;
    int MouseUp(int button, int held, int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    void PreviousPage();
    void NextPage();
    CBookPagesControl* Pages() const { return m_pages; }
    // Whether "Previous Page" and "Next Page" are enabled.
    bool PreviousEnabled() const;
    bool NextEnabled() const;

private:
    void SetPageButtons();

    CBookTextSource m_source;
    CBookPagesControl* m_pages = nullptr;
    bool m_previousEnabled = false;
    bool m_nextEnabled = false;
};

class CBookImagePlate : public CControlPlate {
public:
    CBookImagePlate();
    ~CBookImagePlate() override;

    void SetCaption(const char* text);
    void SetPicture(int32_t image, int32_t list);
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;
    const CPlateImage& Picture() const { return m_picture; }
    bool HasCaption() const { return m_caption != nullptr; }

private:
    CPlateImage m_picture;
    std::unique_ptr<CPreparedString> m_caption;
};

class CBookReader {
public:
    // Closes what is open, then shows the entry of the book content: its
    // text paged, or its picture with the text as caption.
    void Open(int32_t entry);
    // Reopens the text plate while a text book is open (each pulse).
    void Reshow();
    void Close();
    const char* Text() const { return m_text ? m_text->c_str() : nullptr; }

private:
    std::unique_ptr<std::string> m_text;
};

extern CBookReader g_BookReader;

// The open, not closing, plates of the reader.
CBookTextPlate* FindBookTextPlate();
CBookImagePlate* FindBookImagePlate();
