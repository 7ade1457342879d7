/*
 * Evaluates compiled expression trees against a symbol table and prints them back as text. Nodes
 * evaluate their operands recursively and pass floats upwards, with truth as 1 or 0. Plain
 * variables are read through ScriptFind, which remembers found symbols in the table's slots. Apart
 * from that cache, the delay is the only evaluator here that writes to the table: it keeps its
 * last value and its next due time there between calls.
 */
#include "spellfx/ScriptExpr.h"

#include "core/RandomTable.h"

#include <cmath>
#include <cstdio>

namespace {

// Negative values count as true; NaN fails the comparison and counts as false.
bool IsTrue(float value)
{
    return std::fabs(value) >= kScriptEpsilon;
}

float ReadEntry(TScriptTable& table, int32_t slot, const char* name)
{
    return SymGetFloat(ScriptFind(table, slot, name));
}

void WriteFloat(TScriptTable& table, int32_t slot, const char* name, float value)
{
    TSymbol* node = ScriptFindOrInsert(table, slot, name);
    // Set on each write, because an existing entry may hold another type.
    node->type = kSymFloat;
    node->value.f = value;
}

} // namespace

TSymbol* ScriptFind(TScriptTable& table, int32_t slot, const char* name)
{
    if (slot >= 0 && table.slots) {
        TSymbol*& cached = table.slots[slot];
        // A miss is not remembered, so a variable created later is still found. Once filled, the
        // slot is used without looking at the name, so the symbol must outlive the slot and a slot
        // must stand for one name.
        if (!cached)
            cached = SymFind(name, *table.root);
        return cached;
    }
    return SymFind(name, *table.root);
}

TSymbol* ScriptFindOrInsert(TScriptTable& table, int32_t slot, const char* name)
{
    TSymbol* node = ScriptFind(table, slot, name);
    if (node)
        return node;
    // A new entry starts as the float 0; an existing one is returned above with its type and value
    // untouched.
    node = SymInsert(name, table.root);
    node->type = kSymFloat;
    node->value.f = 0.0f;
    if (slot >= 0 && table.slots)
        table.slots[slot] = node;
    return node;
}

void ScriptArrayName(char* out, size_t size, int32_t index, const char* array)
{
    // Index 3 of "pos" becomes "%Array%3%pos".
    std::snprintf(out, size, "%%Array%%%d%%%s", int(index), array);
}

int32_t ScriptTruncate(float value)
{
    // Casting a float outside the integer range is undefined, so such values are capped at the
    // limits. NaN also fails this comparison and becomes 0.
    if (!(value > -2147483648.0f))
        return std::isnan(value) ? 0 : INT32_MIN;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    return int32_t(value);
}

void CExprConstant::Print(std::ostream& out) const
{
    out << m_value;
}

float CExprVariable::Evaluate(TScriptTable& table) const
{
    return ReadEntry(table, m_slot, m_name.c_str());
}

void CExprVariable::Print(std::ostream& out) const
{
    out << m_name;
}

float CExprArrayElement::Evaluate(TScriptTable& table) const
{
    char name[300];
    // The index is cut towards zero: 1.2 and 1.9 both pick element 1.
    ScriptArrayName(name, sizeof name, ScriptTruncate(m_index->Evaluate(table)), m_name.c_str());
    return ReadEntry(table, -1, name);
}

void CExprArrayElement::Print(std::ostream& out) const
{
    out << m_name << " [" << *m_index << "] ";
}

void CExprUnary::Print(std::ostream& out) const
{
    // PrintOperator returns whether the operand needs brackets, giving "abs (x)" but "-x".
    if (PrintOperator(out))
        out << "(" << *m_operand << ")";
    else
        out << *m_operand;
}

float CExprMath::Evaluate(TScriptTable& table) const
{
    const float x = m_operand->Evaluate(table);
    switch (m_kind) {
    case kMathNegate:
        return -x;
    case kMathAbs:
        return std::fabs(x);
    case kMathNot:
        return IsTrue(x) ? 0.0f : 1.0f;
    case kMathFloor:
        return std::floor(x);
    case kMathCeil:
        return std::ceil(x);
    default:
        // Zero, negative and NaN operands give 0 instead of reaching the root.
        return x > 0.0f ? std::sqrt(x) : 0.0f;
    }
}

bool CExprMath::PrintOperator(std::ostream& out) const
{
    // Indexed by kind, so the order must follow the kMath values.
    static const char* const kNames[] = {"-", "abs ", "not ", "floor ", "ceil ", "sqrt "};
    out << kNames[m_kind];
    return m_kind != kMathNegate;
}

float CExprTrig::Evaluate(TScriptTable& table) const
{
    const float x = m_operand->Evaluate(table);
    return m_sine ? std::sin(x) : std::cos(x);
}

bool CExprTrig::PrintOperator(std::ostream& out) const
{
    out << (m_sine ? "sin " : "cos ");
    return true;
}

void CExprBinary::Print(std::ostream& out) const
{
    out << "(" << *m_left << " ";
    PrintOperator(out);
    out << " " << *m_right << ")";
}

float CExprArithmetic::Evaluate(TScriptTable& table) const
{
    const float left = m_left->Evaluate(table);
    const float right = m_right->Evaluate(table);
    switch (m_kind) {
    case kArithAdd:
        return left + right;
    case kArithSubtract:
        return left - right;
    case kArithMultiply:
        return left * right;
    default:
        // A divisor within the epsilon of zero gives 0 rather than an infinity or a huge quotient.
        return std::fabs(right) < kScriptEpsilon ? 0.0f : left / right;
    }
}

void CExprArithmetic::PrintOperator(std::ostream& out) const
{
    static const char kOperators[] = "+-*/";
    out << kOperators[m_kind];
}

float CExprCompare::Evaluate(TScriptTable& table) const
{
    const float left = m_left->Evaluate(table);
    // The right side is skipped once the left one decides, so a delay there is not updated and a
    // random number there is not drawn.
    if (m_kind == kCompareAnd)
        return IsTrue(left) && IsTrue(m_right->Evaluate(table)) ? 1.0f : 0.0f;
    if (m_kind == kCompareOr)
        return IsTrue(left) || IsTrue(m_right->Evaluate(table)) ? 1.0f : 0.0f;
    const float right = m_right->Evaluate(table);
    bool result = false;
    switch (m_kind) {
    case kCompareEqual:
        // Only equality has a tolerance. Two values closer than the epsilon can be equal and less
        // at the same time.
        result = std::fabs(left - right) < kScriptEpsilon;
        break;
    case kCompareNotEqual:
        result = std::fabs(left - right) >= kScriptEpsilon;
        break;
    case kCompareLess:
        result = left < right;
        break;
    case kCompareGreater:
        result = left > right;
        break;
    case kCompareLessEqual:
        result = left <= right;
        break;
    default:
        result = left >= right;
        break;
    }
    return result ? 1.0f : 0.0f;
}

void CExprCompare::Print(std::ostream& out) const
{
    static const char* const kOperators[] = {" AND ", " OR ", " = ", " != ", " < ", " > ", " <= ", " >= "};
    out << "(" << *m_left << kOperators[m_kind] << *m_right << ")";
}

float CExprMinMax::Evaluate(TScriptTable& table) const
{
    const float left = m_left->Evaluate(table);
    const float right = m_right->Evaluate(table);
    if (m_maximum)
        return left > right ? left : right;
    return left < right ? left : right;
}

void CExprMinMax::Print(std::ostream& out) const
{
    out << (m_maximum ? "max (" : "min (") << *m_left << ", " << *m_right << ")";
}

void CExprDelay::ValueName(char* out, size_t size, int32_t id, int32_t sequence)
{
    // Id -1 and sequence 0 give "% -1 CBDelayFunction 0 Value".
    std::snprintf(out, size, "%% %d CBDelayFunction %d Value", int(id), int(sequence));
}

void CExprDelay::NextUpdateName(char* out, size_t size, int32_t id, int32_t sequence)
{
    std::snprintf(out, size, "%% %d CBDelayFunction %d NextUpdate", int(id), int(sequence));
}

float CExprDelay::Evaluate(TScriptTable& table) const
{
    int32_t id = -1;
    if (m_perInstance) {
        // Without the id, or the time below, the result is 0 and the operands are not evaluated.
        const TSymbol* unique = ScriptFind(table, m_slots.uniqueId, "%UniqueID");
        if (!unique)
            return 0.0f;
        id = SymGetLong(unique);
    }
    const TSymbol* timeNode = ScriptFind(table, m_slots.time, "%Time");
    if (!timeNode)
        return 0.0f;
    const float time = SymGetFloat(timeNode);
    // Only a delay without the per-instance id has fixed entry names.
    const int32_t valueSlot = m_perInstance ? -1 : m_slots.value;
    const int32_t nextSlot = m_perInstance ? -1 : m_slots.nextUpdate;
    char valueName[96];
    char nextName[96];
    ValueName(valueName, sizeof valueName, id, m_sequence);
    NextUpdateName(nextName, sizeof nextName, id, m_sequence);
    // Evaluated at time 2 with interval 0.5, the value is held at 2.4 and computed afresh at 2.5.
    if (ReadEntry(table, nextSlot, nextName) > time)
        return ReadEntry(table, valueSlot, valueName);
    const float value = m_value->Evaluate(table);
    const float interval = m_interval->Evaluate(table);
    WriteFloat(table, valueSlot, valueName, value);
    // Counted from the current time, not from the missed due time, so a late call shifts the ones
    // after it.
    WriteFloat(table, nextSlot, nextName, time + interval);
    return value;
}

void CExprDelay::Print(std::ostream& out) const
{
    out << "delay (" << *m_value << ", " << *m_interval << ")";
}

float CExprRandom::Evaluate(TScriptTable&) const
{
    const float value = float(Rand()) / float(kRandMax);
    // The signed form stretches 0 to 1 over -1 to 1: 0.25 becomes -0.5.
    return m_signed ? value * 2.0f - 1.0f : value;
}

void CExprRandom::Print(std::ostream& out) const
{
    out << (m_signed ? "signrand ()" : "rand ()");
}

CExprSpline5::CExprSpline5(TScriptExprPtr (&arguments)[6])
{
    for (int i = 0; i < 6; ++i)
        m_arguments[i] = std::move(arguments[i]);
}

float CExprSpline5::Spline(const float controls[5], float t)
{
    // The end controls are doubled so that the first and last segments have a neighbour on their
    // outer side.
    const float points[7] = {controls[0], controls[0], controls[1], controls[2], controls[3], controls[4], controls[4]};
    // A NaN parameter counts as 0.
    t = t > 1.0f ? 1.0f : (t >= 0.0f ? t : 0.0f);
    // Five controls span four segments: t = 0.6 gives s = 2.4, which lies 0.4 of the way from
    // controls[2] to controls[3].
    const float s = 4.0f * t;
    int segment = int(std::floor(s));
    // At t = 1 the floor is 4, which would read past the points. Segment 3 with u = 1 ends exactly
    // on the last control.
    if (segment > 3)
        segment = 3;
    const float u = s - float(segment);
    const float p0 = points[segment], p1 = points[segment + 1], p2 = points[segment + 2], p3 = points[segment + 3];
    // Catmull-Rom coefficients: the curve passes through p1 at u = 0 and p2 at u = 1, with p0 and
    // p3 shaping the slopes.
    const float a3 = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    const float a2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float a1 = 0.5f * (p2 - p0);
    return ((a3 * u + a2) * u + a1) * u + p1;
}

float CExprSpline5::Evaluate(TScriptTable& table) const
{
    float values[6];
    // Evaluated in written order, which matters when several arguments draw random numbers.
    for (int i = 0; i < 6; ++i)
        values[i] = m_arguments[i]->Evaluate(table);
    return Spline(values, values[5]);
}

void CExprSpline5::Print(std::ostream& out) const
{
    out << "spline5 (";
    for (int i = 0; i < 6; ++i)
        out << (i ? ", " : "") << *m_arguments[i];
    out << ")";
}
