/*
 * Keeps the roofs of all maps and draws those of the current one each frame. m_roofs owns the
 * roofs, while m_current holds plain pointers to those on m_map and must be refilled whenever a
 * roof goes or the map changes. UpdateFade starts the fade common to all roofs and
 * SetRoofsHiddenAt the fade of single ones; Update then advances both and passes each current roof
 * to Draw, which fills its sprite and hands it to the sorter. Pictures are shared and counted:
 * Draw takes one when needed and Update returns it after a time without drawing.
 */
#include "world/RoofManager.h"

#include "core/Error.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "world/World.h"
#include "world/WorldView.h"

#include <algorithm>
#include <cstdlib>

CRoofManager* g_RoofManager = nullptr;

namespace {

constexpr int32_t kRoofSpriteFlags = 0x400000;

} // namespace

CSortSprite* const* CRoof::TileNodes(int32_t count)
{
    // The list only grows, and each node is allocated by itself, so node addresses survive the
    // growth. The returned array holds until a later call adds nodes.
    while (int32_t(tileNodes.size()) < count) {
        tileNodes.push_back(std::make_unique<CSortSprite>());
        m_tileNodeList.push_back(tileNodes.back().get());
    }
    return m_tileNodeList.data();
}

// ---- Lists ----------------------------------------------------------------------------

void CRoofManager::ClearRoofs()
{
    // A roof does not give its picture back when destroyed, so this must come before the list is
    // emptied.
    for (auto& roof : m_roofs)
        ReleasePicture(*roof);
    m_roofs.clear();
    m_current.clear();
}

void CRoofManager::AddRoof(std::unique_ptr<CRoof> roof)
{
    // The count before the append is the slot the roof will take.
    roof->listIndex = RoofCount();
    // The plain pointer stays good after the move below, which passes on ownership and leaves the
    // roof where it is.
    if (roof->map == m_map)
        m_current.push_back(roof.get());
    m_roofs.push_back(std::move(roof));
}

void CRoofManager::RemoveRoof(int32_t listIndex)
{
    if (listIndex < 0 || listIndex >= RoofCount())
        return;
    ReleasePicture(*m_roofs[size_t(listIndex)]);
    // The last roof fills the gap, so list order is not kept: removing roof 1 of 4 puts roof 3 in
    // slot 1 and renumbers it.
    if (listIndex != RoofCount() - 1) {
        m_roofs[size_t(listIndex)] = std::move(m_roofs.back());
        m_roofs[size_t(listIndex)]->listIndex = listIndex;
    }
    m_roofs.pop_back();
    // Refills m_current, which may still point to the roof just destroyed.
    SetCurrentMap(m_map);
}

void CRoofManager::SetCurrentMap(int32_t map)
{
    m_map = map == -1 ? 0 : map;
    m_current.clear();
    for (auto& roof : m_roofs)
        if (roof->map == m_map)
            m_current.push_back(roof.get());
}

// ---- Cover, fades and drawing ---------------------------------------------------------

bool CRoofManager::OnScreen(const CRoof& roof, int32_t viewX, int32_t viewY) const
{
    const TWorldViewSettings& settings = WorldViewSettings();
    const int32_t dx = roof.x - viewX;
    const int32_t dy = roof.y - viewY;
    // Touching edges count as on screen: a roof 100 wide passes from dx = -100 up to the screen
    // width.
    return !(dx < -roof.width || dx > settings.screenWidth || dy < -roof.heightPixels || dy > settings.screenHeight);
}

void CRoofManager::UpdateFade(int32_t notCovered)
{
    int32_t state = kRoofsCovered;
    if (notCovered) {
        state = kRoofsOffScreen;
        for (CRoof* roof : m_current)
            if (roof->image >= 0 && OnScreen(*roof, m_viewX, m_viewY))
                state = kRoofsShown;
    }
    // Only a change between under cover and outside fades the roofs.
    if ((state == kRoofsCovered) != (m_state == kRoofsCovered) && m_fadeCounter == 0) {
        m_changing = 1;
        // A positive counter fades the roofs in, a negative one fades them out; Update moves it
        // one step toward 0 per call.
        m_fadeCounter = state != kRoofsCovered ? kRoofFadeSteps : -kRoofFadeSteps;
    }
    m_state = state;
}

void CRoofManager::SetRoofsHiddenAt(int32_t x, int32_t y, int32_t map, int32_t hide)
{
    // Under cover a change takes effect at once, without a fade.
    const bool shown = m_state != kRoofsCovered;
    for (CRoof* roof : m_current) {
        // The right and lower edges are outside: a roof at x 100 with width 50 covers 100 to 149.
        if (roof->map != map || x < roof->x || x >= roof->x + roof->width || y < roof->y ||
            y >= roof->y + roof->heightPixels)
            continue;
        int32_t hidden = roof->hidden;
        if (hide == 1 && !roof->hidden) {
            // The roof counts as hidden at once, yet Draw goes on showing it while its fade is not
            // 0.
            roof->fade = shown ? -kRoofFadeSteps : 0;
            hidden = 1;
        } else if (hide == 0 && roof->hidden) {
            // A fade-in keeps the roof hidden until it ends.
            roof->fade = shown ? kRoofFadeSteps : 0;
            hidden = shown ? 1 : 0;
        }
        roof->hidden = hidden;
    }
}

CRoof& CRoofManager::SetSelectedRoofPiece(int32_t x, int32_t y, int32_t height, int32_t offsetX, int32_t offsetY)
{
    m_selected->x = x;
    m_selected->y = y;
    m_selected->height = height;
    m_selected->offsetX = offsetX;
    m_selected->offsetY = offsetY;
    return *m_selected;
}

void CRoofManager::SetSelectedRoofImage(int32_t image, int32_t list)
{
    // TakePicture leaves a held picture alone, so without this the roof would go on showing the
    // old image.
    ReleasePicture(*m_selected);
    m_selected->image = image;
    m_selected->list = list;
    m_selected->width = 0;
    m_selected->heightPixels = 0;
    if (m_images && image >= 0)
        m_images->GetImageSize(image, list, &m_selected->width, &m_selected->heightPixels);
}

void CRoofManager::DrawSelectedRoof(int32_t viewX, int32_t viewY)
{
    Draw(*m_selected, viewX, viewY, 255);
}

void CRoofManager::AddSelectedRoof()
{
    // Set before AddRoof, which uses the map to decide whether the roof joins the current list.
    m_selected->map = m_map;
    AddRoof(std::move(m_selected));
    // The other methods use m_selected without a null test, so a new roof must replace the moved
    // one.
    m_selected = std::make_unique<CRoof>();
}

void CRoofManager::ReleasePicture(CRoof& roof)
{
    if (!roof.held)
        return;
    roof.held->Release();
    // Clearing the pointer lets this be called again without a second Release, which could take
    // away another roof's use.
    roof.held = nullptr;
}

void CRoofManager::TakePicture(CRoof& roof)
{
    // A roof counts as one user at most, however often it is drawn.
    if (!roof.held)
        roof.held = m_pictures.Get(m_images, roof.image, roof.list);
}

void CRoofManager::Update(int32_t viewX, int32_t viewY)
{
    m_viewX = viewX;
    m_viewY = viewY;
    for (CRoof* roof : m_current) {
        roof->lastAlpha = -1;
        // The absolute difference also covers a clock that was set back.
        if (std::abs(roof->lastDrawn - m_clock) > kRoofPictureAge)
            ReleasePicture(*roof);
    }
    int32_t alpha = 255;
    // Alpha is taken before the counter moves: fading out runs from 17 x 15 = 255 down to 17,
    // fading in from 255 - 255 = 0 up to 238.
    if (m_fadeCounter < 0)
        alpha = kRoofAlphaStep * -m_fadeCounter;
    else if (m_fadeCounter > 0)
        alpha = 255 - kRoofAlphaStep * m_fadeCounter;
    m_fadeCounter += m_fadeCounter < 0 ? 1 : m_fadeCounter > 0 ? -1 : 0;
    bool anyChanging = false;
    for (CRoof* roof : m_current) {
        // A roof's own fade moves before it is drawn, so a fade-in set to 15 first shows at 255 -
        // 17 x 14 = 17. Its last step clears the hidden flag.
        if (roof->fade < 0) {
            ++roof->fade;
            anyChanging = true;
        } else if (roof->fade > 0) {
            if (--roof->fade == 0)
                roof->hidden = 0;
            else
                anyChanging = true;
        }
        anyChanging = anyChanging || roof->hidden;
    }
    m_changing = m_fadeCounter != 0 || anyChanging;
    if (m_state == kRoofsCovered && m_fadeCounter == 0 && !anyChanging)
        return;
    for (CRoof* roof : m_current)
        Draw(*roof, viewX, viewY, alpha);
}

void CRoofManager::Draw(CRoof& roof, int32_t viewX, int32_t viewY, int32_t alpha)
{
    roof.lastEmitted = 0;
    if (roof.image == -1 || !OnScreen(roof, viewX, viewY))
        return;
    // Noted before the hidden test below, so a hidden roof on screen keeps its picture.
    roof.lastDrawn = m_clock;
    TakePicture(roof);
    // The roof's own fade replaces the common alpha. The hidden test comes last because a roof
    // fading either way is already or still marked hidden.
    if (roof.fade > 0)
        alpha = 255 - kRoofAlphaStep * std::min(roof.fade, kRoofFadeSteps);
    else if (roof.fade < 0)
        alpha = kRoofAlphaStep * std::min(-roof.fade, kRoofFadeSteps);
    else if (roof.hidden)
        return;
    CSortSprite& sprite = roof.sprite;
    sprite.Init();
    int32_t corners[2][3] = {{roof.x, roof.y + roof.heightPixels, roof.height},
                             {roof.x + roof.width, roof.y, roof.height + roof.heightPixels}};
    for (auto& corner : corners)
        MapToWorld(corner[0], corner[1], corner[2]);
    std::copy(corners[0], corners[0] + 3, sprite.m_world1);
    std::copy(corners[1], corners[1] + 3, sprite.m_world2);
    // Depth keys relative to the world view; a split roof's pieces carry
    // their own offsets.
    const bool split = !roof.splits.Empty();
    const int32_t ox = split ? 0 : roof.offsetX;
    const int32_t oy = split ? 0 : roof.offsetY;
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    const int32_t dy = roof.y - originY;
    // With height 50, x 300, y 200, no offsets and the origin at (100, 100), dy is 100, m_ownA0 is
    // 350 and m_ownY0 is 150.
    sprite.m_ownA0 = roof.height + roof.x + dy + oy + ox - originX;
    sprite.m_ownY0 = roof.height + dy + oy;
    sprite.m_ownA1 = sprite.m_ownA0 + 2;
    sprite.m_ownY1 = sprite.m_ownY0;
    sprite.m_ownZ = roof.height;
    sprite.m_x = roof.x - viewX;
    sprite.m_y = roof.y - viewY;
    sprite.m_x0 = sprite.m_x;
    sprite.m_y0 = sprite.m_y;
    sprite.m_x1 = sprite.m_x + roof.width;
    sprite.m_y1 = sprite.m_y + roof.heightPixels;
    sprite.m_sortFlags = kRoofSpriteFlags | kSortOwnBox;
    sprite.m_opacity = alpha;
    roof.lastAlpha = alpha;
    CChainedImage& tiles = roof.held->tiles;
    CSortSprite* const* nodes = roof.TileNodes(tiles.m_pieceCount);
    // The roof sprite serves only as the pattern for the pieces, which Emit hands to the sorter,
    // so it is not added itself.
    if (split) {
        roof.lastEmitted = roof.splits.Emit(tiles, sprite, roof.width, roof.heightPixels, m_sorter,
                                            m_editorModule == kRoofEditorModule, nodes);
        return;
    }
    // The head node takes the first tile on screen.
    const int32_t x = sprite.m_x, y = sprite.m_y;
    CSortSprite* last = &sprite;
    for (int32_t i = 0; i < tiles.m_pieceCount; ++i)
        roof.lastEmitted += tiles.EmitPiece(i, x, y, &sprite, &last, nodes[i]);
    // Added once, after the loop, and only when at least one tile was emitted.
    if (m_sorter && roof.lastEmitted)
        m_sorter->Add(&sprite);
}
