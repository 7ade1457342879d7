#include "world/RoofManager.h"

#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "world/WorldView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

CRoofManager* g_RoofManager = nullptr;

namespace {

constexpr int32_t kRoofSpriteFlags = 0x400000;

int32_t Number(const char* text)
{
    return int32_t(std::strtol(text, nullptr, 10));
}

} // namespace

// ---- Pictures -------------------------------------------------------------------------

CRoofImageCache::Entry* CRoofImageCache::Find(int32_t image, int32_t list)
{
    for (Entry& entry : m_entries)
        if (entry.image == image && entry.list == list)
            return &entry;
    return nullptr;
}

int32_t CRoofImageCache::Get(CImageManager* images, int32_t image, int32_t list)
{
    Entry* entry = Find(image, list);
    if (!entry) {
        m_entries.push_back({image, list, -1, 0});
        entry = &m_entries.back();
    }
    if (entry->users <= 0)
        entry->slot = images ? images->RequestImage(image, list) : -1;
    ++entry->users;
    return entry->slot;
}

void CRoofImageCache::Release(int32_t image, int32_t list)
{
    Entry* entry = Find(image, list);
    if (!entry || entry->users <= 0)
        FatalError("Attempt to deallocate roof image but that's not possible");
    --entry->users;
}

int32_t CRoofImageCache::Users(int32_t image, int32_t list) const
{
    for (const Entry& entry : m_entries)
        if (entry.image == image && entry.list == list)
            return entry.users;
    return 0;
}

// ---- Lists and files ------------------------------------------------------------------

void CRoofManager::ClearRoofs()
{
    for (auto& roof : m_roofs)
        ReleasePicture(*roof);
    m_roofs.clear();
    m_current.clear();
}

void CRoofManager::AddRoof(std::unique_ptr<CRoof> roof)
{
    roof->listIndex = RoofCount();
    if (roof->map == m_map)
        m_current.push_back(roof.get());
    m_roofs.push_back(std::move(roof));
}

void CRoofManager::RemoveRoof(int32_t listIndex)
{
    if (listIndex < 0 || listIndex >= RoofCount())
        return;
    ReleasePicture(*m_roofs[size_t(listIndex)]);
    if (listIndex != RoofCount() - 1) {
        m_roofs[size_t(listIndex)] = std::move(m_roofs.back());
        m_roofs[size_t(listIndex)]->listIndex = listIndex;
    }
    m_roofs.pop_back();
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

void CRoofManager::Load(const char* path)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(g_GlobalPack, path, kRoofLineSize, [&](char* line) {
            lines.emplace_back(line);
            return true;
        }))
        return;
    ClearRoofs();
    size_t at = 0;
    auto number = [&]() { return at < lines.size() ? Number(lines[at++].c_str()) : 0; };
    while (at < lines.size()) {
        auto words = std::make_unique<TParseSentence>(lines[at].c_str(), nullptr, false);
        const bool older = words->Match("index # list # offsetx # offsety # worldx # worldy # worldheight #");
        if (!older && !words->Match("index # list # offsetx # offsety # worldx # worldy # worldheight # map #"))
            break;
        ++at;
        auto roof = std::make_unique<CRoof>();
        roof->image = Number(words->tokens[1]);
        roof->list = Number(words->tokens[3]);
        roof->offsetX = Number(words->tokens[5]);
        roof->offsetY = Number(words->tokens[7]);
        roof->x = Number(words->tokens[9]);
        roof->y = Number(words->tokens[11]);
        roof->height = Number(words->tokens[13]);
        roof->map = older ? 0 : Number(words->tokens[15]);
        for (std::vector<int32_t>* starts : {&roof->diagonalStarts, &roof->rowStarts}) {
            const int32_t count = number();
            for (int32_t i = 0; i < count && at < lines.size(); ++i)
                starts->push_back(number());
        }
        if (m_images && roof->image >= 0)
            m_images->GetImageSize(roof->image, roof->list, &roof->width, &roof->heightPixels);
        AddRoof(std::move(roof));
    }
}

int32_t CRoofManager::SaveText(const char* path) const
{
    FILE* file = GameFopen(path, "wt");
    if (!file)
        return -1;
    for (const auto& roof : m_roofs) {
        std::fprintf(file, "index %d list %d offsetx %d offsety %d worldx %d worldy %d worldheight %d map %d\n",
                     roof->image, roof->list, roof->offsetX, roof->offsetY, roof->x, roof->y, roof->height,
                     roof->map);
        for (const std::vector<int32_t>* starts : {&roof->diagonalStarts, &roof->rowStarts}) {
            std::fprintf(file, "%d\n", int32_t(starts->size()));
            for (int32_t value : *starts)
                std::fprintf(file, "%d\n", value);
        }
    }
    return std::fclose(file) == 0 ? RoofCount() : -1;
}

// ---- Cover, fades and drawing ---------------------------------------------------------

bool CRoofManager::OnScreen(const CRoof& roof, int32_t viewX, int32_t viewY) const
{
    const TWorldViewSettings& settings = WorldViewSettings();
    const int32_t dx = roof.x - viewX;
    const int32_t dy = roof.y - viewY;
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
        m_fadeCounter = state != kRoofsCovered ? kRoofFadeSteps : -kRoofFadeSteps;
    }
    m_state = state;
}

void CRoofManager::SetRoofsHiddenAt(int32_t x, int32_t y, int32_t map, int32_t hide)
{
    const bool shown = m_state != kRoofsCovered;
    for (CRoof* roof : m_current) {
        if (roof->map != map || x < roof->x || x >= roof->x + roof->width || y < roof->y ||
            y >= roof->y + roof->heightPixels)
            continue;
        int32_t hidden = roof->hidden;
        if (hide == 1 && !roof->hidden) {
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
    m_selected->map = m_map;
    AddRoof(std::move(m_selected));
    m_selected = std::make_unique<CRoof>();
}

void CRoofManager::ReleasePicture(CRoof& roof)
{
    if (roof.held < 0)
        return;
    m_pictures.Release(roof.image, roof.list);
    roof.held = -1;
}

void CRoofManager::Update(int32_t viewX, int32_t viewY)
{
    m_viewX = viewX;
    m_viewY = viewY;
    for (CRoof* roof : m_current) {
        roof->lastAlpha = -1;
        if (std::abs(roof->lastDrawn - m_clock) > kRoofPictureAge)
            ReleasePicture(*roof);
    }
    int32_t alpha = 255;
    if (m_fadeCounter < 0)
        alpha = kRoofAlphaStep * -m_fadeCounter;
    else if (m_fadeCounter > 0)
        alpha = 255 - kRoofAlphaStep * m_fadeCounter;
    m_fadeCounter += m_fadeCounter < 0 ? 1 : m_fadeCounter > 0 ? -1 : 0;
    bool anyChanging = false;
    for (CRoof* roof : m_current) {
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
    if (roof.image == -1 || !OnScreen(roof, viewX, viewY))
        return;
    roof.lastDrawn = m_clock;
    if (roof.held < 0)
        roof.held = m_pictures.Get(m_images, roof.image, roof.list);
    if (roof.fade > 0)
        alpha = 255 - kRoofAlphaStep * roof.fade;
    else if (roof.fade < 0)
        alpha = kRoofAlphaStep * -roof.fade;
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
    sprite.m_x = roof.x - viewX;
    sprite.m_y = roof.y - viewY;
    sprite.m_x0 = sprite.m_x;
    sprite.m_y0 = sprite.m_y;
    sprite.m_x1 = sprite.m_x + roof.width;
    sprite.m_y1 = sprite.m_y + roof.heightPixels;
    sprite.m_sortFlags = kRoofSpriteFlags;
    sprite.m_opacity = alpha;
    roof.lastAlpha = alpha;
    sprite.m_image = m_images && roof.held >= 0 ? m_images->GetImage(roof.held, roof.list) : nullptr;
    if (m_sorter && sprite.m_image)
        m_sorter->Add(&sprite);
}
