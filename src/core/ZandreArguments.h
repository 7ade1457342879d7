// The vocabulary the game and the story engine share: 32-bit story ids,
// object handles and the argument lists that carry values both ways.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

// Module number (bits 0-3), field (4-19), number (20-29).
uint32_t MakeZandreFunctionId(int32_t module, int32_t field, int32_t number);
inline int32_t ZandreModule(uint32_t id) { return int32_t(id & 15); }
inline int32_t ZandreNumber(uint32_t id) { return int32_t((id >> 20) & 0x3FF); }
// Events always carry field 1.
inline uint32_t ZandreEventId(int32_t module, int32_t number) { return MakeZandreFunctionId(module, 1, number); }

// Handle kinds.
enum : int32_t {
    kZanNpc = 4,
    kZanObject = 5,
    kZanDialog = 6,
    kZanRegion = 7,
    kZanLocation = 8,
    kZanNpcClass = 9,
    kZanObjectClass = 10,
    kZanDialogFlag = 11,
    kZanGame = 12,
};

// The low 16 bits of the index, so -1 names no object (index 0xFFFF).
inline uint32_t ZandreHandle(int32_t kind, int32_t index) { return MakeZandreFunctionId(kind, index, 0); }
inline int32_t ZandreHandleKind(uint32_t handle) { return int32_t(handle & 15); }
inline int32_t ZandreHandleIndex(uint32_t handle) { return int32_t((handle >> 4) & 0xFFFF); }

// Node tags: 1 integer, 2 real, 3 string, 4-12 handle of that kind.
enum : uint8_t {
    kZanInt = 1,
    kZanFloat = 2,
    kZanString = 3,
    kZanFirstHandle = 4,
    kZanLastHandle = 12,
};

struct TZanArgument {
    uint8_t type = kZanInt;
    // The integer, the handle or the real's bits.
    int32_t value = 0;
    std::string text;

    bool IsHandle() const { return type >= kZanFirstHandle && type <= kZanLastHandle; }
    float Real() const { return std::bit_cast<float>(value); }
    static TZanArgument Int(int32_t v) { return {kZanInt, v, {}}; }
    static TZanArgument Float(float v) { return {kZanFloat, std::bit_cast<int32_t>(v), {}}; }
    static TZanArgument String(std::string v) { return {kZanString, 0, std::move(v)}; }
    static TZanArgument Handle(int32_t kind, int32_t index)
    {
        return {uint8_t(kind), int32_t(ZandreHandle(kind, index)), {}};
    }
};

// An argument list; it owns its nodes and strings.
class CZanArgumentDesc {
public:
    static constexpr int kMaxArguments = 255;

    // False, the list unchanged, when it is full.
    bool Add(TZanArgument node);
    int Count() const { return int(m_nodes.size()); }
    const TZanArgument& operator[](int i) const { return m_nodes[size_t(i)]; }
    TZanArgument& operator[](int i) { return m_nodes[size_t(i)]; }
    void Clear() { m_nodes.clear(); }
    void Reserve(int count) { m_nodes.reserve(size_t(count)); }

private:
    std::vector<TZanArgument> m_nodes;
};
