#include "tools/datawriters/SampleHeroes.h"

#include "graphics/Sprite.h"
#include "tools/datawriters/LayerSetWriter.h"
#include "tools/datawriters/SamplePictures.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

const char* const kSampleHeroKeyImages[kSampleHeroCount] = {"warm", "wizm", "surm", "warf", "wizf", "surf"};

namespace {

// The action letters of a hero without equipment: walk, still, run, hit,
// die and the unarmed fight, with their direction counts.
struct TSampleAction {
    char letter;
    int directions;
};
constexpr TSampleAction kActions[] = {{'A', 20}, {'B', 20}, {'C', 20}, {'D', 20}, {'E', 5}, {'Q', 20}};
// The actions that show the sample sword.
constexpr const char* kSwordActions = "ABCD";
// The figure's feet in the character's frame space: the middle of the
// combiner's 32-long collision box whose corner lies at (90, 154). The
// layers' places below are given from the figure's corner at (16, 16).
constexpr int16_t kHeroFeetX = 106;
constexpr int16_t kHeroFeetY = 154;
constexpr int16_t kHeroShiftX = kHeroFeetX - 16 - 16;
constexpr int16_t kHeroShiftY = kHeroFeetY - 16 - 62;

TLayerFrame HeroLayerFrame(const TSprite* sprite, int16_t x, int16_t y)
{
    return MakeLayerFrame(sprite, int16_t(x + kHeroShiftX), int16_t(y + kHeroShiftY));
}

// One sprite per layer, freed with the writer's work done.
class CSpriteHolder {
public:
    ~CSpriteHolder()
    {
        for (TSprite*& sprite : m_sprites)
            FreeSprite(&sprite);
    }
    const TSprite* Add(const CPicture& picture)
    {
        m_sprites.push_back(picture.ToSprite());
        return m_sprites.back();
    }

private:
    std::vector<TSprite*> m_sprites;
};

bool WriteHero(const std::filesystem::path& folder, int type)
{
    CSpriteHolder sprites;
    // Warriors red, wizards blue, survivors green; women lighter.
    const int shade = type >= 3 ? 80 : 0;
    const int hero = type % 3;
    const uint16_t colour = Rgb565(hero == 0 ? 175 + shade : shade, hero == 2 ? 175 + shade : shade,
                                   hero == 1 ? 175 + shade : shade);
    CPicture tunic(20, 24);
    tunic.FillRect(0, 0, 20, 24, colour);
    CPicture head(12, 12);
    head.FillEllipse(6, 6, 6, 6, Rgb565(230, 190, 150));
    const TSprite* layers[3] = {sprites.Add(DrawSampleFigure(0)), sprites.Add(tunic), sprites.Add(head)};
    const int16_t places[3][2] = {{16, 16}, {22, 28}, {26, 16}};
    const char letters[3] = {'A', 'B', 'D'};
    CLayerSetWriter writer((folder / kSampleHeroKeyImages[type]).string().c_str());
    for (const TSampleAction& action : kActions)
        for (int layer = 0; layer < 3; ++layer) {
            std::vector<TLayerFrame> frames;
            for (int d = 0; d < action.directions; ++d)
                frames.push_back(HeroLayerFrame(layers[layer], places[layer][0], places[layer][1]));
            const char code[5] = {'M', action.letter, letters[layer], '0', 0};
            if (!writer.AddKey(code, frames))
                return false;
        }
    // Dressed parts: the sword of weapon code "ABE" (layer C, variant E) in
    // the still, walk, run and hit actions, and the cap of item code "C"
    // (layer D, variant C) over the head in every action.
    CPicture sword(4, 30);
    sword.FillRect(0, 0, 4, 24, Rgb565(200, 200, 210));
    sword.FillRect(0, 24, 4, 6, Rgb565(120, 80, 40));
    CPicture cap(14, 16);
    cap.FillEllipse(7, 8, 6, 6, Rgb565(230, 190, 150));
    cap.FillRect(0, 0, 14, 6, Rgb565(200, 170, 20));
    const TSprite* swordSprite = sprites.Add(sword);
    const TSprite* capSprite = sprites.Add(cap);
    for (const TSampleAction& action : kActions) {
        std::vector<TLayerFrame> capFrames;
        for (int d = 0; d < action.directions; ++d)
            capFrames.push_back(HeroLayerFrame(capSprite, 25, 12));
        const char capCode[5] = {'M', action.letter, 'D', 'C', 0};
        if (!writer.AddKey(capCode, capFrames))
            return false;
        if (!std::strchr(kSwordActions, action.letter))
            continue;
        std::vector<TLayerFrame> swordFrames;
        for (int d = 0; d < action.directions; ++d)
            swordFrames.push_back(HeroLayerFrame(swordSprite, 42, 22));
        const char swordCode[5] = {'M', action.letter, 'C', 'E', 0};
        if (!writer.AddKey(swordCode, swordFrames))
            return false;
    }
    // Mirrored frames turn about the feet.
    writer.SetMaxSize(2 * kHeroFeetX, 2 * kHeroFeetY);
    writer.SetCentre(kHeroFeetX, kHeroFeetY);
    return writer.Finish();
}

} // namespace

bool WriteSampleHeroes(const char* folder)
{
    const std::filesystem::path heroes = std::filesystem::path(folder) / "static" / "heroes";
    std::error_code error;
    std::filesystem::create_directories(heroes, error);
    if (error)
        return false;
    for (int type = 0; type < kSampleHeroCount; ++type)
        if (!WriteHero(heroes, type))
            return false;
    return true;
}
