/*
 * Appends integers, bytes and counted strings to a growing vector, and reads them back by moving a
 * pointer through bytes the caller owns. Fields carry no tags, so both sides must use the same
 * order. After a failure every read gives 0 or an empty string, so a caller can read on and ask
 * Failed() once at the end.
 */
#include "objects/ItemCacheStream.h"
#include "core/ByteOrder.h"

void TItemCacheWriter::Int32(int32_t value)
{
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    PutLE32(m_bytes.data() + at, value);
}

void TItemCacheWriter::Byte(uint8_t value)
{
    m_bytes.push_back(value);
}

void TItemCacheWriter::String(const std::string& text)
{
    Int32(int32_t(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

bool TItemCacheWriter::WriteTo(FILE* file) const
{
    return m_bytes.empty() || std::fwrite(m_bytes.data(), m_bytes.size(), 1, file) == 1;
}

bool TItemCacheReader::ReadRest(FILE* file, std::vector<uint8_t>& out)
{
    out.clear();
    const long start = std::ftell(file);
    long end = -1;
    if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    if (end < start || std::fseek(file, start, SEEK_SET) != 0)
        return false;
    out.resize(size_t(end - start));
    // fread may deliver less than was measured, so the vector shrinks to what came.
    out.resize(std::fread(out.data(), 1, out.size(), file));
    return !std::ferror(file);
}

bool TItemCacheReader::Take(size_t size)
{
    if (m_failed || Left() < size) {
        m_failed = true;
        return false;
    }
    return true;
}

int32_t TItemCacheReader::Int32()
{
    if (!Take(4))
        return 0;
    const int32_t value = GetLE32(m_at);
    m_at += 4;
    return value;
}

uint8_t TItemCacheReader::Byte()
{
    if (!Take(1))
        return 0;
    return *m_at++;
}

std::string TItemCacheReader::String()
{
    const int32_t length = Int32();
    if (length < 0)
        m_failed = true;
    if (m_failed || !Take(size_t(length)))
        return {};
    std::string text(reinterpret_cast<const char*>(m_at), size_t(length));
    m_at += length;
    return text;
}

int32_t TItemCacheReader::Count(size_t elementSize)
{
    const int32_t count = Int32();
    // Dividing the rest avoids an overflowing product: with 10 bytes left and 4-byte elements, 2
    // passes and 3 fails.
    if (count < 0 || (elementSize && size_t(count) > Left() / elementSize))
        m_failed = true;
    return m_failed ? 0 : count;
}
