/*
 * Keeps the items of a list and works out their places afresh whenever a size or a drawing is
 * asked for. MouseMove just stores the position; the next LayOut decides which item is hovered,
 * and MouseDown hands that item's value to the callback. An item whose picture is -1 is treated as
 * text.
 */
#include "menus/DiaryList.h"

#include "graphics/PreparedString.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"

#include <algorithm>

CDiaryList::CDiaryList(TDiaryListCallback callback, void* owner) : m_owner(owner), m_callback(callback) {}

CDiaryList::~CDiaryList()
{
    Clear();
}

void CDiaryList::Clear()
{
    // Pictures have to be handed back explicitly, with the list they were requested from; the
    // texts are freed with their items.
    for (const auto& item : m_items)
        if (item->picture != -1)
            ReleaseLookPicture(kLookImage, item->picture, item->pictureList);
    m_items.clear();
    m_hovered = -1;
}

void CDiaryList::AddText(CPreparedString* text, int x, int yStep, int value)
{
    AddTextPair(text, nullptr, x, yStep, value);
}

void CDiaryList::AddTextPair(CPreparedString* normal, CPreparedString* hover, int x, int yStep, int value)
{
    auto item = std::make_unique<TDiaryListItem>();
    item->normalText.reset(normal);
    item->hoverText.reset(hover);
    item->x = x;
    item->yStep = yStep;
    item->value = value;
    m_items.push_back(std::move(item));
}

void CDiaryList::AddPicture(int list, int picture, int x, int yStep, int value)
{
    auto item = std::make_unique<TDiaryListItem>();
    int32_t width = 0;
    int32_t height = 0;
    item->pictureList = list;
    item->picture = RequestLookPicture(kLookImage, picture, list, &width, &height);
    item->x = x;
    item->yStep = yStep;
    item->value = value;
    m_items.push_back(std::move(item));
}

const CPreparedString* CDiaryList::ShownText(int n) const
{
    const TDiaryListItem& item = *m_items[size_t(n)];
    if (n == m_hovered && item.hoverText)
        return item.hoverText.get();
    return item.normalText.get();
}

std::vector<TDiaryItemPlace> CDiaryList::LayOut()
{
    std::vector<TDiaryItemPlace> places(m_items.size());
    m_cursor = 0;
    m_hovered = -1;
    m_contentWidth = 0;
    for (size_t n = 0; n < m_items.size(); ++n) {
        TDiaryListItem& item = *m_items[n];
        TDiaryItemPlace& place = places[n];
        const bool isText = item.picture == -1;
        if (isText && item.normalText) {
            place.width = item.normalText->Width();
            place.height = item.normalText->Height();
        } else if (!isText) {
            int32_t dx = 0, dy = 0;
            if (const TSprite* sprite = LookPictureSprite(kLookImage, item.picture, 0, item.pictureList, &dx, &dy)) {
                place.width = sprite->width;
                place.height = sprite->height;
            }
        }
        place.left = item.x;
        // yStep counts from the end of the text above and may be negative, which lifts a picture
        // up beside that text.
        place.top = m_cursor + item.yStep;
        // The edges are inclusive, so two touching items can both match on the shared line; the
        // later one overwrites m_hovered and wins.
        if (m_mouseX >= place.left && m_mouseX <= place.left + place.width && m_mouseY >= place.top &&
            m_mouseY <= place.top + place.height) {
            m_hovered = int32_t(n);
            if (isText && item.hoverText) {
                place.width = item.hoverText->Width();
                place.height = item.hoverText->Height();
            }
        }
        // A picture does not move the cursor, so the text after it can lie beside it. With the
        // cursor at 100, a picture and then a text, both with yStep 10, start at 110.
        if (isText)
            m_cursor = place.top + place.height;
        m_contentWidth = std::max(m_contentWidth, place.left + place.width);
    }
    // An item hovered earlier but covered by a later one shows its normal
    // text again: only the last one is hovered.
    for (size_t n = 0; n < m_items.size(); ++n) {
        const TDiaryListItem& item = *m_items[n];
        if (int32_t(n) != m_hovered && item.picture == -1 && item.normalText) {
            places[n].width = item.normalText->Width();
            places[n].height = item.normalText->Height();
        }
    }
    return places;
}

int CDiaryList::MouseDown(int, int, int)
{
    // The click's coordinates are ignored in favour of the item hovered at the last layout. The
    // callback may clear and refill the list, so the value is read before the call and no item is
    // touched after it.
    if (m_hovered >= 0 && m_hovered < int(m_items.size()) && m_callback)
        m_callback(m_owner, m_items[size_t(m_hovered)]->value, 0);
    return 0;
}

int CDiaryList::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    return 1;
}

int CDiaryList::Width()
{
    LayOut();
    return std::max<int>(m_contentWidth, m_width);
}

int CDiaryList::Height()
{
    // The cursor ends at the bottom of the last text; a picture that reaches lower does not add to
    // the height.
    LayOut();
    return m_cursor;
}

int CDiaryList::HitTest(int x, int y)
{
    // Width and Height run LayOut, so a hit test can also change the hovered item.
    return x >= 0 && y >= 0 && x < Width() && y < Height() ? 1 : 0;
}

void CDiaryList::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!surface || !surface->pixels)
        return;
    // Has to come before the loop, since ShownText picks the text by the hovered item that LayOut
    // sets.
    const std::vector<TDiaryItemPlace> places = LayOut();
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (width <= 0 || height <= 0)
        return;
    uint16_t* origin = surface->ClipOrigin();
    // The pitch counts bytes and a pixel has two: a pitch of 2048 and a width of 1000 leave 24
    // pixels to skip after each row.
    const int extra = surface->pitch / 2 - width;
    for (size_t n = 0; n < m_items.size(); ++n) {
        const TDiaryListItem& item = *m_items[n];
        const int px = x + places[n].left - surface->left;
        const int py = y + places[n].top - surface->top;
        if (item.picture == -1) {
            if (const CPreparedString* text = ShownText(int(n)))
                text->DrawToSurface(origin, width, height, extra, px, py, 0);
        } else {
            int32_t dx = 0, dy = 0;
            if (const TSprite* sprite = LookPictureSprite(kLookImage, item.picture, 0, item.pictureList, &dx, &dy))
                BlitSprite16(origin, sprite, width, height, px, py, extra);
        }
    }
}
