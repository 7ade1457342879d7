// The registry of image effects: whoever draws an image that may carry
// effects asks under a key of four numbers (-1 in a stored key matches any
// value) for the image to draw instead; whoever starts an effect hands a
// ready `CEffect` in under the same key. Effects on one key form a chain,
// run oldest first, cache their results between ticks and are deleted by
// the tick after they finish.
#pragma once

#include <cstdint>

struct TSprite;

// Keys of the callers.
enum : int32_t {
    kEffectKeyAgent = 100,
    kEffectKeyObject = 101,
};

class CEffect {
public:
    virtual ~CEffect();

    // Stores the parameters, lifetime (negative: unlimited) and pixel format
    // (non-zero 5-6-5) and makes the result image for sources like `image`.
    virtual void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                      const void* parameters) = 0;
    // Frees the result image; 1 when the effect may be deleted.
    virtual int Release();
    // The effect on the source; `changed` is the chain's source-changed flag.
    virtual TSprite* Apply(TSprite* image, int32_t* changed) = 0;
    // One tick; 1 when the effect has finished.
    virtual int Update(int32_t pixelFormat);

    TSprite* m_newImage = nullptr;
    int32_t m_a = 0;
    int32_t m_b = 0;
    int32_t m_lifetime = -1;
    int32_t m_pixelFormat = 1;
    const TSprite* m_lastSource = nullptr;
    int32_t m_applied = 0;
    int32_t m_finished = 0;
    // The next older and the next newer effect of the chain.
    CEffect* m_next = nullptr;
    CEffect* m_prev = nullptr;

protected:
    // A finished effect answers 1; a negative lifetime never ends; else
    // one tick less, and reaching 0 (or starting at 0) finishes it.
    int StepLifetime();
    void FreeNewImage();
};

// Told before an effect's result image is freed, so that the render
// library forgets its texture; none by default.
using EffectTextureRelease = void (*)(const void* picture, int flag);
void SetEffectTextureRelease(EffectTextureRelease release);

// Someone who keeps a pointer to an effect handed to a processor: told
// before any processor deletes an effect, so that it can forget it.
class CEffectHolder {
public:
    CEffectHolder();
    CEffectHolder(const CEffectHolder& other);
    CEffectHolder& operator=(const CEffectHolder&) { return *this; }
    virtual ~CEffectHolder();

    virtual void EffectGone(const CEffect* effect) = 0;
    // Tells every holder.
    static void TellGone(const CEffect* effect);

private:
    void Link();
    CEffectHolder* m_prevHolder = nullptr;
    CEffectHolder* m_nextHolder = nullptr;
};

// A pointer to an effect that turns null when its processor deletes it
// (finished in a tick, removed, or with the whole processor).
class CHeldEffect : public CEffectHolder {
public:
    CHeldEffect() = default;
    CHeldEffect& operator=(CEffect* effect)
    {
        m_effect = effect;
        return *this;
    }
    CEffect* Get() const { return m_effect; }
    explicit operator bool() const { return m_effect != nullptr; }
    void EffectGone(const CEffect* effect) override
    {
        if (effect == m_effect)
            m_effect = nullptr;
    }

private:
    CEffect* m_effect = nullptr;
};

class CEffectProcessor {
public:
    CEffectProcessor() = default;
    ~CEffectProcessor();
    CEffectProcessor(const CEffectProcessor&) = delete;
    CEffectProcessor& operator=(const CEffectProcessor&) = delete;

    // Owns the effect from now on; Init must have run.
    void AddEffect(CEffect* effect, int32_t key1, int32_t key2, int32_t key3, int32_t key4);
    // The image after the key's effects, oldest first; null when the key
    // carries none.
    TSprite* Apply(TSprite* image, int32_t key1, int32_t key2, int32_t key3, int32_t key4);
    // Once per game tick: every effect updated, then the finished ones
    // deleted (at most 100 per tick).
    void Tick(int32_t pixelFormat);
    // 1 when a node of the key holds the effect (even when its deletion was
    // refused), 0 when none does.
    int RemoveEffect(int32_t key1, int32_t key2, int32_t key3, int32_t key4, CEffect* effect);
    // Releases and deletes every effect and node.
    void Destroy();

    int32_t NodeCount() const;
    // The keys of the tree's top node; false for an empty tree.
    bool RootKeys(int32_t keys[4]) const;

private:
    struct Node;
    Node* Find(const int32_t* keys, const CEffect* effect) const;
    bool DeleteEffect(Node* node, CEffect* effect);
    void RemoveNode(Node* node);
    // The first finished effect in post-order whose deletion works; false
    // when there is none.
    bool DeleteOneFinished(Node* node);

    Node* m_root = nullptr;
};

extern CEffectProcessor* g_EffectProcessor;
// Makes the processor with no effects.
void CreateEffectProcessor();
