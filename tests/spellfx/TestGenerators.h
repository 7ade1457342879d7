// A prefab image generator for the tests: `count` small 16-bit pictures,
// picture i being i + 1 pixels wide, with deltas i and -i.
#pragma once

#include "graphics/Sprite.h"
#include "spellfx/SpriteList.h"

#include <cstdint>
#include <vector>

constexpr int32_t kTestPrefabId = 41;

class CCountingGenerator : public CSLImageGenerator {
public:
    explicit CCountingGenerator(int32_t count, int32_t keepAlive = 10) : CSLImageGenerator(keepAlive), m_count(count) {}
    int32_t generated = 0;

protected:
    void Generate(std::vector<TSprite*>& images, std::vector<int32_t>& deltaX, std::vector<int32_t>& deltaY) override
    {
        ++generated;
        for (int32_t i = 0; i < m_count; ++i) {
            std::vector<uint16_t> pixels(size_t(i + 1) * 4, uint16_t(0x1234 + i));
            images.push_back(CreateSprite16(pixels.data(), i + 1, 4));
            deltaX.push_back(i);
            deltaY.push_back(-i);
        }
    }
    int32_t GetCount() override { return m_count; }

private:
    int32_t m_count;
};
