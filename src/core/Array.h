// The growable array of fixed-size elements. Elements are raw bytes moved
// with memcpy/memmove, so only trivially copyable types belong in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class TArray {
public:
    TArray() = default;
    TArray(int32_t count, int32_t elementSize, int32_t keepCapacity) { Init(count, elementSize, keepCapacity); }
    ~TArray() { Free(); }
    TArray(const TArray&) = delete;
    TArray& operator=(const TArray&) = delete;

    // Count and capacity = count; a block only when count and size are above 0.
    // Returns false when that block cannot be had (the array is then empty).
    bool Init(int32_t count, int32_t elementSize, int32_t keepCapacity);
    // Sets the count. Growth is exact (no doubling); with keep capacity the
    // block never shrinks. A count of 0 frees the block. Negative n: ignored,
    // 1. Returns 0 when the block cannot be reallocated (nothing changes).
    int Resize(int32_t n);
    // Inserts n elements before index (0 to count). False for a bad index, a
    // negative n or a failed allocation.
    bool Insert(int32_t index, const void* elements, int32_t n);
    // Removes n elements from index (0 to count - 1); n is cut to the
    // elements that exist. Without keep capacity the block follows the count.
    bool Delete(int32_t index, int32_t n);
    // Moves n elements from source to destination (overlap allowed). Both
    // indices must lie inside the array (else false); a destination whose n
    // elements reach the count (or run past it) moves nothing and gives true.
    bool Move(int32_t destination, int32_t n, int32_t source);
    // Copies one element into start .. min(count, start + n) - 1.
    void Fill(int32_t start, const void* element, int32_t n);
    // Reads n elements from the file into index.. (growing as needed).
    bool ReadFrom(FILE* file, int32_t index, int32_t n);
    // Writes n existing elements from index; false for a range outside.
    bool WriteTo(FILE* file, int32_t index, int32_t n) const;
    void Sort(int (*compare)(const void*, const void*), int32_t start, int32_t n);
    // Replaces this array by a copy of the source: its count, element size
    // and keep flag. A by-reference source gives an array of pointers to the
    // source's elements (element size of a pointer) instead of a copy.
    bool CopyFrom(const TArray& source);
    // Frees the block; the array is then empty (count and capacity 0).
    void Free();

    void* Data() const { return m_data; }
    int32_t Count() const { return m_count; }
    int32_t ElementSize() const { return m_elementSize; }
    int32_t Capacity() const { return m_capacity; }
    int32_t KeepCapacity() const { return m_keepCapacity; }
    void SetKeepCapacity(int32_t keep) { m_keepCapacity = keep; }
    int32_t ByReference() const { return m_byReference; }
    void SetByReference(int32_t byReference) { m_byReference = byReference; }

    // Element i (no range check: callers index inside 0 .. count - 1).
    void* At(int32_t index) const { return static_cast<char*>(m_data) + size_t(index) * size_t(m_elementSize); }
    template <typename T>
    T* As() const { return static_cast<T*>(m_data); }

private:
    // Makes the block hold exactly `elements` elements (frees it at 0).
    bool Reallocate(int32_t elements);

    void* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_elementSize = 0;
    int32_t m_keepCapacity = 0;
    int32_t m_capacity = 0;
    int32_t m_byReference = 0;
};
