// Sprite lists: small trees of images, animations and generated image
// sequences (prefabs) that an effect script draws with one call at a point
// of the world. Every entity carries script expressions (offsets, colour
// factors, alpha, clip position) evaluated against the drawing instance's
// table each time it is drawn; each emission keeps its animation start and
// last position in that table, keyed by `%UniqueID`, and its clipped copies
// in the instance's clip buffers beside it.
#pragma once

#include "spellfx/ScriptExpr.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CScriptDrawTarget;
struct TSprite;

constexpr int32_t kSpecialPointCount = 6;
constexpr int32_t kSLMirrorX = 0x20;
constexpr int32_t kSLMirrorY = 0x40;
constexpr int32_t kSLDirectionBits = kSLMirrorX | kSLMirrorY;

// What an entity chose to show this time.
struct TSLFrame {
    const TSprite* sprite = nullptr;
    int32_t deltaX = 0, deltaY = 0;
    int32_t flags = 0;
    // Six x, y pairs.
    int32_t points[2 * kSpecialPointCount] = {};
};

class CSLAbstractSprite;

// The clipped copies an instance's emissions draw, by emission and image
// entity. They are made again from the images every draw, so they are no
// state of the instance: kept beside its table, never saved with it, and
// released with the instance.
class CSLClipBuffers {
public:
    struct TBuffer {
        // MemAlloc'd, grown in place by the clipping.
        TSprite* sprite = nullptr;
        int capacity = 0;
    };

    CSLClipBuffers();
    ~CSLClipBuffers();
    CSLClipBuffers(const CSLClipBuffers&) = delete;
    CSLClipBuffers& operator=(const CSLClipBuffers&) = delete;

    // The buffer of the emission's entity, empty when first asked for.
    TBuffer& Get(int32_t emission, int32_t entity) { return m_buffers[{emission, entity}]; }
    // Null when that emission's entity drew no clipped copy.
    const TSprite* Find(int32_t emission, int32_t entity) const;
    int32_t Count() const { return int32_t(m_buffers.size()); }
    void Release();
    // An entity went: every instance lets go of its copies.
    static void DropEntity(int32_t entity);

private:
    static void ReleaseBuffer(TBuffer& buffer);
    std::map<std::pair<int32_t, int32_t>, TBuffer> m_buffers;
};

// The tables of the running script instances. An entity going takes its
// hidden entries (start, movement, its delays' held values) out of each, so
// that a table holds those of living entities only.
void AddEmissionTable(TSymbol** root);
void RemoveEmissionTable(TSymbol** root);

// What one entity is drawn with; passed down the tree.
struct TSLEmit {
    TScriptTable* table = nullptr;
    // Null: a clipped copy lasts only for its draw.
    CSLClipBuffers* clipBuffers = nullptr;
    // Null: the entity only chooses its frame (a clip entity).
    CScriptDrawTarget* target = nullptr;
    int32_t x = 0, y = 0;
    int32_t* depth = nullptr;
    int32_t* spriteId = nullptr;
    const TSprite* clipSprite = nullptr;
    // Six x, y pairs, or null.
    const int32_t* clipPoints = nullptr;
    int32_t flip = 0;
    int32_t clipSwitch = 0;
    const CScriptExpr* clipX = nullptr;
    const CScriptExpr* clipY = nullptr;
    int32_t clipFlags = 0;
    CSLAbstractSprite* clipEntity = nullptr;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    int32_t moveX = 0, moveY = 0;
};

class CSLAbstractSprite {
public:
    CSLAbstractSprite();
    virtual ~CSLAbstractSprite();
    CSLAbstractSprite(const CSLAbstractSprite&) = delete;
    CSLAbstractSprite& operator=(const CSLAbstractSprite&) = delete;

    virtual const TSprite* GetClipSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame) = 0;
    virtual const TSprite* GetSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame) = 0;
    virtual void Draw(const TSLEmit& emit) = 0;
    virtual void Print(std::ostream& out) const = 0;
    // Publishes the frame's facts, works out the clip mask, evaluates the
    // parameters and draws.
    void Emit(const TSLEmit& emit);
    void PrintParameters(std::ostream& out) const;
    // Unique within the running program; names the hidden entries.
    int32_t Serial() const { return m_serial; }
    // Delays numbered first to end - 1 are in its expressions.
    void AddDelayNumbers(int32_t first, int32_t end);

    int32_t flipFlags = 0;
    int32_t clipSwitch = 0;
    TScriptExprPtr clipX, clipY;
    // No keyword sets it.
    int32_t clipFlipWord = 0;
    std::unique_ptr<CSLAbstractSprite> clipEntity;
    TScriptExprPtr xOffset, yOffset, red, green, blue, alpha;

private:
    int32_t m_serial;
    // First and end of each run of its delays' numbers.
    std::vector<std::pair<int32_t, int32_t>> m_delayNumbers;
};

class CSpriteList : public CSLAbstractSprite {
public:
    const TSprite* GetClipSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame) override;
    const TSprite* GetSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame) override;
    void Draw(const TSLEmit& emit) override;
    void Print(std::ostream& out) const override;

    std::vector<std::unique_ptr<CSLAbstractSprite>> elements;
};

// A prefab's images: built on first request, freed again after the
// keep-alive limit of pulses without one.
class CSLImageGenerator {
public:
    explicit CSLImageGenerator(int32_t keepAlive) : m_keepAlive(keepAlive) {}
    virtual ~CSLImageGenerator();
    CSLImageGenerator(const CSLImageGenerator&) = delete;
    CSLImageGenerator& operator=(const CSLImageGenerator&) = delete;

    // Element i modulo the count; null when the generator made none.
    virtual const TSprite* GetImage(int32_t index);
    virtual int32_t GetDeltaX(int32_t index);
    virtual int32_t GetDeltaY(int32_t index);
    // Once per pulse.
    void Step();
    bool Generated() const { return !m_images.empty(); }

protected:
    // Fills the images and their deltas (all the same length).
    virtual void Generate(std::vector<TSprite*>& images, std::vector<int32_t>& deltaX,
                          std::vector<int32_t>& deltaY) = 0;
    virtual int32_t GetCount() = 0;

private:
    // The element of the index, generating first when needed; -1 for none.
    int32_t Element(int32_t index);
    void Free(bool releaseTextures);

    int32_t m_keepAlive;
    int32_t m_idle = 0;
    int32_t m_count = 0;
    int32_t m_lastIndex = -1;
    int32_t m_lastElement = 0;
    std::vector<TSprite*> m_images;
    std::vector<int32_t> m_deltaX, m_deltaY;
};

enum : int32_t { kSLKindImage = 0, kSLKindAnimation = 1, kSLKindPrefab = 2 };
enum : int32_t { kSLDrawNormal = 0, kSLDraw16Add = 1, kSLDraw8 = 2, kSLDraw8Alpha = 3 };
enum : int32_t {
    kSLPlayOnce = 0,
    kSLLoop = 1,
    kSLPlayOnceReversed = 2,
    kSLLoopReversed = 3,
    kSLRandomFrame = 4,
    kSLDirectional = 5,
};

class CSLImage : public CSLAbstractSprite {
public:
    CSLImage(int32_t kind, int32_t index, int32_t list, int32_t drawType);
    ~CSLImage() override;

    const TSprite* GetClipSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame) override;
    const TSprite* GetSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame) override;
    void Draw(const TSLEmit& emit) override;
    void Print(std::ostream& out) const override;

    int32_t Kind() const { return m_kind; }
    int32_t frameMode = kSLLoop;
    int32_t framesPerDirection = 1;

private:
    // The frame the time and movement choose; false when nothing is shown.
    bool ChooseFrame(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame);
    int32_t ElapsedTime(TScriptTable* table) const;

    int32_t m_kind;
    int32_t m_index;
    int32_t m_list;
    int32_t m_drawType;
    // The image or animation cache slot, -1 when none was requested.
    int32_t m_slot = -1;
    CSLImageGenerator* m_generator = nullptr;
    const TSprite* m_chosen = nullptr;
};

// The frame of an animation of `count` frames t pulses after its start;
// -1 for a directional one that stands still. A directional frame adds its
// mirror bits to `flags`.
int32_t SelectAnimationFrame(int32_t mode, int32_t t, int32_t count, int32_t framesPerDirection, int32_t moveX,
                             int32_t moveY, int32_t& flags);

// --- The prefab registry ---
// Replaces the generator of an id present among the first `count` entries,
// else appends.
void RegisterPrefab(int32_t id, CSLImageGenerator* generator);
// The index of the id, -1 when absent.
int32_t FindPrefab(int32_t id);
void UnregisterPrefab(int32_t id, CSLImageGenerator* generator);
CSLImageGenerator* PrefabGenerator(int32_t index);

// The object of "magic\<file>"; null when the file cannot be opened, holds
// no such object, or the object does not parse (a warning names the file
// and the line).
std::unique_ptr<CSLAbstractSprite> ParseSpriteList(const char* file, const char* object);

// Draws the root for one emission at the screen point; the object's sprite
// and special points are the initial clip mask.
void EmitSpriteListTree(CSLAbstractSprite& root, TScriptTable* table, CScriptDrawTarget* target, int32_t x, int32_t y,
                        int32_t& depth, int32_t& spriteId, const TSprite* objectSprite, const int32_t* objectPoints,
                        int32_t objectFlags, CSLClipBuffers* clipBuffers = nullptr);

// The sixteen most recently parsed lists, by file and object.
class CSpriteListCache {
public:
    static constexpr int32_t kSlots = 16;
    // Parsed on a miss into the first empty slot, else the one filled
    // longest ago; null when it cannot be parsed.
    CSLAbstractSprite* Get(const char* file, const char* object);
    void Free();
    int32_t FindCached(const char* file, const char* object) const;

private:
    struct TSlot {
        std::unique_ptr<CSLAbstractSprite> list;
        int32_t stamp = 0;
        std::string file;
        std::string object;
    };
    TSlot m_slots[kSlots];
    int32_t m_stamp = 0;
};
