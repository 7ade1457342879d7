/*
 * Builds a cast request as an array of words whose first word, the byte size, bounds parameter
 * access and the serialised copy.
 */
#include "core/SpellRequest.h"

#include "core/ByteOrder.h"
#include "core/Error.h"

#include <algorithm>

TSpellEngineHooks g_SpellEngineHooks;

CSpellRequest::CSpellRequest(int32_t bytes)
{
    if (bytes < kSpellRequestMinBytes || bytes > kSpellRequestMaxBytes || bytes % 4 != 0)
        FatalError("Spell request of %d bytes", int(bytes));
    words[0] = bytes;
}

int32_t& CSpellRequest::P(int32_t n)
{
    const int32_t word = kSpellRequestHeadWords + n;
    // The minimum of 56 bytes is 14 words, so P(0) is refused there; 60 bytes admit P(0) alone.
    if (n < 0 || word >= WordCount())
        FatalError("Spell request word P%d outside its %d bytes", int(n), int(Size()));
    return words[word];
}

std::vector<uint8_t> CSpellRequest::Bytes() const
{
    std::vector<uint8_t> bytes(size_t(std::clamp(Size(), 0, kSpellRequestMaxBytes)));
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        PutLE32(&bytes[i], words[i / 4]);
    return bytes;
}
