// The terrain tools' tests: rule texts read through the readers, a world
// written by the world's own writer, and tile tables printed as text.
#pragma once

#include "world/WorldTestSupport.h"

#include "editor/AccessoryList.h"
#include "editor/TerrainRules.h"

#include <cstdio>
#include <string>

// Reads the lines of `text` with the table's reader, as the rule file hands
// them over after the section's opening line.
inline void LoadTerrainText(CTerrainRules& rules, const std::string& text)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    rules.Load(file);
    std::fclose(file);
}

inline void LoadAccessoryText(CAccessoryList& list, const std::string& text)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    list.Load(file);
    std::fclose(file);
}

// Terrains 0 none, 1 grass, 2 sand, 3 water (its shapes show sand: the
// tile of system s is picture 30 + s), 4 rock. Pictures 1, 2, 4 the plain
// tiles; 5 and 6 two more grass tiles of rarer classes; 99 the error cover.
constexpr char kBrushTestRules[] = R"(set error cover 99
startdef terrain none
startdef terrain grass
tile base pind 1 cind -1 prob 1
tile base pind 5 cind -1 prob 2
tile base pind 6 cind -1 prob 3
startdef terrain sand
tile base pind 2 cind -1 prob 1
startdef terrain water
system 0
transition sand
reflective
tile base pind 3 cind -1 prob 1
tile transition sys 1 pind 31 cind -1 prob 1
tile transition sys 2 pind 32 cind -1 prob 1
tile transition sys 3 pind 33 cind -1 prob 1
tile transition sys 4 pind 34 cind -1 prob 1
tile transition sys 5 pind 35 cind -1 prob 1
tile transition sys 6 pind 36 cind -1 prob 1
tile transition sys 7 pind 37 cind -1 prob 1
tile transition sys 8 pind 38 cind -1 prob 1
tile transition sys 9 pind 39 cind -1 prob 1
tile transition sys 10 pind 40 cind -1 prob 1
tile transition sys 11 pind 41 cind -1 prob 1
tile transition sys 12 pind 42 cind -1 prob 1
tile transition sys 14 pind 44 cind -1 prob 1
tile transition sys 15 pind 45 cind -1 prob 1
startdef terrain rock
tile base pind 4 cind -1 prob 1
endsection terrain
)";

class TerrainWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        OpenWorld();
        m_rules.SetWorld(m_world.get());
    }

    void Fill(int32_t x, int32_t y, int32_t width, int32_t height, int16_t picture, int16_t cover = -1)
    {
        for (int32_t row = y; row < y + height; ++row) {
            for (int32_t column = x; column < x + width; ++column) {
                TileRecord tile;
                m_world->ReadTile(column, row, &tile);
                tile.floor = picture;
                tile.cover = cover;
                m_world->WriteTile(column, row, tile);
            }
        }
    }

    TileRecord TileAtXY(int32_t x, int32_t y)
    {
        TileRecord tile;
        m_world->ReadTile(x, y, &tile);
        return tile;
    }

    // The floor pictures of the rectangle, a row a line, a cover written
    // after its floor as "+cover".
    std::string Table(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        std::string text;
        char cell[32];
        for (int32_t row = y; row < y + height; ++row) {
            for (int32_t column = x; column < x + width; ++column) {
                const TileRecord tile = TileAtXY(column, row);
                if (tile.cover == -1)
                    std::snprintf(cell, sizeof cell, "%3d", tile.floor);
                else
                    std::snprintf(cell, sizeof cell, "%3d+%d", tile.floor, tile.cover);
                text += cell;
            }
            text += "\n";
        }
        return text;
    }

    CTerrainRules m_rules;
};
