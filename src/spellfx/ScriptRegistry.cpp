/*
 * Compiles script objects on demand into a small cache of shared programs and runs each one
 * through instances that own their variables. CreateInstance asks GetCompiledScript for the
 * program, and the new instance sizes its slot vector to match it; Execute then hands the name
 * tree and the slots to the program's statement. Slots are pointers into the tree, so code that
 * frees the tree has to clear them as well. Loading also repairs the tree, dropping saved clip
 * images and moving held times to the present clock.
 */
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpriteList.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

CScriptRegistry g_ScriptRegistry;

namespace {

// Calls `visit` with every node of the table.
template <typename Visit>
void ForEachSymbol(TSymbol* root, Visit visit)
{
    // An explicit stack keeps the walk off the call stack, however lopsided the tree is.
    std::vector<TSymbol*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        TSymbol* node = pending.back();
        pending.pop_back();
        for (TSymbol* child : {node->left, node->right})
            if (child)
                pending.push_back(child);
        visit(*node);
    }
}

bool NameEndsWith(const char* name, const char* ending)
{
    // A null name has length 0, so it fails the length test against the non-empty endings used
    // here before strcmp is reached.
    const size_t length = name ? std::strlen(name) : 0, tail = std::strlen(ending);
    return length >= tail && std::strcmp(name + length - tail, ending) == 0;
}

// Saves written before the clip buffers left the table carry clipped copies
// as images; they become plain zero entries, so the table holds no image a
// save would write again.
void DropSavedClipCopies(TSymbol* root)
{
    ForEachSymbol(root, [](TSymbol& node) {
        if (node.type != kSymImage || !NameEndsWith(node.name, " ClippedSprite"))
            return;
        if (node.value.image) {
            g_SymImageHooks.releaseTexture(node.value.image);
            g_SymImageHooks.free(node.value.image);
        }
        // Retyping the node is as necessary as freeing the image: left as an image, it would keep
        // a pointer to released memory.
        node.type = kSymLong;
        node.value.l = 0;
    });
}

// Delays and animations hold script clock values. A table saved under one
// clock and loaded under another (a program started later) is moved by the
// difference from its last run's %Time, so that they go on as they were.
void MoveSavedTimes(TSymbol* root, int32_t clock)
{
    TSymbol* time = SymFind("%Time", root);
    if (!time)
        return;
    // If %Time was saved as 5000 and the clock now reads 200, the shift is -4800; a delay due at
    // 5030 becomes due at 230, still 30 ahead.
    const float shift = float(clock) - SymGetFloat(time);
    // %Time moves along with the held values, so saving and loading again before the next run does
    // not apply the same shift twice.
    time->type = kSymFloat;
    time->value.f = float(clock);
    ForEachSymbol(root, [shift](TSymbol& node) {
        // Both the ending and the inner marker must match, so a script variable that merely ends
        // in " NextUpdate" is left alone.
        const bool held = (NameEndsWith(node.name, " NextUpdate") && std::strstr(node.name, " CBDelayFunction ")) ||
                          (NameEndsWith(node.name, " TimeStarted") && std::strstr(node.name, " CSLImage "));
        if (!held || node.type == kSymImage)
            return;
        const float moved = SymGetFloat(&node) + shift;
        node.type = kSymFloat;
        node.value.f = moved;
    });
}

} // namespace

std::string ScriptFilePath(const char* file)
{
    // "magic\" takes 6 of the 255 characters, leaving 249 for the file; a longer name is cut, and
    // a null one gives the bare prefix.
    char path[256];
    std::snprintf(path, sizeof path, "magic\\%s", file ? file : "");
    return path;
}

// The program must not be null. The slot count is read from m_program because the parameter has
// already been moved from.
CScriptInstance::CScriptInstance(std::shared_ptr<CScriptProgram> program)
    : m_program(std::move(program)), m_slots(m_program->slotNames.size(), nullptr)
{
    // The address of m_table is handed over, not its value, so the instance must stay in place
    // until the destructor withdraws it.
    AddEmissionTable(&m_table);
}

CScriptInstance::~CScriptInstance()
{
    RemoveEmissionTable(&m_table);
    SymFreeTree(&m_table);
}

CSLClipBuffers& CScriptInstance::ClipBuffers()
{
    // Load drops the buffers, so a reference returned here must not be kept across a load.
    if (!m_clipBuffers)
        m_clipBuffers = std::make_unique<CSLClipBuffers>();
    return *m_clipBuffers;
}

bool CScriptInstance::Save(TSaveStream& stream) const
{
    uint8_t bytes[4];
    PutLE32(bytes, localTime);
    return stream.Write(bytes, sizeof bytes) == 1 && stream.GetFile() && SymSave(m_table, stream.GetFile());
}

bool CScriptInstance::Load(TSaveStream& stream)
{
    // The slots point at nodes that the next line frees; left set, the next run would follow them.
    std::fill(m_slots.begin(), m_slots.end(), nullptr);
    SymFreeTree(&m_table);
    m_clipBuffers.reset();
    uint8_t bytes[4];
    // A short read returns with the table already emptied but localTime unchanged.
    if (stream.Read(bytes, sizeof bytes) != 1 || !stream.GetFile())
        return false;
    localTime = GetLE32(bytes);
    if (SymLoad(&m_table, stream.GetFile()) == 0)
        return false;
    DropSavedClipCopies(m_table);
    MoveSavedTimes(m_table, g_ScriptRuntime.Clock());
    return true;
}

void CScriptInstance::SetVariable(const char* name, float value)
{
    // Going by name is enough: nodes never move, so a slot already filled for this variable still
    // reaches the same node.
    TSymbol* node = SymFind(name, m_table);
    if (!node)
        node = SymInsert(name, &m_table);
    node->type = kSymFloat;
    node->value.f = value;
}

float CScriptInstance::GetVariable(const char* name) const
{
    return SymGetFloat(SymFind(name, m_table));
}

void CScriptInstance::Execute()
{
    // A fresh table for each run restores the full loop budget and clears the stopped flag.
    TScriptTable table;
    table.root = &m_table;
    table.slots = m_slots.empty() ? nullptr : m_slots.data();
    m_program->statement->Execute(table);
    m_loopStopped = table.loopStopped;
}

void CScriptInstance::CodeListing(std::ostream& out) const
{
    out << "\nCode listing :\n--------------\n" << *m_program->statement << "\nSymbol Table :\n--------------\n";
    char* dump = nullptr;
    size_t length = 0;
    if (FILE* file = open_memstream(&dump, &length)) {
        SymDump(m_table, file);
        // Closing the stream is what makes dump and length final, so the text is written only
        // afterwards. The buffer then belongs to the caller and is freed below.
        std::fclose(file);
        out.write(dump, std::streamsize(length));
    }
    std::free(dump);
    out.flush();
}

void CScriptRegistry::RegisterFunction(const char* name, TScriptHandler handler, int32_t stringCount,
                                       int32_t expressionCount)
{
    // Replacing in place lets the same set be registered repeatedly without the list growing.
    for (TFunction& function : m_functions) {
        if (function.name == name) {
            function.handler = std::move(handler);
            function.stringCount = stringCount;
            function.expressionCount = expressionCount;
            return;
        }
    }
    m_functions.push_back({name, std::move(handler), stringCount, expressionCount});
}

bool CScriptRegistry::FindFunction(const char* name, TScriptHandler& handler, int32_t& stringCount,
                                   int32_t& expressionCount) const
{
    for (const TFunction& function : m_functions) {
        if (function.name == name) {
            handler = function.handler;
            stringCount = function.stringCount;
            expressionCount = function.expressionCount;
            return true;
        }
    }
    handler = nullptr;
    stringCount = expressionCount = -1;
    return false;
}

int32_t CScriptRegistry::FindCached(const char* file, const char* object) const
{
    const std::string key = ScriptFilePath(file);
    const char* name = object ? object : "";
    for (int32_t slot = 0; slot < kCacheSlots; ++slot) {
        const TCacheSlot& entry = m_cache[slot];
        if (entry.program && strcasecmp(entry.file.c_str(), key.c_str()) == 0 &&
            strcasecmp(entry.object.c_str(), name) == 0)
            return slot;
    }
    return -1;
}

std::shared_ptr<CScriptProgram> CScriptRegistry::GetCompiledScript(const char* file, const char* object)
{
    if (!object)
        object = "";
    // A hit leaves the stamp alone, so eviction goes by when a slot was filled, not by when it was
    // last used.
    const int32_t hit = FindCached(file, object);
    if (hit >= 0)
        return m_cache[hit].program;
    const std::string key = ScriptFilePath(file);
    std::shared_ptr<CScriptProgram> program = CompileScriptObject(key.c_str(), object, *this, useSlots);
    // Failures are not cached; the next request compiles again.
    if (!program)
        return nullptr;
    int32_t chosen = -1;
    for (int32_t slot = 0; slot < kCacheSlots && chosen < 0; ++slot)
        if (!m_cache[slot].program)
            chosen = slot;
    if (chosen < 0) {
        chosen = 0;
        for (int32_t slot = 1; slot < kCacheSlots; ++slot)
            if (m_cache[slot].stamp < m_cache[chosen].stamp)
                chosen = slot;
    }
    if (++m_stamp > kStampLimit)
        m_stamp = 0;
    // The evicted program lives on in the instances still running it.
    TCacheSlot& entry = m_cache[chosen];
    entry.file = key;
    entry.object = object;
    entry.program = program;
    entry.stamp = m_stamp;
    return program;
}

std::unique_ptr<CScriptInstance> CScriptRegistry::CreateInstance(const char* file, const char* object)
{
    std::shared_ptr<CScriptProgram> program = GetCompiledScript(file, object);
    if (!program)
        return nullptr;
    return std::make_unique<CScriptInstance>(std::move(program));
}

void CScriptRegistry::Free()
{
    for (TCacheSlot& entry : m_cache)
        entry = TCacheSlot{};
    m_stamp = 0;
}
