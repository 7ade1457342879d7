// The compiled form of a story: expressions and statements as small trees,
// names resolved to global or local slots, handlers grouped by event.
#pragma once

#include "core/ZandreArguments.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum class EZanOp : uint8_t {
    Literal,
    Global,
    Local,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Query,
};

struct TZanSlot {
    bool global = false;
    int32_t index = 0;
};

struct TZanExpr;

// A call or query: the id and the argument expressions; a query's results
// go to `outs`.
struct TZanInvoke {
    uint32_t id = 0;
    std::vector<std::unique_ptr<TZanExpr>> args;
    std::vector<TZanSlot> outs;
};

struct TZanExpr {
    EZanOp op = EZanOp::Literal;
    int32_t line = 0;
    int32_t slot = 0;
    TZanArgument literal;
    std::unique_ptr<TZanExpr> a, b;
    std::unique_ptr<TZanInvoke> invoke;
};

enum class EZanStmt : uint8_t {
    Call,
    Eval,
    Assign,
    If,
    While,
    Return,
};

struct TZanStmt {
    EZanStmt kind = EZanStmt::Call;
    int32_t line = 0;
    TZanSlot target;
    std::unique_ptr<TZanExpr> expr;
    std::unique_ptr<TZanInvoke> invoke;
    std::vector<TZanStmt> body;
    std::vector<TZanStmt> otherwise;
};

// A handler; the init block is one without an event. Parameters take the
// first local slots.
struct TZanHandler {
    uint32_t key = 0;
    int32_t line = 0;
    int32_t paramCount = 0;
    int32_t localCount = 0;
    bool once = false;
    std::unique_ptr<TZanExpr> where;
    std::vector<TZanStmt> body;
    // `where p == literal` (alone or first of an `and`): tested on the raw
    // argument before anything is bound. `whereIsFilter` when that is all.
    int32_t filterParam = -1;
    TZanArgument filterValue;
    bool whereIsFilter = false;
};

// The handlers of one event in file order; those whose condition asks for a
// handle as the first argument are also found by that handle.
struct TZanEventHandlers {
    std::vector<int32_t> open;
    std::unordered_map<uint32_t, std::vector<int32_t>> byFirstHandle;
};

struct TZandreProgram {
    std::string file;
    std::vector<std::string> globalNames;
    std::vector<TZanArgument> globalInit;
    TZanHandler init;
    bool hasInit = false;
    std::vector<TZanHandler> handlers;
    std::unordered_map<uint32_t, TZanEventHandlers> byEvent;
};

// The key of an event id: module and number, the field dropped.
inline uint32_t ZandreEventKey(uint32_t id) { return id & 0x3FF0000Fu; }

using ZandreErrorSink = void (*)(const char* text);
// Null and every error reported through `error` (file and line) when the
// story or a file it imports does not compile.
std::unique_ptr<TZandreProgram> CompileZandreStory(const char* path, ZandreErrorSink error);
