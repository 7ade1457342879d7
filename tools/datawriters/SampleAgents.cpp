#include "tools/datawriters/SampleAgents.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleData.h"

#include <cstdio>
#include <string>

const char* const kSampleClassNames[kSampleClassCount] = {"Villager", "Ghoul"};

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

bool WriteSampleAgents(const char* folder)
{
    const std::string root(folder);
    // The figure stands and walks in one direction each.
    const std::string index = std::string("character ") + kSampleCharacter + "\r\n" +
                              "animation still 1 " + std::to_string(kSampleStandAnimation) + "\r\n" +
                              "animation walk 1 " + std::to_string(kSampleWalkAnimation) + "\r\n";
    const std::string classes = std::string("new class ") + kSampleClassNames[0] + "\r\n" +
                                "set animation name " + kSampleCharacter + "\r\n" +
                                "has action still\r\n"
                                "has action walk\r\n"
                                "set as player\r\n"
                                "set level 1\r\n"
                                "set strength 10\r\n"
                                "set stamina 20\r\n"
                                "end class\r\n"
                                "new class " +
                                kSampleClassNames[1] + "\r\n" +
                                "set animation name " + kSampleCharacter + "\r\n" +
                                "has action still\r\n"
                                "has action walk\r\n"
                                "borrow action fight from walk\r\n"
                                "set level 3\r\n"
                                "set damage 100 1\r\n"
                                "set hitpoints 20 5\r\n"
                                "set sight 8\r\n"
                                "set tactics 0,0\r\n"
                                "end class\r\n";
    return WriteText(root + "\\dat\\animidx.dat", index) && WriteText(root + "\\dat\\npclist.dat", classes);
}
