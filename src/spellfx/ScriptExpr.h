// Effect-script expressions: compiled once into a tree of nodes and
// evaluated every frame against the symbol table of one script instance.
// Values are 32-bit floats; a value is true when |value| >= 0.0001.
#pragma once

#include "core/SymbolTable.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

constexpr float kScriptEpsilon = 0.0001f;
// The iterations all `while` loops of one run may take together.
constexpr int32_t kScriptLoopBudget = 100000;

// Keyword codes of the scanner that the script parsers read.
enum : int32_t {
    kTokKeyName = 37,
    kTokKeyMin = 143,
    kTokKeyMax = 144,
    kTokKeySin = 154,
    kTokKeyCos = 155,
    kTokKeyAbs = 156,
    kTokKeyDelay = 157,
    kTokKeyRand = 175,
    kTokKeySignRand = 176,
    kTokKeyNot = 177,
    kTokKeyAnd = 178,
    kTokKeyOr = 179,
    kTokKeyIf = 180,
    kTokKeyThen = 181,
    kTokKeyElse = 182,
    kTokKeyWhile = 183,
    kTokKeyConst = 184,
    kTokKeySqrt = 186,
    kTokKeyFloor = 187,
    kTokKeyCeil = 188,
    kTokKeyDo = 189,
    kTokKeySpline5 = 191,
};

// What one run reads and writes: the instance's name tree and, when the
// program was compiled with variable slots, the instance's nodes of those
// variables found so far (null until found; nodes never move).
struct TScriptTable {
    TSymbol** root = nullptr;
    TSymbol** slots = nullptr;
    int32_t loopBudget = kScriptLoopBudget;
    // Set when a loop was stopped by the budget.
    bool loopStopped = false;
};

// The node of a name: through its slot when it has one, else by name.
TSymbol* ScriptFind(TScriptTable& table, int32_t slot, const char* name);
// The same, inserting a float entry of value 0 when missing.
TSymbol* ScriptFindOrInsert(TScriptTable& table, int32_t slot, const char* name);
// The entry name of element `index` of an array ("%Array%3%glow").
void ScriptArrayName(char* out, size_t size, int32_t index, const char* array);
// Truncation toward zero, saturating.
int32_t ScriptTruncate(float value);

class CScriptExpr : public TScriptTreeNode {
public:
    virtual float Evaluate(TScriptTable& table) const = 0;
};
using TScriptExprPtr = std::unique_ptr<CScriptExpr>;

class CExprConstant : public CScriptExpr {
public:
    explicit CExprConstant(float value) : m_value(value) {}
    float Evaluate(TScriptTable&) const override { return m_value; }
    void Print(std::ostream& out) const override;

private:
    float m_value;
};

class CExprVariable : public CScriptExpr {
public:
    CExprVariable(std::string name, int32_t slot) : m_name(std::move(name)), m_slot(slot) {}
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;
    const std::string& Name() const { return m_name; }

protected:
    std::string m_name;
    int32_t m_slot;
};

class CExprArrayElement : public CExprVariable {
public:
    CExprArrayElement(std::string name, TScriptExprPtr index) : CExprVariable(std::move(name), -1), m_index(std::move(index)) {}
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;

private:
    TScriptExprPtr m_index;
};

class CExprUnary : public CScriptExpr {
public:
    explicit CExprUnary(TScriptExprPtr operand) : m_operand(std::move(operand)) {}
    void Print(std::ostream& out) const override;
    // Writes the operator; true when the operand is bracketed.
    virtual bool PrintOperator(std::ostream& out) const = 0;

protected:
    TScriptExprPtr m_operand;
};

enum : int32_t { kMathNegate = 0, kMathAbs = 1, kMathNot = 2, kMathFloor = 3, kMathCeil = 4, kMathSqrt = 5 };

class CExprMath : public CExprUnary {
public:
    CExprMath(TScriptExprPtr operand, int32_t kind) : CExprUnary(std::move(operand)), m_kind(kind) {}
    float Evaluate(TScriptTable& table) const override;
    bool PrintOperator(std::ostream& out) const override;

private:
    int32_t m_kind;
};

class CExprTrig : public CExprUnary {
public:
    CExprTrig(TScriptExprPtr operand, bool sine) : CExprUnary(std::move(operand)), m_sine(sine) {}
    float Evaluate(TScriptTable& table) const override;
    bool PrintOperator(std::ostream& out) const override;

private:
    bool m_sine;
};

class CExprBinary : public CScriptExpr {
public:
    CExprBinary(TScriptExprPtr left, TScriptExprPtr right) : m_left(std::move(left)), m_right(std::move(right)) {}
    void Print(std::ostream& out) const override;
    virtual void PrintOperator(std::ostream& out) const = 0;

protected:
    TScriptExprPtr m_left;
    TScriptExprPtr m_right;
};

enum : int32_t { kArithAdd = 0, kArithSubtract = 1, kArithMultiply = 2, kArithDivide = 3 };

class CExprArithmetic : public CExprBinary {
public:
    CExprArithmetic(TScriptExprPtr left, TScriptExprPtr right, int32_t kind)
        : CExprBinary(std::move(left), std::move(right)), m_kind(kind) {}
    float Evaluate(TScriptTable& table) const override;
    void PrintOperator(std::ostream& out) const override;

private:
    int32_t m_kind;
};

enum : int32_t {
    kCompareAnd = 0,
    kCompareOr = 1,
    kCompareEqual = 2,
    kCompareNotEqual = 3,
    kCompareLess = 4,
    kCompareGreater = 5,
    kCompareLessEqual = 6,
    kCompareGreaterEqual = 7,
};

class CExprCompare : public CScriptExpr {
public:
    CExprCompare(TScriptExprPtr left, TScriptExprPtr right, int32_t kind)
        : m_left(std::move(left)), m_right(std::move(right)), m_kind(kind) {}
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;

private:
    TScriptExprPtr m_left;
    TScriptExprPtr m_right;
    int32_t m_kind;
};

class CExprMinMax : public CScriptExpr {
public:
    CExprMinMax(TScriptExprPtr left, TScriptExprPtr right, bool maximum)
        : m_left(std::move(left)), m_right(std::move(right)), m_maximum(maximum) {}
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;

private:
    TScriptExprPtr m_left;
    TScriptExprPtr m_right;
    bool m_maximum;
};

// Samples its value every `interval` time units and holds it in between.
// Its two hidden entries are named by the node's sequence number within its
// program, which a recompiled program gives it again, so held values survive
// a save and load and an eviction from the cache.
class CExprDelay : public CScriptExpr {
public:
    struct TSlots {
        int32_t uniqueId = -1;
        int32_t time = -1;
        int32_t value = -1;
        int32_t nextUpdate = -1;
    };
    CExprDelay(TScriptExprPtr value, TScriptExprPtr interval, bool perInstance, int32_t sequence, TSlots slots)
        : m_value(std::move(value)), m_interval(std::move(interval)), m_perInstance(perInstance),
          m_sequence(sequence), m_slots(slots) {}
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;
    // The names of the hidden entries for an id.
    static void ValueName(char* out, size_t size, int32_t id, int32_t sequence);
    static void NextUpdateName(char* out, size_t size, int32_t id, int32_t sequence);

private:
    TScriptExprPtr m_value;
    TScriptExprPtr m_interval;
    bool m_perInstance;
    int32_t m_sequence;
    TSlots m_slots;
};

class CExprRandom : public CScriptExpr {
public:
    explicit CExprRandom(bool isSigned) : m_signed(isSigned) {}
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;

private:
    bool m_signed;
};

// A Catmull-Rom spline through five control values, the end values doubled.
class CExprSpline5 : public CScriptExpr {
public:
    explicit CExprSpline5(TScriptExprPtr (&arguments)[6]);
    float Evaluate(TScriptTable& table) const override;
    void Print(std::ostream& out) const override;
    static float Spline(const float controls[5], float t);

private:
    TScriptExprPtr m_arguments[6];
};
