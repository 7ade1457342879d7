/*
 * Writes sound records and the music table as flat runs of 32-bit words, with floats as their bit
 * patterns and text as a length followed by its bytes, and reads such words and texts back. The
 * writers carry one `ok` through their steps, so the first failed write skips the later ones and
 * leaves a partial file. Both readers share the caller's `left`, which has to match the bytes
 * remaining from the file position.
 */
#include "sound/SoundFiles.h"

#include "core/ByteOrder.h"

#include <cstring>

namespace {

bool PutFloat(FILE* file, float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteLE32(file, bits);
}

bool PutText(FILE* file, const std::string& text)
{
    return WriteLE32(file, int32_t(text.size())) &&
           (text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size());
}

bool PutList(FILE* file, const TMusicFileList& list)
{
    bool ok = WriteLE32(file, int32_t(list.size()));
    for (const auto& [name, weight] : list)
        ok = ok && PutText(file, name) && PutFloat(file, weight);
    return ok;
}

} // namespace

bool ReadSoundInt(FILE* file, long& left, int32_t& value)
{
    if (left < 4 || !ReadLE32(file, value))
        return false;
    left -= 4;
    return true;
}

bool ReadSoundString(FILE* file, long& left, std::string& text, int32_t maxLength)
{
    int32_t length = 0;
    // `left` no longer counts the prefix here: with 10 bytes left and a length of 7, 6 remain and
    // the text is refused. The limits come before the buffer is sized, so a damaged length cannot
    // ask for more than `maxLength`.
    if (!ReadSoundInt(file, left, length) || length < 0 || length > maxLength || length > left)
        return false;
    text.assign(size_t(length), '\0');
    if (length > 0 && std::fread(text.data(), 1, size_t(length), file) != size_t(length))
        return false;
    left -= length;
    return true;
}

bool WriteSoundRecord(FILE* file, const TSoundFileRecord& r)
{
    const int32_t head[] = {r.k0, r.k1, r.k2, r.subKey, r.category, r.placement};
    bool ok = true;
    for (int32_t value : head)
        ok = ok && WriteLE32(file, value);
    ok = ok && PutFloat(file, r.priority);
    // is3D and stream are stored as 2 or 0, the other switches as 1 or 0.
    const int32_t tail[] = {r.loop ? 1 : 0,  r.flag0 ? 1 : 0,  r.flag1 ? 1 : 0, r.reserved,
                            r.selection,     r.is3D ? 2 : 0,   r.stream ? 2 : 0, r.startDelay,
                            int32_t(r.variants.size())};
    for (int32_t value : tail)
        ok = ok && WriteLE32(file, value);
    for (const TSoundFileVariant& v : r.variants) {
        ok = ok && PutText(file, v.name) && PutFloat(file, v.minDistance) && PutFloat(file, v.secondDistance) &&
             PutFloat(file, v.volume);
        // A weight is present in mode 2 alone, so a variant's size depends on the selection word
        // written earlier.
        if (r.selection == 2)
            ok = ok && PutFloat(file, v.weight);
    }
    return ok;
}

bool WriteMusicFile(FILE* file, const std::vector<TMusicFileEntry>& music,
                    const std::vector<TMusicFileEntry>& ambience, const std::vector<TMusicFileRegion>& regions)
{
    bool ok = WriteLE32(file, int32_t(music.size()));
    for (const TMusicFileEntry& entry : music) {
        ok = ok && PutText(file, entry.name) && PutText(file, entry.file) &&
             WriteLE32(file, int32_t(entry.pairs.size()));
        for (const auto& [a, b] : entry.pairs)
            ok = ok && WriteLE32(file, a) && WriteLE32(file, b);
    }
    // Ambience entries get no pair count; pairs set on one are not saved.
    ok = ok && WriteLE32(file, int32_t(ambience.size()));
    for (const TMusicFileEntry& entry : ambience)
        ok = ok && PutText(file, entry.name) && PutText(file, entry.file);
    ok = ok && WriteLE32(file, int32_t(regions.size()));
    for (const TMusicFileRegion& region : regions)
        ok = ok && PutText(file, region.name) && PutList(file, region.dayMusic) && PutList(file, region.nightMusic) &&
             PutList(file, region.thirdMusic) && PutList(file, region.dayAmbience) &&
             PutList(file, region.nightAmbience) && WriteLE32(file, region.switchAtOnce ? 1 : 0);
    return ok;
}
