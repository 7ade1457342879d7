/*
 * Keeps a counted run of equal-sized raw elements in one heap block. Growing and shrinking go
 * through Reallocate, which sets block and capacity but leaves the count to its caller. Any call
 * that changes the size may move the block, so pointers from At or Data do not outlast it.
 */
#include "core/Array.h"
#include "core/Memory.h"

#include <cstdlib>
#include <cstring>

bool TArray::Reallocate(int32_t elements)
{
    size_t bytes = size_t(elements) * size_t(m_elementSize);
    if (bytes == 0) {
        MemFree(m_data);
        m_data = nullptr;
        m_capacity = 0;
        return true;
    }
    // The old block stays in m_data until the new one is there, so a failure loses nothing. After
    // Init's Free the pointer is null and this makes the first block.
    void* block = MEM_REALLOC(m_data, bytes);
    if (!block)
        return false;
    m_data = block;
    m_capacity = elements;
    return true;
}

bool TArray::Init(int32_t count, int32_t elementSize, int32_t keepCapacity)
{
    Free();
    m_elementSize = elementSize > 0 ? elementSize : 0;
    m_keepCapacity = keepCapacity;
    if (count <= 0)
        return true;
    if (!Reallocate(count))
        return false;
    m_count = count;
    // Matters for an element size of 0, where Reallocate has just set the capacity to 0.
    m_capacity = count;
    return true;
}

int TArray::Resize(int32_t n)
{
    if (n < 0)
        return 1;
    if (n == 0) {
        Reallocate(0);
        m_count = 0;
        return 1;
    }
    // With keep capacity and room for 10, a resize to 4 leaves the block alone and one to 12
    // reallocates to exactly 12.
    if (!(m_keepCapacity && m_capacity >= n) && !Reallocate(n))
        return 0;
    m_count = n;
    return 1;
}

bool TArray::Insert(int32_t index, const void* elements, int32_t n)
{
    if (index < 0 || index > m_count || n < 0)
        return false;
    if (n == 0)
        return true;
    if (m_capacity < m_count + n && !Reallocate(m_count + n))
        return false;
    size_t size = size_t(m_elementSize);
    char* base = static_cast<char*>(m_data);
    // With 5 elements, inserting 3 at index 2 shifts 2..4 to 5..7 and fills 2..4. The source must
    // not lie in this array, as its block may have moved and its tail shifts. A null source leaves
    // the gap for the caller to fill.
    std::memmove(base + size_t(index + n) * size, base + size_t(index) * size, size_t(m_count - index) * size);
    if (elements)
        std::memcpy(base + size_t(index) * size, elements, size_t(n) * size);
    m_count += n;
    return true;
}

bool TArray::Delete(int32_t index, int32_t n)
{
    if (index < 0 || index >= m_count || n < 0)
        return false;
    if (n > m_count - index)
        n = m_count - index;
    size_t size = size_t(m_elementSize);
    char* base = static_cast<char*>(m_data);
    std::memmove(base + size_t(index) * size, base + size_t(index + n) * size, size_t(m_count - index - n) * size);
    m_count -= n;
    // A shrink that fails keeps the larger block, which still holds everything.
    if (!m_keepCapacity)
        Reallocate(m_count);
    return true;
}

bool TArray::Move(int32_t destination, int32_t n, int32_t source)
{
    if (destination < 0 || destination >= m_count || source < 0 || source >= m_count)
        return false;
    // Tested with n as passed, before the source cuts it: of 10 elements, 3 can move to index 6,
    // but 4 would reach the count and nothing moves.
    if (n <= 0 || destination + n >= m_count)
        return true;
    if (source + n > m_count)
        n = m_count - source;
    size_t size = size_t(m_elementSize);
    char* base = static_cast<char*>(m_data);
    std::memmove(base + size_t(destination) * size, base + size_t(source) * size, size_t(n) * size);
    return true;
}

void TArray::Fill(int32_t start, const void* element, int32_t n)
{
    if (!element || start < 0 || n <= 0)
        return;
    int32_t end = start + n < m_count ? start + n : m_count;
    for (int32_t i = start; i < end; ++i)
        std::memcpy(At(i), element, size_t(m_elementSize));
}

bool TArray::ReadFrom(FILE* file, int32_t index, int32_t n)
{
    if (!file || index < 0 || n < 0)
        return false;
    // The array stays grown when the read then comes up short and false is returned.
    if (index + n > m_count && !Resize(index + n))
        return false;
    if (n == 0)
        return true;
    return std::fread(At(index), size_t(m_elementSize), size_t(n), file) == size_t(n);
}

bool TArray::WriteTo(FILE* file, int32_t index, int32_t n) const
{
    if (!file || index < 0 || n < 0 || index + n > m_count)
        return false;
    if (n == 0)
        return true;
    return std::fwrite(At(index), size_t(m_elementSize), size_t(n), file) == size_t(n);
}

void TArray::Sort(int (*compare)(const void*, const void*), int32_t start, int32_t n)
{
    if (!compare || start < 0 || n <= 1 || start + n > m_count)
        return;
    std::qsort(At(start), size_t(n), size_t(m_elementSize), compare);
}

bool TArray::CopyFrom(const TArray& source)
{
    // Init frees this array first, which would destroy the source of a self-copy.
    if (&source == this)
        return true;
    int32_t size = source.m_byReference ? int32_t(sizeof(void*)) : source.m_elementSize;
    if (!Init(source.m_count, size, source.m_keepCapacity))
        return false;
    if (source.m_byReference) {
        auto** pointers = As<void*>();
        // These pointers lead into the source's block and hold only until it is moved or freed.
        for (int32_t i = 0; i < m_count; ++i)
            pointers[i] = source.At(i);
    } else if (m_count > 0) {
        std::memcpy(m_data, source.m_data, size_t(m_count) * size_t(m_elementSize));
    }
    return true;
}

void TArray::Free()
{
    MemFree(m_data);
    m_data = nullptr;
    m_count = 0;
    m_capacity = 0;
}
