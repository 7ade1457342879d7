// The sound files: the first byte picks the file, the rest is its bytes.
// 0: the sound definitions ("sound\nsound.dat"); 1: the music and ambience
// lists ("sound\music.dat"); 2: the reverb presets ("sound\reverbs.dat");
// 3: a text sound list, read entry by entry.
#include "fuzz/FuzzSupport.h"

#include "sound/MusicManager.h"
#include "sound/ReverbManager.h"
#include "sound/SoundListReader.h"
#include "sound/SoundManager.h"

namespace {

constexpr const char* kSoundFiles[] = {"sound\\nsound.dat", "sound\\music.dat", "sound\\reverbs.dat",
                                       "sound\\fuzz.lst"};

void ReadSoundList(const char* path)
{
    CSoundListReader reader(path);
    TSoundListEntry entry;
    while (reader.ReadEntry(entry)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    const uint8_t file = data[0] % 4;
    const char* path = kSoundFiles[file];
    FuzzWriteFile(path, data + 1, size - 1);
    FuzzGuarded([&] {
        switch (file) {
        case 0: {
            KelSoundManager sounds;
            sounds.LoadDefinitions();
            sounds.Definitions(1, 2, 3);
            break;
        }
        case 1: {
            SMMusicManager music;
            music.Load();
            break;
        }
        case 2: {
            SMReverbManager reverbs;
            reverbs.Load();
            break;
        }
        default:
            ReadSoundList(path);
            break;
        }
    });
    return 0;
}
