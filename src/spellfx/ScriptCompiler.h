// The compiler of the effect scripts of the .mgc files: expressions,
// statements and named objects, read with the shared scanner. A syntax error
// ends the compilation only: the object is skipped with a warning that names
// the file and the line.
#pragma once

#include "core/Scanner.h"
#include "spellfx/ScriptStatement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CScriptRegistry;

// A compiled script object, shared by the cache and every instance running
// it; freed with the last of them.
struct CScriptProgram {
    TScriptStatementPtr statement;
    // The variables resolved to slots, in slot order (0 with slots off).
    std::vector<std::string> slotNames;
    int32_t delayCount = 0;
};

// Thrown inside the compiler; the text carries the line.
struct TScriptSyntaxError {
    std::string text;
};

class CScriptCompiler {
public:
    // Built-ins are looked up in `registry`; with `useSlots` every plain
    // variable gets a slot number within the program.
    CScriptCompiler(const CScriptRegistry& registry, bool useSlots);

    // Reads the next token and parses one primary.
    TScriptExprPtr ParsePrimary(bool perInstance);
    TScriptExprPtr ParseBinaryTail(bool perInstance, TScriptExprPtr left, int32_t op);
    // A primary, an operator and a primary, without brackets.
    TScriptExprPtr ParseExpression(bool perInstance);
    // The current token is the statement's first; on return the token after
    // it has been read.
    TScriptStatementPtr ParseStatement();
    std::unique_ptr<CStmtCall> ParseFunctionCall(const char* name);

    [[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t SlotOf(const char* name);
    std::vector<std::string> TakeSlotNames() { return std::move(m_slotNames); }
    int32_t DelayCount() const { return m_delayCount; }
    // Delays parsed by several compilers for one object are numbered on
    // from the last one's count, so that no two share their entries.
    void NumberDelaysFrom(int32_t first) { m_delayCount = first; }

private:
    void Expect(int32_t token, const char* text);
    TScriptStatementPtr ParseAssignment(bool isConst);
    TScriptStatementPtr ParseArrayAssignment(bool isConst);

    const CScriptRegistry& m_registry;
    bool m_useSlots;
    std::unordered_map<std::string, int32_t> m_slots;
    std::vector<std::string> m_slotNames;
    int32_t m_delayCount = 0;
    // Primaries and statements open inside each other; a file's nesting
    // beyond the limit is a syntax error, not a deeper stack.
    int32_t m_depth = 0;
    char m_currentName[kScannerTextSize] = {};

    friend class CScriptNestingGuard;
};

// The statement of the named object of the file (object names compare
// exactly), null when the file has no such object. A file that cannot be
// opened or does not compile gives null and a warning.
std::shared_ptr<CScriptProgram> CompileScriptObject(const char* path, const char* object,
                                                    const CScriptRegistry& registry, bool useSlots);
