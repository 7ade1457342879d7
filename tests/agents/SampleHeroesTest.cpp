#include "agents/HeroParty.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleHeroes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(SampleHeroesTest, EveryHeroTypeHasItsKeyImage)
{
    TempDir dir;
    ASSERT_TRUE(WriteSampleHeroes("."));
    for (int type = 0; type < kSampleHeroCount; ++type) {
        // "static\heroes\warm" as a path of the tree.
        std::string base = HeroType(type)->keyImage;
        for (char& c : base)
            if (c == '\\')
                c = '/';
        SCOPED_TRACE(base);
        for (const char* layer : {"A", "B", "C", "D"}) {
            EXPECT_TRUE(std::filesystem::exists(base + layer + ".idc"));
            EXPECT_TRUE(std::filesystem::exists(base + layer + ".bic"));
        }
        std::ifstream description(base + ".key");
        ASSERT_TRUE(description);
        std::string line, text;
        int keys = 0;
        while (std::getline(description, line)) {
            keys += line.size() > 4 && line[0] == 'M' && line[4] == ',';
            text += line + "\n";
        }
        // Six actions in three layers, six caps and four swords.
        EXPECT_EQ(keys, 28);
        // Standing and walking, each in body, tunic and head, and walking
        // dressed with the sword and the cap.
        for (const char* code : {"MBA0,", "MBB0,", "MBD0,", "MAA0,", "MAB0,", "MAD0,", "MACE,", "MADC,"})
            EXPECT_NE(text.find(code), std::string::npos) << code;
    }
}
