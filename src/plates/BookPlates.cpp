/*
 * Shows one book at a time, either as paged text or as a picture with a caption. The reader picks
 * the plate from the book content and keeps a copy of the text, from which Reshow can open the
 * text plate again. The text plate widens that text into its source, and its pages control cuts it
 * into pages at the first draw. The buttons come back through callbacks that are registered only
 * while a layout loads. Closing has to go through the reader, because its stored text is what
 * keeps a text book open.
 */
#include "plates/BookPlates.h"

#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "objects/BookContent.h"
#include "plates/InventoryPlate.h"
#include "plates/PlateManager.h"
#include "plates/PlateText.h"

CBookReader g_BookReader;

namespace {

// The object and callback numbers the layout refers to; a plate registers them just before it
// loads its form.
constexpr int kBooksPagesObject = 0;
constexpr int kBooksCloseCallback = 0;
constexpr int kBooksPreviousCallback = 1;
constexpr int kBooksNextCallback = 2;
constexpr int32_t kBooksBookFont = 40;
constexpr int32_t kBooksBookPictureList = 8;
constexpr int kBooksCaptionWidth = 294;
constexpr int kBooksPictureBottom = 300;
constexpr int kBooksCaptionTop = 20;
constexpr int kBooksDefaultPageWidth = 274;
constexpr int kBooksDefaultPageHeight = 260;
constexpr int32_t kBooksPositionKey = 13;
// The height the default position centres, taller than the plate.
constexpr int kBooksDefaultHeight = 420;

// Goes to the reader instead of the plate, so that the stored text is dropped as well and Reshow
// has nothing to reopen.
void CloseBookCallback(void*, int32_t, intptr_t)
{
    g_BookReader.Close();
}

void PreviousBookPageCallback(void* plate, int32_t, intptr_t)
{
    static_cast<CBookTextPlate*>(plate)->PreviousPage();
}

void NextBookPageCallback(void* plate, int32_t, intptr_t)
{
    static_cast<CBookTextPlate*>(plate)->NextPage();
}

// The layout may use either kind of button. A null control, from a name the form lacks, fails both
// casts and nothing happens.
void SetBookButtonEnabled(CBMControl* control, bool enabled)
{
    if (auto* button = dynamic_cast<CBMAnimationControl*>(control))
        button->SetEnabled(enabled ? 1 : 0);
    else if (auto* clip = dynamic_cast<CBMClipButtonControl*>(control))
        clip->SetEnabled(enabled ? 1 : 0);
}

// A closing plate can still be found by name, so it is passed over; otherwise new text could go to
// a window about to vanish.
template <class TPlate>
TPlate* FindOpenBookPlate(const char* name)
{
    if (!g_PlateManager)
        return nullptr;
    for (CPlate* plate = g_PlateManager->FindPlate(name, nullptr); plate;
         plate = g_PlateManager->FindPlate(name, plate))
        if (!plate->IsClosing())
            return dynamic_cast<TPlate*>(plate);
    return nullptr;
}

// Both kinds share one remembered position.
void AddBookPlate(CPlate* plate)
{
    // On an 800 by 600 screen the default is x = (800 - 314) / 2 = 243 and y = (600 - 420) / 2 =
    // 90.
    AddPlateWhereRemembered(plate, kBookPlateLayer, kBooksPositionKey, 1, (g_ScreenWidth - kBookWidth) / 2,
                            (g_ScreenHeight - kBooksDefaultHeight) / 2);
}

template <class TPlate>
TPlate* OpenBookPlate(const char* name)
{
    if (TPlate* open = FindOpenBookPlate<TPlate>(name))
        return open;
    // Tested before the plate is made, since without a manager nobody would own it.
    if (!g_PlateManager)
        return nullptr;
    auto* plate = new TPlate;
    AddBookPlate(plate);
    return plate;
}

void CloseBookPlates(const char* name)
{
    if (!g_PlateManager)
        return;
    // The plate just closed is the starting point of the next search, so Close must leave it
    // alive.
    for (CPlate* plate = g_PlateManager->FindPlate(name, nullptr); plate;
         plate = g_PlateManager->FindPlate(name, plate))
        plate->Close();
}

} // namespace

int CBookTextSource::NormalFont() const
{
    return PlateFont(49) ? 49 : -1;
}

int CBookTextSource::SelectedFont() const
{
    return PlateFont(48) ? 48 : -1;
}

CBookPagesControl::CBookPagesControl(CBookTextSource* source) : m_source(source)
{
    m_width = kBooksDefaultPageWidth;
    m_height = kBooksDefaultPageHeight;
}

CBookPagesControl::~CBookPagesControl() = default;

void CBookPagesControl::SetViewSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CBookPagesControl::BuildPages(int width, int height)
{
    // Built pages stay even if the size or the text changes later. An empty text builds none, so
    // the next draw tries again.
    if (!m_pages.empty())
        return;
    CFont* font = PlateFont(kBooksBookFont);
    for (int item = 0; item < m_source->ItemCount(); ++item) {
        const std::u16string text = m_source->ItemText(item);
        int start = 0;
        // PrepareRange moves start past what fitted on the page, so each page begins where the
        // last one ended. A negative start also ends the item.
        while (start >= 0 && size_t(start) < text.size()) {
            auto page = std::make_unique<CPreparedString>();
            const int before = start;
            page->PrepareRange(text.c_str(), width, height, font, &start);
            m_pages.push_back(std::move(page));
            // A page that takes nothing would never end.
            if (start == before)
                break;
        }
    }
}

void CBookPagesControl::PreviousPage()
{
    if (m_page > 0)
        --m_page;
}

void CBookPagesControl::NextPage()
{
    if (m_page + 1 < PageCount())
        ++m_page;
}

void CBookPagesControl::Draw(VorskedRenderer*, int x, int y, int* depth, int, int)
{
    // Pages are built here and not in the constructor because the text is set, and the view size
    // may change, only after construction.
    BuildPages(m_width, m_height);
    if (m_page < PageCount())
        m_pages[size_t(m_page)]->Draw(x, y, (*depth)--, 0, 0);
}

void CBookPagesControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    BuildPages(m_width, m_height);
    if (m_page >= PageCount() || !surface || !surface->pixels)
        return;
    // The pitch is in bytes and a pixel takes two, so this is the number of pixels to skip after
    // each row: pitch 640 and width 314 give 320 - 314 = 6.
    const int extra = surface->pitch / 2 - surface->width;
    m_pages[size_t(m_page)]->DrawToSurface(surface->pixels, surface->width, surface->height, extra, x, y, 0);
}

CBookTextPlate::CBookTextPlate()
{
    // Must exist and be registered before the layout loads, since the form picks it up by its
    // object number.
    m_pages = new CBookPagesControl(&m_source);
    if (g_BMGui) {
        g_BMGui->RegisterObject(kBooksPagesObject, m_pages);
        g_BMGui->RegisterCallback(kBooksCloseCallback, CloseBookCallback, this, 0);
        g_BMGui->RegisterCallback(kBooksPreviousCallback, PreviousBookPageCallback, this, 0);
        g_BMGui->RegisterCallback(kBooksNextCallback, NextBookPageCallback, this, 0);
    }
    CBMControl* form = LoadBmgObject(kBookLayout, "BookText", 0);
    // Cleared again so that a layout loaded later can't pick up this plate's control or callbacks.
    if (g_BMGui) {
        g_BMGui->RegisterObject(kBooksPagesObject, nullptr);
        for (int id : {kBooksCloseCallback, kBooksPreviousCallback, kBooksNextCallback})
            g_BMGui->RegisterCallback(id, nullptr, nullptr, 0);
    }
    Init(form, kBookWidth, kBookHeight);
    m_wholeDrag = 1;
    SetName(kBookTextPlateName);
    // No page is built yet, so both buttons start disabled.
    SetPageButtons();
}

CBookTextPlate::~CBookTextPlate() = default;

void CBookTextPlate::SetText(const char* text)
{
    m_source.text.clear();
    // The cast keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9. A
    // null text counts as empty.
    for (const char* c = text ? text : ""; *c; ++c)
        m_source.text += char16_t(static_cast<unsigned char>(*c));
}

bool CBookTextPlate::PreviousEnabled() const
{
    return m_previousEnabled;
}

bool CBookTextPlate::NextEnabled() const
{
    return m_nextEnabled;
}

void CBookTextPlate::SetPageButtons()
{
    m_previousEnabled = m_pages->CanGoBack();
    m_nextEnabled = m_pages->CanGoOn();
    if (CBMControl* form = GetForm()) {
        SetBookButtonEnabled(form->MatchName("Previous Page"), m_previousEnabled);
        SetBookButtonEnabled(form->MatchName("Next Page"), m_nextEnabled);
    }
}

void CBookTextPlate::PreviousPage()
{
    m_pages->PreviousPage();
    SetPageButtons();
}

void CBookTextPlate::NextPage()
{
    m_pages->NextPage();
    SetPageButtons();
}

void CBookTextPlate::Update(int ticked)
{
    CControlPlate::Update(ticked);
}

int CBookTextPlate::MouseUp(int button, int held, int x, int y)
{
    // Noted before the base call, so only a close that happens during this release of the button
    // ends the book.
    const bool closing = IsClosing();
    const int result = CControlPlate::MouseUp(button, held, x, y);
    // The plate's own close ends the book, or the pulse would reopen it.
    if (!closing && IsClosing())
        g_BookReader.Close();
    return result;
}

void CBookTextPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    CControlPlate::Draw(renderer, x, y, depth);
    // The first draw builds the pages, so the page count, and with it the next button, is known
    // only after the base has drawn.
    SetPageButtons();
}

CBookImagePlate::CBookImagePlate()
{
    if (g_BMGui)
        g_BMGui->RegisterCallback(kBooksCloseCallback, CloseBookCallback, this, 0);
    CBMControl* form = LoadBmgObject(kBookLayout, "BookImage", 0);
    if (g_BMGui)
        g_BMGui->RegisterCallback(kBooksCloseCallback, nullptr, nullptr, 0);
    Init(form, kBookWidth, kBookHeight);
    m_wholeDrag = 1;
    SetName(kBookImagePlateName);
}

CBookImagePlate::~CBookImagePlate() = default;

void CBookImagePlate::SetCaption(const char* text)
{
    m_caption = std::make_unique<CPreparedString>();
    m_caption->PrepareBitmapText(text ? text : "", kBooksCaptionWidth, PlateFont(kBooksBookFont));
}

void CBookImagePlate::SetPicture(int32_t image, int32_t list)
{
    m_picture.Set(image, list);
}

void CBookImagePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    CControlPlate::Draw(renderer, x, y, depth);
    // Without a picture the caption isn't drawn either.
    const TSprite* picture = m_picture.Sprite();
    if (!picture)
        return;
    // The picture is centred and its bottom edge stands at 300. One of 200 by 250 is drawn at x +
    // 57, y + 50.
    renderer->DrawSprite(picture, x + (kBookWidth - picture->width) / 2, y + kBooksPictureBottom - picture->height,
                         (*depth)--, 0, 0, 0, 0);
    if (m_caption)
        m_caption->Draw(x + (kBookWidth - m_caption->Width()) / 2, y + kBooksCaptionTop, (*depth)--, 0, 0);
}

void CBookReader::Open(int32_t entry)
{
    CloseBookPlates(kBookTextPlateName);
    CloseBookPlates(kBookImagePlateName);
    // Cleared before the range test, so an entry that shows nothing also leaves nothing for
    // Reshow.
    m_text.reset();
    // An entry past the books shows nothing (its picture would read as 0).
    if (entry < 0 || entry >= g_BookContent.GetCount())
        return;
    const char* text = g_BookContent.GetText(entry);
    const int32_t picture = g_BookContent.GetValue(entry);
    // A picture of -1 means none. With neither text nor picture no plate opens.
    if (text && picture == -1) {
        m_text = std::make_unique<std::string>(text);
        Reshow();
    } else if (picture != -1) {
        auto* plate = new CBookImagePlate;
        // The manager takes the plate over when there is one; otherwise it is deleted below.
        if (g_PlateManager)
            AddBookPlate(plate);
        if (text)
            plate->SetCaption(text);
        plate->SetPicture(picture, kBooksBookPictureList);
        if (!g_PlateManager)
            delete plate;
    }
}

void CBookReader::Reshow()
{
    if (!m_text)
        return;
    // An open plate is found and given the same text, which leaves its built pages and current
    // page as they are.
    if (CBookTextPlate* plate = OpenBookPlate<CBookTextPlate>(kBookTextPlateName))
        plate->SetText(m_text->c_str());
}

void CBookReader::Close()
{
    CloseBookPlates(kBookTextPlateName);
    CloseBookPlates(kBookImagePlateName);
    m_text.reset();
}

CBookTextPlate* FindBookTextPlate()
{
    return FindOpenBookPlate<CBookTextPlate>(kBookTextPlateName);
}

CBookImagePlate* FindBookImagePlate()
{
    return FindOpenBookPlate<CBookImagePlate>(kBookImagePlateName);
}
