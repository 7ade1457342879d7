/*
 * Answers story calls and queries by number: one starts a conversation, one switches a dialog
 * flag, and sixteen do arithmetic. A handler first reduces the id to its number with ZandreNumber,
 * then reads its arguments and either acts through the shared dialog, party and hook objects or
 * writes a result into an argument node. A false return marks a refused request. Numbers the two
 * dialog handlers do not know are let through with true, while unknown arithmetic queries answer
 * false.
 */
#include "story/ZandreDialogFunction.h"

#include "core/Error.h"
#include "core/RandomTable.h"
#include "rules/PartyManager.h"
#include "story/DialogWrapper.h"
#include "story/ZandreGameHooks.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t kStartConversationCall = 1;
constexpr int32_t kSwitchFlagCall = 1;

enum : int32_t {
    kMathDistance = 1,
    kMathAdd = 2,
    kMathMultiply = 3,
    kMathDivide = 4,
    kMathAddReal = 5,
    kMathMultiplyReal = 6,
    kMathToReal = 7,
    kMathToInteger = 8,
    kMathRandom = 9,
    kMathDivideReal = 10,
    kMathSubtract = 11,
    kMathSubtractReal = 12,
    kMathMin = 13,
    kMathMax = 14,
    kMathMinReal = 15,
    kMathMaxReal = 16,
};

// Keeps the low 32 bits. Callers compute in 64 bits first, because signed 32-bit overflow is
// undefined; 2147483647 + 1 comes out as -2147483648.
int32_t WrapInt(int64_t value)
{
    return int32_t(uint32_t(uint64_t(value)));
}

// Truncated toward zero; NaN gives 0 and values beyond the range its ends.
int32_t TruncateReal(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is exact as a float while the largest int32 is not, so this bound catches the first
    // value whose cast would be undefined.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

// Works without a square root by adding fractions of the longer and shorter side. For sides 300
// and 400: 400 + 12 + 3 + 75 + 37 + 4 + 2 = 533, against a true 500.
int32_t ZandreApproximateDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Widened before subtracting, since two int32 values can lie up to 2^32 - 1 apart; that still
    // fits uint32.
    const uint32_t dx = uint32_t(std::llabs(int64_t(x1) - int64_t(x2)));
    const uint32_t dy = uint32_t(std::llabs(int64_t(y1) - int64_t(y2)));
    const uint32_t large = dx > dy ? dx : dy;
    const uint32_t small = dx > dy ? dy : dx;
    return int32_t(large + (large >> 5) + (large >> 7) + (small >> 2) + (small >> 3) + (small >> 6) + (small >> 7));
}

bool CKELTARONZandreDialogFunction::Call(uint32_t id)
{
    if (ZandreNumber(id) != kStartConversationCall)
        return true;
    if (Argument(0).type != kZanDialog || Argument(1).type != kZanNpcClass) {
        ZandreStoryLog("Zandre call 6:1 needs a dialog and a character class");
        return false;
    }
    // The type test comes first so that an index from another kind of handle is not taken for a
    // dialog or class.
    const int32_t dialog = ZandreHandleIndex(uint32_t(Argument(0).value));
    const int32_t classNumber = ZandreHandleIndex(uint32_t(Argument(1).value));
    if (g_PartyManager)
        g_PartyManager->SetAllPeaceful(1);
    g_DialogWrapper.Start(dialog, -1, -1);
    g_ZandreGameHooks.openClassConversation(classNumber);
    return true;
}

bool CKELTARONZandreDialogEventFunction::Call(uint32_t id)
{
    if (ZandreNumber(id) != kSwitchFlagCall)
        return true;
    if (!Argument(0).IsHandle()) {
        ZandreStoryLog("Zandre call 11:1 needs a dialog flag");
        return false;
    }
    // Any nonzero value counts as on, so 5 is passed as 1.
    g_DialogWrapper.EventChanged(ZandreHandleIndex(uint32_t(Argument(0).value)), Int(1) != 0 ? 1 : 0);
    return true;
}

bool CKELTARONZandreMathFunction::Query(uint32_t id)
{
    const int32_t number = ZandreNumber(id);
    if (number < kMathDistance || number > kMathMaxReal)
        return false;
    // The inputs are read both as integers and as reals whatever the query; a case then uses the
    // pair it needs.
    const int32_t a = Int(1);
    const int32_t b = Int(2);
    const float x = Argument(1).Real();
    const float y = Argument(2).Real();
    // Most queries answer into argument 3; the one-input ones into 2.
    int32_t resultIndex = 3;
    TZanArgument result = TZanArgument::Int(0);
    switch (number) {
    case kMathDistance:
        resultIndex = 5;
        result = TZanArgument::Int(ZandreApproximateDistance(a, b, Int(3), Int(4)));
        break;
    case kMathAdd:
        result = TZanArgument::Int(WrapInt(int64_t(a) + b));
        break;
    case kMathMultiply:
        result = TZanArgument::Int(WrapInt(int64_t(a) * b));
        break;
    case kMathDivide:
        // Both refused divisions are undefined in C++: by zero, and the smallest int32 by -1,
        // whose quotient 2147483648 does not fit. Returning here leaves the result node unwritten.
        if (b == 0 || (a == std::numeric_limits<int32_t>::min() && b == -1)) {
            ZandreStoryLog("Zandre query 13:4 cannot divide %d by %d", a, b);
            return false;
        }
        result = TZanArgument::Int(a / b);
        break;
    case kMathAddReal:
        result = TZanArgument::Float(x + y);
        break;
    case kMathMultiplyReal:
        result = TZanArgument::Float(x * y);
        break;
    case kMathToReal:
        resultIndex = 2;
        result = TZanArgument::Float(float(a));
        break;
    case kMathToInteger:
        resultIndex = 2;
        result = TZanArgument::Int(TruncateReal(x));
        break;
    case kMathRandom:
        resultIndex = 2;
        // A bound of 0 answers 0 without drawing from Rand, as a remainder by zero is undefined.
        result = TZanArgument::Int(a == 0 ? 0 : Rand() % a);
        break;
    case kMathDivideReal:
        // Unlike query 4, a zero divisor is not refused. With IEEE floats 1 / 0 gives infinity,
        // which query 8 turns into 2147483647.
        result = TZanArgument::Float(x / y);
        break;
    case kMathSubtract:
        result = TZanArgument::Int(WrapInt(int64_t(a) - b));
        break;
    case kMathSubtractReal:
        result = TZanArgument::Float(x - y);
        break;
    case kMathMin:
        result = TZanArgument::Int(a < b ? a : b);
        break;
    case kMathMax:
        result = TZanArgument::Int(b >= a ? b : a);
        break;
    case kMathMinReal:
        // If either input is NaN the comparison fails and the answer is y; in the maximum below it
        // is x.
        result = TZanArgument::Float(x < y ? x : y);
        break;
    case kMathMaxReal:
        result = TZanArgument::Float(x <= y ? y : x);
        break;
    default:
        break;
    }
    // Without a node the answer is dropped, yet the query still succeeds.
    if (TZanArgument* node = Result(resultIndex))
        *node = result;
    return true;
}
