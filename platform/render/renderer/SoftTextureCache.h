// The texture cache of the software renderer. It keeps no textures, but a
// released picture may be freed right after, so its queued draws go too.
#pragma once

#include "platform/render/Vorsked.h"
#include "platform/render/renderer/SoftRenderer.h"

class CSoftTextureCache final : public VorskedTextureCache {
public:
    explicit CSoftTextureCache(CSoftRenderer& renderer) : m_renderer(renderer) {}

    void ReleaseAll() override { m_renderer.DropPicture(nullptr); }
    void Release(const void* picture, int32_t) override
    {
        if (picture)
            m_renderer.DropPicture(picture);
    }

private:
    CSoftRenderer& m_renderer;
};
