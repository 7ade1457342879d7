/*
 * Runs images through chains of effects held in a binary tree keyed by four numbers. Apply finds
 * the one node that matches a key and passes the image through its chain, each effect receiving
 * the previous one's result. Tick first updates every effect and then deletes finished ones one at
 * a time, starting again from the root after each. On every deletion path an effect is released
 * first, then the holders are told, and only then is the object destroyed. The holder list and the
 * texture callback belong to the whole program, not to one processor.
 */
#include "effects/EffectProcessor.h"

#include "core/Error.h"
#include "core/Memory.h"

CEffectProcessor* g_EffectProcessor = nullptr;

namespace {

// Reaching this count ends the tick with a warning; finished effects that remain wait for the next
// tick.
constexpr int kMaxDeletionsPerTick = 100;

EffectTextureRelease g_textureRelease = nullptr;
// Head of the doubly linked list of live holders, the newest first.
CEffectHolder* g_firstHolder = nullptr;

} // namespace

void SetEffectTextureRelease(EffectTextureRelease release)
{
    g_textureRelease = release;
}

// ---- CEffectHolder

CEffectHolder::CEffectHolder()
{
    Link();
}

// The links are not copied: the copy takes its own place in the list, since two holders sharing
// neighbours would break unlinking.
CEffectHolder::CEffectHolder(const CEffectHolder&)
{
    Link();
}

void CEffectHolder::Link()
{
    m_nextHolder = g_firstHolder;
    if (g_firstHolder)
        g_firstHolder->m_prevHolder = this;
    g_firstHolder = this;
}

CEffectHolder::~CEffectHolder()
{
    if (m_prevHolder)
        m_prevHolder->m_nextHolder = m_nextHolder;
    else
        g_firstHolder = m_nextHolder;
    if (m_nextHolder)
        m_nextHolder->m_prevHolder = m_prevHolder;
}

// The next pointer is read after the callback, so a holder must not destroy itself inside
// EffectGone.
void CEffectHolder::TellGone(const CEffect* effect)
{
    for (CEffectHolder* holder = g_firstHolder; holder; holder = holder->m_nextHolder)
        holder->EffectGone(effect);
}

// ---- CEffect

CEffect::~CEffect()
{
    // Covers an effect deleted without Release; after Release the image is already null and
    // nothing happens.
    FreeNewImage();
}

void CEffect::FreeNewImage()
{
    if (!m_newImage)
        return;
    if (g_textureRelease)
        g_textureRelease(m_newImage, 1);
    MemFree(m_newImage);
    // Makes a second call a no-op, so Release followed by the destructor frees the image once.
    m_newImage = nullptr;
}

// A released effect goes even when its result was drawn this tick: the
// texture cache is told to forget the image first.
int CEffect::Release()
{
    FreeNewImage();
    return 1;
}

int CEffect::Update(int32_t pixelFormat)
{
    m_applied = 0;
    m_pixelFormat = pixelFormat;
    return StepLifetime();
}

// A lifetime of 3 answers 0, 0, then 1. A lifetime of 0 drops to -1 as it finishes, but the
// finished flag is tested first, so it is not taken for unlimited.
int CEffect::StepLifetime()
{
    if (m_finished)
        return 1;
    if (m_lifetime < 0)
        return 0;
    // A lifetime of 0 lasts one tick.
    if (--m_lifetime <= 0) {
        m_finished = 1;
        return 1;
    }
    return 0;
}

// ---- CEffectProcessor

struct CEffectProcessor::Node {
    int32_t keys[4];
    Node* left = nullptr;
    Node* right = nullptr;
    // Null marks the root, which RemoveNode relies on.
    Node* parent = nullptr;
    // The newest effect; never null while the node exists.
    CEffect* head = nullptr;
    // Only compared by address, to see whether this key was last asked with another image.
    const TSprite* lastSource = nullptr;
};

namespace {

// The wildcard works one way: a -1 in the query matches only a stored -1.
template <typename TNode>
bool Matches(const TNode* node, const int32_t* keys)
{
    for (int i = 0; i < 4; ++i) {
        if (node->keys[i] != -1 && node->keys[i] != keys[i])
            return false;
    }
    return true;
}

// The descent turns left only when every stored key that is not a wildcard
// lies below the query's.
template <typename TNode>
bool GoesLeft(const TNode* node, const int32_t* keys)
{
    // Larger queries lie to the left. Against a stored {100, 5, -1, -1}, the query {101, 6, 0, 0}
    // goes left, while {101, 5, 0, 0} goes right because 5 is not below 5.
    for (int i = 0; i < 4; ++i) {
        if (node->keys[i] != -1 && node->keys[i] >= keys[i])
            return false;
    }
    return true;
}

// Compares addresses without touching the effect, so the pointer asked about need not be alive.
bool ChainHolds(const CEffect* head, const CEffect* effect)
{
    for (const CEffect* e = head; e; e = e->m_next) {
        if (e == effect)
            return true;
    }
    return false;
}

} // namespace

CEffectProcessor::~CEffectProcessor()
{
    Destroy();
}

// The first match on the path ends the search. If its chain lacks the wanted effect the answer is
// null, even if a deeper node would match too.
CEffectProcessor::Node* CEffectProcessor::Find(const int32_t* keys, const CEffect* effect) const
{
    Node* node = m_root;
    while (node) {
        if (Matches(node, keys))
            return !effect || ChainHolds(node->head, effect) ? node : nullptr;
        node = GoesLeft(node, keys) ? node->left : node->right;
    }
    return nullptr;
}

void CEffectProcessor::AddEffect(CEffect* effect, int32_t key1, int32_t key2, int32_t key3, int32_t key4)
{
    if (!effect)
        return;
    const int32_t keys[4] = {key1, key2, key3, key4};
    // A node matching through wildcards takes the effect in and keeps its own keys: {100, 5, 0, 0}
    // joins a node stored as {100, 5, -1, -1}.
    if (Node* node = Find(keys, nullptr)) {
        effect->m_next = node->head;
        effect->m_prev = nullptr;
        node->head->m_prev = effect;
        node->head = effect;
        return;
    }
    Node* fresh = new Node;
    for (int i = 0; i < 4; ++i)
        fresh->keys[i] = keys[i];
    fresh->head = effect;
    effect->m_next = nullptr;
    effect->m_prev = nullptr;
    if (!m_root) {
        m_root = fresh;
        return;
    }
    // A node that matches the new key sends the descent right.
    Node* node = m_root;
    for (;;) {
        const bool left = !Matches(node, keys) && GoesLeft(node, keys);
        Node*& child = left ? node->left : node->right;
        if (!child) {
            child = fresh;
            fresh->parent = node;
            return;
        }
        node = child;
    }
}

TSprite* CEffectProcessor::Apply(TSprite* image, int32_t key1, int32_t key2, int32_t key3, int32_t key4)
{
    const int32_t keys[4] = {key1, key2, key3, key4};
    Node* node = Find(keys, nullptr);
    if (!node)
        return nullptr;
    // The head is the newest effect, so the walk goes to the far end and then back along m_prev.
    CEffect* oldest = node->head;
    while (oldest->m_next)
        oldest = oldest->m_next;
    int32_t changed = image != node->lastSource ? 1 : 0;
    TSprite* out = image;
    for (CEffect* effect = oldest; effect; effect = effect->m_prev)
        out = effect->Apply(out, &changed);
    // Remembers the image passed in, not the result, since the next call compares its own input.
    node->lastSource = image;
    return out;
}

bool CEffectProcessor::DeleteEffect(Node* node, CEffect* effect)
{
    if (!effect->Release())
        return false;
    // The last effect is not unlinked, because its whole node goes once the effect is deleted.
    const bool only = node->head == effect && !effect->m_next;
    if (!only) {
        if (effect->m_prev)
            effect->m_prev->m_next = effect->m_next;
        else
            node->head = effect->m_next;
        if (effect->m_next)
            effect->m_next->m_prev = effect->m_prev;
    }
    CEffectHolder::TellGone(effect);
    delete effect;
    if (only)
        RemoveNode(node);
    return true;
}

bool CEffectProcessor::RootKeys(int32_t keys[4]) const
{
    if (!m_root)
        return false;
    for (int i = 0; i < 4; ++i)
        keys[i] = m_root->keys[i];
    return true;
}

// A node with two children stays in place and takes over the contents of the leftmost node of its
// right subtree, which is unlinked instead. That node has at most one child. Node pointers held
// across this call may therefore be dead or name another key.
void CEffectProcessor::RemoveNode(Node* node)
{
    Node* taken = node;
    if (node->left && node->right) {
        taken = node->right;
        while (taken->left)
            taken = taken->left;
    }
    Node* child = taken->left ? taken->left : taken->right;
    if (child)
        child->parent = taken->parent;
    if (!taken->parent)
        m_root = child;
    else if (taken->parent->left == taken)
        taken->parent->left = child;
    else
        taken->parent->right = child;
    if (taken != node) {
        for (int i = 0; i < 4; ++i)
            node->keys[i] = taken->keys[i];
        // Effects hold no pointer to their node, so the chain moves by its head alone.
        node->head = taken->head;
        node->lastSource = taken->lastSource;
    }
    delete taken;
}

int CEffectProcessor::RemoveEffect(int32_t key1, int32_t key2, int32_t key3, int32_t key4, CEffect* effect)
{
    const int32_t keys[4] = {key1, key2, key3, key4};
    Node* node = effect ? Find(keys, effect) : nullptr;
    if (!node)
        return 0;
    DeleteEffect(node, effect);
    return 1;
}

bool CEffectProcessor::DeleteOneFinished(Node* node)
{
    if (!node)
        return false;
    // A deletion may reshape the tree, so the recursion unwinds at once and the caller starts
    // again from the root.
    if (DeleteOneFinished(node->left) || DeleteOneFinished(node->right))
        return true;
    for (CEffect* effect = node->head; effect; effect = effect->m_next) {
        if (!effect->m_finished)
            continue;
        if (DeleteEffect(node, effect))
            return true;
        Warning("EFFECT.CPP : Delete failed");
        // Later effects of this chain are not tried after a refusal, but the nodes above still try
        // theirs.
        return false;
    }
    return false;
}

void CEffectProcessor::Tick(int32_t pixelFormat)
{
    auto update = [pixelFormat](auto& self, Node* node) -> void {
        if (!node)
            return;
        self(self, node->left);
        self(self, node->right);
        for (CEffect* effect = node->head; effect; effect = effect->m_next)
            effect->Update(pixelFormat);
    };
    update(update, m_root);
    for (int deleted = 0; DeleteOneFinished(m_root);) {
        if (++deleted == kMaxDeletionsPerTick) {
            Warning("PackTree is in an infinite loop");
            return;
        }
    }
}

void CEffectProcessor::Destroy()
{
    // Children go before their node, and RemoveNode is not needed as the whole tree goes. The
    // answer of Release is ignored here.
    auto destroy = [](auto& self, Node* node) -> void {
        if (!node)
            return;
        self(self, node->left);
        self(self, node->right);
        for (CEffect* effect = node->head; effect;) {
            CEffect* next = effect->m_next;
            effect->m_applied = 0;
            effect->Release();
            CEffectHolder::TellGone(effect);
            delete effect;
            effect = next;
        }
        delete node;
    };
    destroy(destroy, m_root);
    // Leaves an empty tree, so the destructor may follow an explicit Destroy.
    m_root = nullptr;
}

int32_t CEffectProcessor::NodeCount() const
{
    auto count = [](auto& self, const Node* node) -> int32_t {
        return node ? 1 + self(self, node->left) + self(self, node->right) : 0;
    };
    return count(count, m_root);
}

void CreateEffectProcessor()
{
    if (!g_EffectProcessor)
        g_EffectProcessor = new CEffectProcessor;
}
