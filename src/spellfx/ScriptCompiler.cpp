/*
 * Turns script text into expression and statement trees by recursive descent, one token of the
 * shared scanner at a time. The scanner's state is global, so each method depends on which token
 * is current: ParsePrimary reads its own first token, while ParseStatement expects it to be read
 * already and leaves the token after the statement current. CompileScriptObject parses object
 * after object until it meets the wanted one. Syntax errors travel from Fail to
 * CompileScriptObject as exceptions, and there the scanner is closed and null returned.
 */
#include "spellfx/ScriptCompiler.h"

#include "core/Error.h"
#include "spellfx/ScriptRegistry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The names the delay nodes read and write.
constexpr char kUniqueIdName[] = "%UniqueID";
constexpr char kTimeName[] = "%Time";

// The -1 for other tokens doubles as the test in IsOneArgumentFunction. Sine and cosine are left
// out because they have a node class of their own.
int32_t MathKind(int32_t token)
{
    switch (token) {
    case kTokKeyAbs:
        return kMathAbs;
    case kTokKeyNot:
        return kMathNot;
    case kTokKeyFloor:
        return kMathFloor;
    case kTokKeyCeil:
        return kMathCeil;
    case kTokKeySqrt:
        return kMathSqrt;
    default:
        return -1;
    }
}

bool IsOneArgumentFunction(int32_t token)
{
    return token == kTokKeySin || token == kTokKeyCos || MathKind(token) >= 0;
}

// The token must have passed IsOneArgumentFunction; otherwise the kind would be -1, which
// CExprMath would use as an index when it prints.
TScriptExprPtr MakeOneArgument(int32_t token, TScriptExprPtr operand)
{
    if (token == kTokKeySin || token == kTokKeyCos)
        return std::make_unique<CExprTrig>(std::move(operand), token == kTokKeySin);
    return std::make_unique<CExprMath>(std::move(operand), MathKind(token));
}

// The logical operators belong here too, since CExprCompare evaluates them along with the
// comparisons.
int32_t CompareKind(int32_t token)
{
    switch (token) {
    case kTokKeyAnd:
        return kCompareAnd;
    case kTokKeyOr:
        return kCompareOr;
    case kTokEquals:
        return kCompareEqual;
    case kTokNotEqual:
        return kCompareNotEqual;
    case kTokLess:
        return kCompareLess;
    case kTokGreater:
        return kCompareGreater;
    case kTokLessEqual:
        return kCompareLessEqual;
    case kTokGreaterEqual:
        return kCompareGreaterEqual;
    default:
        return -1;
    }
}

int32_t ArithmeticKind(int32_t token)
{
    switch (token) {
    case kTokPlus:
        return kArithAdd;
    case kTokMinus:
        return kArithSubtract;
    case kTokStar:
        return kArithMultiply;
    case kTokSlash:
        return kArithDivide;
    default:
        return -1;
    }
}

// Changes only A to Z, whatever the locale, so that Count and COUNT share one slot.
std::string LowerName(const char* name)
{
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

} // namespace

// Far deeper than any script nests; the compiled tree is walked recursively
// when it runs and when it is freed.
constexpr int32_t kScriptNestingLimit = 200;

// Counts one open level for as long as it lives. Expressions and statements share the counter, and
// the destructor lowers it on each way out of a parse method, exceptions included.
class CScriptNestingGuard {
public:
    explicit CScriptNestingGuard(CScriptCompiler& compiler) : m_compiler(compiler)
    {
        // Level 200 still passes and level 201 throws.
        if (++m_compiler.m_depth > kScriptNestingLimit)
            m_compiler.Fail("Nested too deeply (%d)", ScannerLine);
    }
    ~CScriptNestingGuard() { --m_compiler.m_depth; }
    CScriptNestingGuard(const CScriptNestingGuard&) = delete;
    CScriptNestingGuard& operator=(const CScriptNestingGuard&) = delete;

private:
    CScriptCompiler& m_compiler;
};

CScriptCompiler::CScriptCompiler(const CScriptRegistry& registry, bool useSlots)
    : m_registry(registry), m_useSlots(useSlots)
{
}

void CScriptCompiler::Fail(const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The exception holds its own string, because the local buffer is gone by the time it is
    // caught. Text longer than the buffer is cut.
    throw TScriptSyntaxError{text};
}

int32_t CScriptCompiler::SlotOf(const char* name)
{
    // With -1 the nodes look the variable up by name at run time.
    if (!m_useSlots)
        return -1;
    // The map and the name list grow together: the third distinct name gets slot 2. The list keeps
    // the spelling that came first.
    auto [entry, added] = m_slots.try_emplace(LowerName(name), int32_t(m_slotNames.size()));
    if (added)
        m_slotNames.emplace_back(name);
    return entry->second;
}

void CScriptCompiler::Expect(int32_t token, const char* text)
{
    // The expected token stays current; reading past it is left to the caller.
    ScannerNextToken();
    if (ScannerToken != token)
        Fail("Expected '%s' (%d)", text, ScannerLine);
}

TScriptExprPtr CScriptCompiler::ParsePrimary(bool perInstance)
{
    const CScriptNestingGuard nesting(*this);
    ScannerNextToken();
    // Kept in a local because parsing the operands overwrites ScannerToken.
    const int32_t token = ScannerToken;
    if (token == kTokNumber)
        return std::make_unique<CExprConstant>(ScannerValueKind == kValueReal ? ScannerValue.f : float(ScannerValue.l));
    // Brackets hold exactly two operands and one operator. "(a + b)" parses, "(a)" fails because
    // the bracket is taken for an operator, and a longer sum has to be written as "((a + b) + c)".
    if (token == kTokOpenParen) {
        TScriptExprPtr left = ParsePrimary(perInstance);
        ScannerNextToken();
        TScriptExprPtr binary = ParseBinaryTail(perInstance, std::move(left), ScannerToken);
        Expect(kTokCloseParen, ")");
        return binary;
    }
    // Negates one primary only, so "(-a + b)" adds b to the negated a. Negative literals take this
    // path too.
    if (token == kTokMinus)
        return std::make_unique<CExprMath>(ParsePrimary(perInstance), kMathNegate);
    if (IsOneArgumentFunction(token)) {
        Expect(kTokOpenParen, "(");
        TScriptExprPtr operand = ParsePrimary(perInstance);
        ScannerNextToken();
        // Both "sin(x)" and "sin(x + 1)" are accepted, as a single pair of brackets serves the
        // call and the operation.
        if (ScannerToken != kTokCloseParen) {
            operand = ParseBinaryTail(perInstance, std::move(operand), ScannerToken);
            Expect(kTokCloseParen, ")");
        }
        return MakeOneArgument(token, std::move(operand));
    }
    if (token == kTokKeyMin || token == kTokKeyMax || token == kTokKeyDelay) {
        // Each argument is one primary, so an operation needs its own brackets here: "min((a + 1),
        // b)".
        Expect(kTokOpenParen, "(");
        TScriptExprPtr first = ParsePrimary(perInstance);
        Expect(kTokComma, ",");
        TScriptExprPtr second = ParsePrimary(perInstance);
        Expect(kTokCloseParen, ")");
        if (token != kTokKeyDelay)
            return std::make_unique<CExprMinMax>(std::move(first), std::move(second), token == kTokKeyMax);
        CExprDelay::TSlots slots;
        // Taken after the arguments are parsed, so a delay nested in another gets the lower
        // number.
        const int32_t sequence = m_delayCount++;
        slots.uniqueId = SlotOf(kUniqueIdName);
        slots.time = SlotOf(kTimeName);
        // The names must match those CExprDelay::Evaluate builds with id -1, or the slot would
        // stand for a different entry. Per-instance names depend on an id known only at run time
        // and get no slot.
        if (!perInstance) {
            char name[96];
            CExprDelay::ValueName(name, sizeof name, -1, sequence);
            slots.value = SlotOf(name);
            CExprDelay::NextUpdateName(name, sizeof name, -1, sequence);
            slots.nextUpdate = SlotOf(name);
        }
        return std::make_unique<CExprDelay>(std::move(first), std::move(second), perInstance, sequence, slots);
    }
    if (token == kTokKeyRand || token == kTokKeySignRand) {
        Expect(kTokOpenParen, "(");
        Expect(kTokCloseParen, ")");
        return std::make_unique<CExprRandom>(token == kTokKeySignRand);
    }
    if (token == kTokKeySpline5) {
        Expect(kTokOpenParen, "(");
        // The first five arguments are the control values and the sixth is the curve parameter.
        TScriptExprPtr arguments[6];
        for (int i = 0; i < 6; ++i) {
            if (i)
                Expect(kTokComma, ",");
            arguments[i] = ParsePrimary(perInstance);
        }
        Expect(kTokCloseParen, ")");
        return std::make_unique<CExprSpline5>(arguments);
    }
    // Any other token names a variable.
    std::string name(ScannerText);
    // The name was copied first because this read replaces ScannerText.
    ScannerNextToken();
    if (ScannerToken == kTokOpenBracket) {
        // The element's name depends on the index at run time, so array elements get no slot.
        TScriptExprPtr index = ParsePrimary(perInstance);
        Expect(kTokCloseBracket, "]");
        return std::make_unique<CExprArrayElement>(std::move(name), std::move(index));
    }
    // The token after a plain variable belongs to the caller, which reads it next as an operator,
    // comma or closing bracket.
    ScannerPushBack();
    const int32_t slot = SlotOf(name.c_str());
    return std::make_unique<CExprVariable>(std::move(name), slot);
}

TScriptExprPtr CScriptCompiler::ParseBinaryTail(bool perInstance, TScriptExprPtr left, int32_t op)
{
    // The operator has been read by the caller. There is no precedence, because one call handles
    // one operator and the brackets in the script give the grouping.
    const int32_t arithmetic = ArithmeticKind(op);
    const int32_t compare = CompareKind(op);
    if (arithmetic < 0 && compare < 0)
        Fail("Unknown binary operation (%d)", ScannerLine);
    TScriptExprPtr right = ParsePrimary(perInstance);
    if (arithmetic >= 0)
        return std::make_unique<CExprArithmetic>(std::move(left), std::move(right), arithmetic);
    return std::make_unique<CExprCompare>(std::move(left), std::move(right), compare);
}

TScriptExprPtr CScriptCompiler::ParseExpression(bool perInstance)
{
    // The operator is required: a lone primary ends in the error of ParseBinaryTail.
    TScriptExprPtr left = ParsePrimary(perInstance);
    ScannerNextToken();
    return ParseBinaryTail(perInstance, std::move(left), ScannerToken);
}

TScriptStatementPtr CScriptCompiler::ParseAssignment(bool isConst)
{
    std::string name(m_currentName);
    // The value is one primary, so a sum needs brackets: "x := (a + 1);".
    TScriptExprPtr value = ParsePrimary(false);
    Expect(kTokSemicolon, "';'");
    ScannerNextToken();
    // Numbered after the variables of the value: in "x := (y + 1);" with two new names, y gets
    // slot 0 and x slot 1.
    const int32_t slot = SlotOf(name.c_str());
    return std::make_unique<CStmtAssign>(std::move(name), slot, std::move(value), isConst);
}

TScriptStatementPtr CScriptCompiler::ParseArrayAssignment(bool isConst)
{
    std::string name(m_currentName);
    // The name and the opening bracket have been read, and ParsePrimary continues with the index.
    TScriptExprPtr index = ParsePrimary(false);
    Expect(kTokCloseBracket, "]");
    Expect(kTokAssign, ":=");
    TScriptExprPtr value = ParsePrimary(false);
    Expect(kTokSemicolon, "';'");
    ScannerNextToken();
    return std::make_unique<CStmtArrayAssign>(std::move(name), std::move(index), std::move(value), isConst);
}

TScriptStatementPtr CScriptCompiler::ParseStatement()
{
    const CScriptNestingGuard nesting(*this);
    switch (ScannerToken) {
    case kTokKeyBegin: {
        auto block = std::make_unique<CStmtBlock>();
        ScannerNextToken();
        while (ScannerToken != kTokKeyEnd) {
            // Stops at the end of the file with an error that names the missing word.
            if (ScannerToken == kTokEnd)
                Fail("Expected '%s' (%d)", "end", ScannerLine);
            block->Append(ParseStatement());
        }
        // No semicolon follows "end"; one written there would be taken as the start of the next
        // statement.
        ScannerNextToken();
        return block;
    }
    case kTokKeyIf: {
        TScriptExprPtr condition = ParsePrimary(false);
        Expect(kTokKeyThen, "then");
        ScannerNextToken();
        TScriptStatementPtr then = ParseStatement();
        TScriptStatementPtr otherwise;
        // An inner if has already looked for its own else by now, so an else belongs to the
        // nearest if. Without one the pointer stays null.
        if (ScannerToken == kTokKeyElse) {
            ScannerNextToken();
            otherwise = ParseStatement();
        }
        return std::make_unique<CStmtIf>(std::move(condition), std::move(then), std::move(otherwise));
    }
    case kTokKeyWhile: {
        TScriptExprPtr condition = ParsePrimary(false);
        Expect(kTokKeyDo, "do");
        ScannerNextToken();
        TScriptStatementPtr body = ParseStatement();
        return std::make_unique<CStmtWhile>(std::move(condition), std::move(body));
    }
    case kTokKeyConst:
        ScannerNextToken();
        std::snprintf(m_currentName, sizeof m_currentName, "%s", ScannerText);
        ScannerNextToken();
        if (ScannerToken == kTokOpenBracket)
            return ParseArrayAssignment(true);
        if (ScannerToken == kTokAssign)
            return ParseAssignment(true);
        // Fail does not return, so control cannot run on into the default case.
        Fail("Expected '%s' or '%s' (%d)", ":=", "[", ScannerLine);
    default:
        break;
    }
    // Saved before the next read replaces ScannerText, since only the token after the name tells a
    // call from an assignment.
    std::snprintf(m_currentName, sizeof m_currentName, "%s", ScannerText);
    ScannerNextToken();
    if (ScannerToken == kTokOpenParen)
        return ParseFunctionCall(m_currentName);
    if (ScannerToken == kTokOpenBracket)
        return ParseArrayAssignment(false);
    if (ScannerToken == kTokAssign)
        return ParseAssignment(false);
    Fail("Expected '%s' or '%s' (%d)", ":=", "[", ScannerLine);
}

// Called with the opening bracket as the current token. The registry fixes how many strings and
// expressions follow, with the strings first, so a wrong argument count shows up as a syntax
// error.
std::unique_ptr<CStmtCall> CScriptCompiler::ParseFunctionCall(const char* name)
{
    TScriptHandler handler;
    int32_t stringCount = -1, expressionCount = -1;
    if (!m_registry.FindFunction(name, handler, stringCount, expressionCount))
        Fail("Unknown function %s (%d)", name, ScannerLine);
    auto call = std::make_unique<CStmtCall>(std::move(handler), name);
    for (int32_t i = 0; i < stringCount; ++i) {
        ScannerNextToken();
        if (ScannerToken != kTokString)
            Fail("String expected (%d)", ScannerLine);
        call->AddString(ScannerText);
        // A comma follows a string if anything comes after it. Two strings and one expression need
        // a comma after both strings; two strings alone need one between them.
        if (i + 1 < stringCount || expressionCount > 0)
            Expect(kTokComma, ",");
    }
    for (int32_t i = 0; i < expressionCount; ++i) {
        if (i)
            Expect(kTokComma, ",");
        call->AddExpression(ParsePrimary(false));
    }
    Expect(kTokCloseParen, ")");
    Expect(kTokSemicolon, "';'");
    ScannerNextToken();
    return call;
}

std::shared_ptr<CScriptProgram> CompileScriptObject(const char* path, const char* object,
                                                    const CScriptRegistry& registry, bool useSlots)
{
    if (!ScannerOpen(path)) {
        ScannerClose();
        Warning("%s : file not found", path);
        return nullptr;
    }
    try {
        // Lives outside the loop because a name and its statement are read in separate rounds.
        std::string current;
        ScannerNextToken();
        while (ScannerToken != kTokEnd) {
            // Each object numbers its own slots and delays.
            CScriptCompiler compiler(registry, useSlots);
            if (ScannerToken == kTokKeyName) {
                ScannerNextToken();
                if (ScannerToken != kTokString)
                    compiler.Fail("Expected '%s' (%d)", "Object name (string)", ScannerLine);
                current = ScannerText;
                ScannerNextToken();
                continue;
            }
            // Unwanted objects are parsed in full, as only parsing finds where they end. An error
            // in one of them therefore ends the search as well.
            TScriptStatementPtr statement = compiler.ParseStatement();
            // A null object name takes the first statement of the file, named or not.
            const bool wanted = !object || current == object;
            // Cleared so that a following statement without a name does not inherit this one.
            current.clear();
            if (!wanted)
                continue;
            // The rest of the file is not parsed, so errors further down go unreported.
            ScannerClose();
            auto program = std::make_shared<CScriptProgram>();
            program->statement = std::move(statement);
            program->slotNames = compiler.TakeSlotNames();
            program->delayCount = compiler.DelayCount();
            return program;
        }
    } catch (const TScriptSyntaxError& error) {
        ScannerClose();
        Warning("%s: %s; the script is skipped", path, error.text.c_str());
        return nullptr;
    }
    // A file without the wanted object gives null with no warning, unlike the two failures above.
    ScannerClose();
    return nullptr;
}
