// The built-in functions that effect scripts may call, the cache of 16
// compiled script objects, and one running copy of a script object.
#pragma once

#include "spellfx/ScriptCompiler.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CSLClipBuffers;
class TSaveStream;

// One running copy of a script object: its own variables and hidden state,
// and its own local time; the compiled program is shared.
class CScriptInstance {
public:
    explicit CScriptInstance(std::shared_ptr<CScriptProgram> program);
    ~CScriptInstance();
    CScriptInstance(const CScriptInstance&) = delete;
    CScriptInstance& operator=(const CScriptInstance&) = delete;

    // int32 local time, then the table in the name-tree save format.
    bool Save(TSaveStream& stream) const;
    // False for a short or damaged record, which leaves an empty table. The
    // clip buffers go; the next draws make them again.
    bool Load(TSaveStream& stream);
    void SetVariable(const char* name, float value);
    float GetVariable(const char* name) const;
    // Runs the program once against the table.
    void Execute();
    void CodeListing(std::ostream& out) const;

    const CScriptProgram& Program() const { return *m_program; }
    TSymbol* Table() const { return m_table; }
    // The table as the sprite lists read and extend it.
    TSymbol** TableRoot() { return &m_table; }
    // The clipped copies of the sprite lists this instance draws.
    CSLClipBuffers& ClipBuffers();
    // Whether a loop of the last run was stopped by the loop budget.
    bool LoopStopped() const { return m_loopStopped; }

    // Pulses lived through; advanced by the owner.
    int32_t localTime = 0;
    // Set once the stopped loop has been reported.
    bool loopReported = false;

private:
    std::shared_ptr<CScriptProgram> m_program;
    TSymbol* m_table = nullptr;
    // The table's nodes of the program's slots, null until found.
    std::vector<TSymbol*> m_slots;
    std::unique_ptr<CSLClipBuffers> m_clipBuffers;
    bool m_loopStopped = false;
};

class CScriptRegistry {
public:
    static constexpr int32_t kCacheSlots = 16;
    static constexpr int32_t kStampLimit = 1999999999;

    // Adds the name (compared exactly) or replaces its handler and counts.
    void RegisterFunction(const char* name, TScriptHandler handler, int32_t stringCount, int32_t expressionCount);
    // False (counts -1, no handler) for an unknown name.
    bool FindFunction(const char* name, TScriptHandler& handler, int32_t& stringCount, int32_t& expressionCount) const;
    // The program of the object of "magic\<file>", compiled on a miss; the
    // slot of a miss is the first empty one, else the one filled longest
    // ago. Null when it cannot be compiled.
    std::shared_ptr<CScriptProgram> GetCompiledScript(const char* file, const char* object);
    std::unique_ptr<CScriptInstance> CreateInstance(const char* file, const char* object);
    // Empties the cache (programs still running stay alive with their instances).
    void Free();

    // The cache slot holding the object (compared without regard to case), -1 if none.
    int32_t FindCached(const char* file, const char* object) const;
    const std::shared_ptr<CScriptProgram>& CachedProgram(int32_t slot) const { return m_cache[slot].program; }
    int32_t FunctionCount() const { return int32_t(m_functions.size()); }
    // Whether programs compile their variables to slots.
    bool useSlots = true;

private:
    struct TFunction {
        std::string name;
        TScriptHandler handler;
        int32_t stringCount;
        int32_t expressionCount;
    };
    struct TCacheSlot {
        std::shared_ptr<CScriptProgram> program;
        int32_t stamp = 0;
        std::string file;
        std::string object;
    };
    std::vector<TFunction> m_functions;
    TCacheSlot m_cache[kCacheSlots];
    int32_t m_stamp = 0;
};

extern CScriptRegistry g_ScriptRegistry;

// "magic\<file>" (at most 255 characters).
std::string ScriptFilePath(const char* file);
