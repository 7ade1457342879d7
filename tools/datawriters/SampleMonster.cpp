/*
 * Draws a small wolf, adds its two animations and appends its class and agent to the sample's text
 * files. Numbers tie the parts together: the index row names the animation numbers that
 * AddSampleWolfAnimations checks, and those frames refer to the pictures from
 * kSampleWolfFirstImage on. Pictures and animations must therefore be added right behind the
 * birds', and the text files must be written before the wolf is appended.
 */
#include "tools/datawriters/SampleMonster.h"

#include "effects/BirdManager.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleTextFile.h"
#include "world/CubeList.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The header writes the birds' share as 4 * 9; this stops the build if the bird constants no
// longer multiply to 36.
static_assert(kSampleWolfStillAnimation == kSampleBirdFirstAnimation + kBirdKindCount * kBirdAnimations,
              "the wolf's animations follow the birds'");

CPicture DrawSampleWolf(int32_t frame)
{
    CPicture wolf(kSampleWolfWidth, kSampleWolfHeight);
    const uint16_t fur = Rgb565(120, 120, 125);
    const uint16_t dark = Rgb565(70, 70, 78);
    // Its legs swing in pairs over the walk's four steps.
    static const int kStride[kSampleWolfFrames] = {0, 3, 0, -3, 0};
    // A frame outside 0 to 4 takes the nearest one. Frames 0, 2 and 4 have no stride and look
    // alike.
    const int stride = kStride[std::clamp(frame, 0, kSampleWolfFrames - 1)];
    // The two legs of a pair move in opposite directions. With stride 3 those at 10 and 16 meet at
    // 13, where the lighter covers the darker; with -3 they part to 7 and 19. Their last row, 18 +
    // 13 - 1 = 30, is kSampleWolfFootY.
    wolf.FillRect(10 + stride, 18, 4, 13, dark);
    wolf.FillRect(16 - stride, 18, 4, 13, fur);
    wolf.FillRect(30 + stride, 18, 4, 13, dark);
    wolf.FillRect(36 - stride, 18, 4, 13, fur);
    // Body, tail and head with its ears, snout and eye.
    wolf.FillEllipse(24, 15, 17, 7, fur);
    wolf.FillRect(2, 9, 8, 3, dark);
    wolf.FillEllipse(41, 9, 6, 5, fur);
    wolf.FillRect(39, 1, 3, 5, dark);
    wolf.FillRect(43, 1, 3, 5, dark);
    wolf.FillRect(44, 10, 4, 3, Rgb565(40, 40, 44));
    wolf.Set(42, 8, Rgb565(230, 200, 40));
    return wolf;
}

TCubeRecord SampleWolfCube()
{
    return MakeCubeRecord(12, kSampleWolfFootY, 24, 16, kSampleWolfFootY - 2);
}

bool AddSampleWolfAnimations(CAnimationListWriter& writer)
{
    auto frame = [](int32_t image) {
        return MakeAnimationFrame(kSampleWolfFirstImage + image, kSampleWolfWidth, kSampleWolfHeight,
                                  -kSampleWolfFootX, -kSampleWolfFootY, int16_t(-kSampleWolfFootX));
    };
    // The writer numbers by position, so a wrong count of animations before this one shows up
    // here; by then the still animation is already in the list.
    if (writer.AddAnimation(1, {frame(0)}) != kSampleWolfStillAnimation)
        return false;
    std::vector<TAnimationFrame> walk;
    for (int32_t image = 1; image < kSampleWolfFrames; ++image)
        walk.push_back(frame(image));
    return writer.AddAnimation(1, walk) == kSampleWolfWalkAnimation;
}

// Both files are opened for appending, so a second run adds the wolf twice. The agent is made from
// the class, so the class comes first in the text. Fighting borrows the walk, because the wolf has
// only a still and a walk animation.
bool WriteSampleMonster(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    // It stands and walks in one direction each, as the villagers' figure.
    const std::string index = std::string("character ") + kSampleWolfCharacter + "\r\n" + "animation still 1 " +
                              std::to_string(kSampleWolfStillAnimation) + "\r\n" + "animation walk 1 " +
                              std::to_string(kSampleWolfWalkAnimation) + "\r\n";
    // One hit point without a spread (its statistics draw no random
    // number), small blows, and worth the hero's next level (2,050
    // experience).
    const std::string monster = std::string("// A wolf north-east of the village.\r\n") + "new class " +
                                kSampleMonsterName + "\r\n" + "set animation name " + kSampleWolfCharacter +
                                "\r\n" +
                                "has action still\r\n"
                                "has action walk\r\n"
                                "borrow action fight from walk\r\n"
                                "set level 1\r\n"
                                "set damage 1 0\r\n"
                                "set hitpoints 1 0\r\n"
                                "set gain 4000\r\n"
                                "set sight " + std::to_string(kSampleMonsterSight) + "\r\n" +
                                "set alignment Ghouls\r\n"
                                "set blood 0\r\n"
                                "set trade 0\r\n"
                                "end class\r\n"
                                "new npc " + kSampleMonsterName + " from " + kSampleMonsterName + "\r\n" +
                                "move to coords " + std::to_string(kSampleMonsterX) + "," +
                                std::to_string(kSampleMonsterY) +
                                "\r\n"
                                "end preprocess\r\n"
                                "set loop point\r\n"
                                "wait 1000 frames\r\n"
                                "jump to loop point\r\n"
                                "end npc\r\n";
    // In the list itself: an agent first met in an included file is warned
    // about.
    return WriteSampleTextFile("dat\\animidx.dat", "ab", index) &&
           WriteSampleTextFile("dat\\npclist.dat", "ab", monster);
}
