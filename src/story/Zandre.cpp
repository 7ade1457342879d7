/*
 * Runs a compiled story. Compile takes in a program, DeleteAllData gives its globals their
 * starting values, InitGame runs the init block, and Event picks the matching handlers, whose
 * statements go through Exec and Eval. Story code reaches the game through Invoke, which uses the
 * registered query and call functions and stores their results back into story variables.
 * m_globals and m_fired run parallel to the program's globals and handlers; they are the state
 * that Save writes and Load restores. The functions have to be registered before story code runs,
 * and again after a Reset.
 */
#include "story/Zandre.h"

#include "core/StateFile.h"
#include "story/ZandreProgram.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CZandre Zandre;

namespace {

constexpr char kStoryStateId[4] = {'S', 'T', 'R', 'Y'};
// The engine's own layout inside the state file's words.
constexpr int32_t kStorySaveVersion = 1;
// Saved names and texts longer than this are damage.
constexpr int32_t kMaxSavedText = 1 << 16;

// Stands in wherever a value is lacking: fresh locals, results not yet filled in, a filter on an
// argument the event does not have, and the outcome of a failed expression.
const TZanArgument kZeroArgument = TZanArgument::Int(0);

bool IsNumber(const TZanArgument& v)
{
    return v.type == kZanInt || v.type == kZanFloat;
}

// The argument has to be a number. A double holds every int32 and every float exactly, so mixed
// comparisons lose nothing.
double AsDouble(const TZanArgument& v)
{
    return v.type == kZanFloat ? double(v.Real()) : double(v.value);
}

// Numbers compare by value across types, so Int 2 equals Float 2.0. Other values are equal just
// when their types match as well.
bool Equal(const TZanArgument& a, const TZanArgument& b)
{
    if (a.type == kZanInt && b.type == kZanInt)
        return a.value == b.value;
    if (IsNumber(a) && IsNumber(b))
        return AsDouble(a) == AsDouble(b);
    if (a.type != b.type)
        return false;
    if (a.type == kZanString)
        return a.text == b.text;
    return a.value == b.value;
}

// A length in bytes, then the bytes four to a word, lowest first: "abcde" becomes 5, 0x64636261,
// 0x65. The length tells CStoryWords::Text where the padding of the last word starts.
void PutText(std::vector<int32_t>& words, const std::string& text)
{
    words.push_back(int32_t(text.size()));
    for (size_t at = 0; at < text.size(); at += 4) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4 && at + i < text.size(); ++i)
            word |= uint32_t(uint8_t(text[at + i])) << (8 * i);
        words.push_back(int32_t(word));
    }
}

// Reads the saved words with every count checked against what is left.
class CStoryWords {
public:
    // Keeps a reference, so the words have to outlive the reader.
    explicit CStoryWords(const std::vector<int32_t>& words) : m_words(words) {}

    size_t Left() const { return m_words.size() - m_at; }
    bool Word(int32_t& value)
    {
        if (Left() < 1)
            return false;
        value = m_words[m_at++];
        return true;
    }
    bool Text(std::string& text)
    {
        int32_t length = 0;
        // The length is limited before 3 is added, so the rounding up cannot overflow. A length of
        // 5 needs (5 + 3) / 4 = 2 words.
        if (!Word(length) || length < 0 || length > kMaxSavedText || size_t(length + 3) / 4 > Left())
            return false;
        text.resize(size_t(length));
        for (int32_t i = 0; i < length; ++i)
            text[size_t(i)] = char(uint8_t(uint32_t(m_words[m_at + size_t(i / 4)]) >> (8 * (i % 4))));
        m_at += size_t(length + 3) / 4;
        return true;
    }

private:
    const std::vector<int32_t>& m_words;
    size_t m_at = 0;
};

} // namespace

// The state of one handler run, shared by its nested blocks. `stop` marks an error or a spent step
// budget and `returned` a normal return; either one unwinds every open Exec.
struct CZandre::TFrame {
    const TZanHandler& handler;
    std::vector<TZanArgument> locals;
    int32_t steps = 0;
    bool stop = false;
    bool returned = false;
};

CZandre::CZandre() = default;
CZandre::~CZandre() = default;

void CZandre::RegisterKELFunctions(const TZandreInitFunction& functions)
{
    m_functions = functions;
}

void CZandre::Reset()
{
    m_program.reset();
    m_globals.clear();
    m_fired.clear();
    m_functions = {};
    m_running = false;
}

// Longer messages are cut to the buffers, and without a registered error function the text is
// dropped.
void CZandre::Report(int32_t line, const char* format, ...)
{
    char what[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    char text[1024];
    std::snprintf(text, sizeof text, "%s(%d): %s", m_program ? m_program->file.c_str() : "", line, what);
    if (m_functions.error)
        m_functions.error(text);
}

// The old story goes before the new one is read, so a failed compile leaves no program and Event
// then answers false. The registered functions stay.
bool CZandre::Compile(const char* path, const char* /*mode*/)
{
    m_program.reset();
    m_globals.clear();
    m_fired.clear();
    if (!path)
        return false;
    m_program = CompileZandreStory(path, m_functions.error);
    if (!m_program)
        return false;
    DeleteAllData();
    return true;
}

// Also gives both vectors the sizes that Store, Eval and RunHandler index without a check, so it
// has to follow every change of program.
void CZandre::DeleteAllData()
{
    if (!m_program)
        return;
    m_globals = m_program->globalInit;
    m_fired.assign(m_program->handlers.size(), 0);
}

// Refuses while story code runs. Events raised from within the init block are turned away by
// Event, because m_running is set around it.
bool CZandre::InitGame()
{
    if (!m_program || m_running)
        return false;
    DeleteAllData();
    if (m_program->hasInit) {
        m_running = true;
        RunHandler(m_program->init, nullptr);
        m_running = false;
    }
    return true;
}

// True means the event was taken, even if no handler wanted it; false means there is no program or
// a handler is still running. Handlers never nest: an event raised by one is reported and lost.
bool CZandre::Event(uint32_t id, const CZanArgumentDesc& args)
{
    if (!m_program)
        return false;
    if (m_running) {
        Report(0, "event %d:%d raised while the story runs", ZandreModule(id), ZandreNumber(id));
        return false;
    }
    auto it = m_program->byEvent.find(ZandreEventKey(id));
    if (it == m_program->byEvent.end())
        return true;
    // The open handlers and those of the first argument's handle, merged
    // back into file order.
    static const std::vector<int32_t> kNone;
    const std::vector<int32_t>& open = it->second.open;
    const std::vector<int32_t>* keyed = &kNone;
    if (args.Count() > 0 && args[0].IsHandle()) {
        auto found = it->second.byFirstHandle.find(uint32_t(args[0].value));
        if (found != it->second.byFirstHandle.end())
            keyed = &found->second;
    }
    m_running = true;
    size_t a = 0, b = 0;
    // Both lists have to hold rising handler indices. With open {0, 3} and keyed {1, 5} the
    // handlers come in the order 0, 1, 3, 5.
    while (a < open.size() || b < keyed->size()) {
        const bool fromOpen = b >= keyed->size() || (a < open.size() && open[a] < (*keyed)[b]);
        const int32_t index = fromOpen ? open[a++] : (*keyed)[b++];
        const TZanHandler& handler = m_program->handlers[size_t(index)];
        // Tested at the handler's turn, since m_fired is set as handlers run.
        if (handler.once && m_fired[size_t(index)])
            continue;
        // A keyed handler's handle test is its lookup and the tag.
        if (fromOpen ? handler.filterParam >= 0 &&
                           !Equal(handler.filterParam < args.Count() ? args[handler.filterParam] : kZeroArgument,
                                  handler.filterValue)
                     : args[0].type != handler.filterValue.type)
            continue;
        RunHandler(handler, &args);
    }
    m_running = false;
    return true;
}

// Parameters take the first locals and the remaining locals start at 0. Surplus arguments are
// ignored and missing ones read as 0. paramCount must not exceed localCount.
void CZandre::RunHandler(const TZanHandler& handler, const CZanArgumentDesc* args)
{
    TFrame frame{handler, {}};
    frame.locals.assign(size_t(handler.localCount), kZeroArgument);
    for (int32_t i = 0; args && i < handler.paramCount && i < args->Count(); ++i)
        frame.locals[size_t(i)] = (*args)[i];
    // A `where` marked as a filter is not evaluated here; Event has already decided it from the
    // handler's filter fields.
    if (handler.where && !handler.whereIsFilter && !Truth(*handler.where, frame))
        return;
    // A failed condition can still come out true: in `not (1 / 0)` the division gives 0 and sets
    // stop, and Not turns the 0 into 1.
    if (frame.stop)
        return;
    // Set before the body, so a handler that breaks off half way still counts as fired. The index
    // comes from the handler's address, which holds just for elements of m_program->handlers; the
    // init block lies outside and must not be `once`.
    if (handler.once)
        m_fired[size_t(&handler - m_program->handlers.data())] = 1;
    Exec(handler.body, frame);
}

// Nested blocks come back here with the same frame, so a return deep inside an If or While ends
// the whole handler, and the step budget covers all blocks together.
void CZandre::Exec(const std::vector<TZanStmt>& body, TFrame& frame)
{
    for (const TZanStmt& stmt : body) {
        if (frame.stop || frame.returned)
            return;
        if (++frame.steps > kStepBudget) {
            Report(stmt.line, "stopped after %d steps", kStepBudget);
            frame.stop = true;
            return;
        }
        switch (stmt.kind) {
        case EZanStmt::Call:
            Invoke(*stmt.invoke, false, stmt.line, frame);
            break;
        case EZanStmt::Eval:
            Eval(*stmt.expr, frame);
            break;
        case EZanStmt::Assign:
            // A failed expression yields 0, and that 0 is still stored before the next statement
            // finds frame.stop set.
            Store(stmt.target, Eval(*stmt.expr, frame), frame);
            break;
        case EZanStmt::If:
            // When the condition hits an error, whichever branch is picked runs nothing, since
            // Exec tests frame.stop before its first statement.
            if (Truth(*stmt.expr, frame))
                Exec(stmt.body, frame);
            else
                Exec(stmt.otherwise, frame);
            break;
        case EZanStmt::While:
            while (!frame.stop && !frame.returned && Truth(*stmt.expr, frame)) {
                Exec(stmt.body, frame);
                // Rounds count as steps of their own, because a loop with an empty body executes
                // no statement and would otherwise never use up the budget. The test of stop
                // avoids a second report when the body has already used it up.
                if (++frame.steps > kStepBudget && !frame.stop) {
                    Report(stmt.line, "stopped after %d steps", kStepBudget);
                    frame.stop = true;
                }
            }
            break;
        case EZanStmt::Return:
            frame.returned = true;
            break;
        }
    }
}

// Indices are not checked; they have to fit the current program's globals and the running
// handler's localCount.
void CZandre::Store(const TZanSlot& slot, TZanArgument value, TFrame& frame)
{
    if (slot.global)
        m_globals[size_t(slot.index)] = std::move(value);
    else
        frame.locals[size_t(slot.index)] = std::move(value);
}

bool CZandre::Truth(const TZanExpr& expr, TFrame& frame)
{
    const TZanArgument v = Eval(expr, frame);
    switch (v.type) {
    case kZanInt:
        return v.value != 0;
    case kZanFloat:
        return v.Real() != 0.0f;
    case kZanString:
        return !v.text.empty();
    default:
        // A handle names an object unless its index is 0xFFFF.
        return ZandreHandleIndex(uint32_t(v.value)) != 0xFFFF;
    }
}

// Arguments come first in the list and results after them: with two arguments and one result, the
// function finds its inputs at 0 and 1 and writes to 2. False can mean a "no" from the game or
// that it was not called.
bool CZandre::Invoke(const TZanInvoke& invoke, bool query, int32_t line, TFrame& frame)
{
    CZanArgumentDesc list;
    list.Reserve(int(invoke.args.size() + invoke.outs.size()));
    for (const auto& arg : invoke.args)
        list.Add(Eval(*arg, frame));
    for (size_t i = 0; i < invoke.outs.size(); ++i)
        list.Add(kZeroArgument);
    // An argument that failed must not reach the game as a made-up 0.
    if (frame.stop)
        return false;
    const auto function = query ? m_functions.query : m_functions.call;
    if (!function) {
        Report(line, "no game to %s %d:%d", query ? "query" : "call", ZandreModule(invoke.id), ZandreNumber(invoke.id));
        return false;
    }
    const int32_t outerLine = m_callLine;
    m_callLine = line;
    const bool answer = function(invoke.id, list);
    m_callLine = outerLine;
    // Results are stored whatever the answer, so a query that says no still overwrites its result
    // variables, with 0 where the function wrote nothing.
    const int first = int(invoke.args.size());
    for (size_t i = 0; i < invoke.outs.size(); ++i)
        Store(invoke.outs[i], list[first + int(i)], frame);
    return answer;
}

// An error is reported, sets frame.stop and yields 0. Evaluation of the surrounding expression
// goes on with that 0 until Exec or Invoke looks at the flag.
TZanArgument CZandre::Eval(const TZanExpr& expr, TFrame& frame)
{
    switch (expr.op) {
    case EZanOp::Literal:
        return expr.literal;
    case EZanOp::Global:
        return m_globals[size_t(expr.slot)];
    case EZanOp::Local:
        return frame.locals[size_t(expr.slot)];
    case EZanOp::Query:
        return TZanArgument::Int(Invoke(*expr.invoke, true, expr.line, frame) ? 1 : 0);
    case EZanOp::Not:
        return TZanArgument::Int(Truth(*expr.a, frame) ? 0 : 1);
    // The right side is skipped when the left one decides, so a query standing there is not sent
    // to the game. Or does the same.
    case EZanOp::And:
        return TZanArgument::Int(Truth(*expr.a, frame) && Truth(*expr.b, frame) ? 1 : 0);
    case EZanOp::Or:
        return TZanArgument::Int(Truth(*expr.a, frame) || Truth(*expr.b, frame) ? 1 : 0);
    case EZanOp::Neg: {
        const TZanArgument v = Eval(*expr.a, frame);
        // Unsigned subtraction keeps the negation of INT32_MIN defined; it gives INT32_MIN again.
        if (v.type == kZanInt)
            return TZanArgument::Int(int32_t(0u - uint32_t(v.value)));
        if (v.type == kZanFloat)
            return TZanArgument::Float(-v.Real());
        Report(expr.line, "minus of a value that is no number");
        frame.stop = true;
        return kZeroArgument;
    }
    default:
        break;
    }
    // From here on both sides are evaluated, left first. Equality comes before the number test
    // because Equal takes values of every type.
    const TZanArgument a = Eval(*expr.a, frame);
    const TZanArgument b = Eval(*expr.b, frame);
    if (expr.op == EZanOp::Eq)
        return TZanArgument::Int(Equal(a, b) ? 1 : 0);
    if (expr.op == EZanOp::Ne)
        return TZanArgument::Int(Equal(a, b) ? 0 : 1);
    if (!IsNumber(a) || !IsNumber(b)) {
        Report(expr.line, "arithmetic or order on a value that is no number");
        frame.stop = true;
        return kZeroArgument;
    }
    const bool whole = a.type == kZanInt && b.type == kZanInt;
    const double x = AsDouble(a), y = AsDouble(b);
    switch (expr.op) {
    case EZanOp::Lt:
        return TZanArgument::Int(x < y);
    case EZanOp::Le:
        return TZanArgument::Int(x <= y);
    case EZanOp::Gt:
        return TZanArgument::Int(x > y);
    case EZanOp::Ge:
        return TZanArgument::Int(x >= y);
    default:
        break;
    }
    // Catches Int 0 and Float 0.0 alike, before either kind of division.
    if (expr.op == EZanOp::Div && y == 0) {
        Report(expr.line, "division by zero");
        frame.stop = true;
        return kZeroArgument;
    }
    if (whole) {
        // Wrapping int32 arithmetic.
        const uint32_t u = uint32_t(a.value), v = uint32_t(b.value);
        switch (expr.op) {
        case EZanOp::Add:
            return TZanArgument::Int(int32_t(u + v));
        case EZanOp::Sub:
            return TZanArgument::Int(int32_t(u - v));
        case EZanOp::Mul:
            return TZanArgument::Int(int32_t(u * v));
        default:
            // This one quotient does not fit an int32 and would be undefined in C++. Other whole
            // divisions drop the fraction towards zero: -7 / 2 is -3, while -7 / 2.0 is -3.5.
            if (a.value == INT32_MIN && b.value == -1)
                return TZanArgument::Int(INT32_MIN);
            return TZanArgument::Int(a.value / b.value);
        }
    }
    // One Float operand makes the result a Float, rounded once at the end. Large whole numbers
    // lose digits there: 16777217 + 0.0 gives 16777216.
    double r = 0;
    switch (expr.op) {
    case EZanOp::Add:
        r = x + y;
        break;
    case EZanOp::Sub:
        r = x - y;
        break;
    case EZanOp::Mul:
        r = x * y;
        break;
    default:
        r = x / y;
        break;
    }
    return TZanArgument::Float(float(r));
}

void CZandre::ReportCascadeCut(uint32_t id, int32_t line, int32_t deliveries, bool dropped)
{
    if (dropped)
        Report(line, "event %d:%d raised again and again: stopped after %d events in one tick", ZandreModule(id),
               ZandreNumber(id), deliveries);
    else
        Report(line, "%d events in one tick: event %d:%d and those after it wait for the next", deliveries,
               ZandreModule(id), ZandreNumber(id));
}

// Names must match in case too. The pointer leads into m_globals, so do not keep it across
// Compile, Reset, DeleteAllData or Load.
const TZanArgument* CZandre::Global(const char* name) const
{
    if (!m_program || !name)
        return nullptr;
    for (size_t i = 0; i < m_program->globalNames.size(); ++i)
        if (m_program->globalNames[i] == name)
            return &m_globals[i];
    return nullptr;
}

// Order of the words: version, number of globals, each global as name, type, value and, for a
// string, its text; then the number of fired handlers and an index and event key for each.
// ParseSave has to read the same order. Without a program the list stays empty.
bool CZandre::Save(const char* path)
{
    std::vector<int32_t> words;
    if (m_program) {
        words.push_back(kStorySaveVersion);
        words.push_back(int32_t(m_globals.size()));
        for (size_t i = 0; i < m_globals.size(); ++i) {
            PutText(words, m_program->globalNames[i]);
            words.push_back(m_globals[i].type);
            words.push_back(m_globals[i].value);
            if (m_globals[i].type == kZanString)
                PutText(words, m_globals[i].text);
        }
        // The flags are 0 or 1, so their sum is the number of pairs that follow.
        int32_t fired = 0;
        for (uint8_t flag : m_fired)
            fired += flag;
        words.push_back(fired);
        for (size_t i = 0; i < m_fired.size(); ++i)
            if (m_fired[i]) {
                words.push_back(int32_t(i));
                words.push_back(int32_t(m_program->handlers[i].key));
            }
    }
    return WriteStateFile(path, kStoryStateId, words);
}

// Starts from the story's initial state, so globals the save does not mention keep their starting
// values. After a failure that initial state remains, not the one from before the call.
bool CZandre::Load(const char* path)
{
    DeleteAllData();
    std::vector<int32_t> words;
    if (!ReadStateFile(path, kStoryStateId, words))
        return false;
    // What Save writes without a program; it counts as a good file with nothing to restore.
    if (words.empty())
        return true;
    if (!ParseSave(words, true)) {
        DeleteAllData();
        return false;
    }
    return true;
}

// Globals are matched by name and `once` handlers by place and event, so a
// save outlives small changes to the story; what no longer matches is dropped.
bool CZandre::ParseSave(const std::vector<int32_t>& words, bool commit)
{
    // Everything is read into local lists first, and members change only once the whole save has
    // passed, so damage near the end leaves no half-restored state.
    CStoryWords in(words);
    int32_t version = 0, count = 0;
    // A global takes at least three words (name length, type, value), so with 10 words left a
    // count above 3 is refused before the vector is sized by it.
    if (!in.Word(version) || version != kStorySaveVersion || !in.Word(count) || count < 0 ||
        size_t(count) > in.Left() / 3)
        return false;
    std::vector<std::pair<std::string, TZanArgument>> globals(static_cast<size_t>(count));
    for (auto& [name, value] : globals) {
        int32_t type = 0;
        if (!in.Text(name) || !in.Word(type) || type < kZanInt || type > kZanLastHandle || !in.Word(value.value))
            return false;
        value.type = uint8_t(type);
        if (type == kZanString && !in.Text(value.text))
            return false;
        // A handle carries its kind inside its value as well, and the two have to agree.
        if (value.IsHandle() && ZandreHandleKind(uint32_t(value.value)) != type)
            return false;
    }
    int32_t fired = 0;
    if (!in.Word(fired) || fired < 0 || size_t(fired) > in.Left() / 2)
        return false;
    std::vector<std::pair<int32_t, int32_t>> onces(static_cast<size_t>(fired));
    for (auto& [index, key] : onces)
        if (!in.Word(index) || !in.Word(key))
            return false;
    // Words left over mean that the counts do not describe this file.
    if (in.Left() != 0)
        return false;
    // Check stops here, and so does a load without a program: the save is well formed, but nothing
    // is restored.
    if (!m_program || !commit)
        return true;
    // If a save holds a name twice, the later value wins.
    for (auto& [name, value] : globals)
        for (size_t i = 0; i < m_program->globalNames.size(); ++i)
            if (m_program->globalNames[i] == name)
                m_globals[i] = std::move(value);
    // The index alone could now point at a different handler, so the flag is restored just where
    // the handler is still `once` and has the same event key.
    for (const auto& [index, key] : onces)
        if (index >= 0 && size_t(index) < m_program->handlers.size() &&
            m_program->handlers[size_t(index)].once && int32_t(m_program->handlers[size_t(index)].key) == key)
            m_fired[size_t(index)] = 1;
    return true;
}

// Tests a save without touching the story's state, and works before a story is compiled.
bool CZandre::Check(const char* path)
{
    std::vector<int32_t> words;
    return ReadStateFile(path, kStoryStateId, words) && (words.empty() || ParseSave(words, false));
}
