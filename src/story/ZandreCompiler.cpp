/*
 * Turns the text of a story into a TZandreProgram. The lexer splits the whole file into tokens,
 * then a recursive-descent parser walks them once and resolves names as it meets them: constants
 * and handles become literals, globals and locals become slot numbers, aliases become call ids.
 * Since there is no second pass, a name has to be declared or imported above its first use. A
 * lexical or grammar error is thrown and ends the parse, while symbols out of range are collected
 * and the parse goes on. CompileZandreStory reports both kinds and hands out the program only when
 * there were none.
 */
#include "story/ZandreProgram.h"

#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Larger story or symbol files are refused rather than read.
constexpr long kMaxStoryFileBytes = 16L << 20;
// Blocks are parsed recursively, so this bounds the stack. An `else if` counts as one level more
// than the `if` it belongs to, so a long chain of them uses the limit up as real nesting does.
constexpr int kMaxStatementDepth = 200;
// Bounds the recursion of the expression parser and, through ChainLink, the depth of the tree it
// builds.
constexpr int kMaxExpressionDepth = 64;

enum class ETok : uint8_t { End, Ident, Int, Float, String, Punct };

// Which value field counts depends on the kind: `ivalue` for Int, `fvalue` for Float. For a
// String, `text` holds the content with quotes removed and escapes resolved. A default token is
// already a proper End token.
struct TToken {
    ETok kind = ETok::End;
    std::string text;
    // Up to 2^31, which only a minus before it makes a value.
    int64_t ivalue = 0;
    float fvalue = 0;
    int32_t line = 1;
};

// A compile error: the text is already formatted with file and line.
struct TCompileError {
    std::string text;
};

// False when the file does not open or is larger than the limit; in the second case `text` keeps
// the part read so far, so callers must not use it after a failure.
bool ReadWholeFile(const char* path, std::string& text)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    text.clear();
    char buffer[4096];
    size_t got;
    bool ok = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Tested before the append, so the text never grows past the limit; a file of exactly 16
        // MiB still passes.
        if (text.size() + got > size_t(kMaxStoryFileBytes)) {
            ok = false;
            break;
        }
        text.append(buffer, got);
    }
    std::fclose(file);
    return ok;
}

// Holds references to the text and the file name, so both must outlive it. The position moves only
// forward, so Run is good for one use per object.
class CZanLexer {
public:
    CZanLexer(const std::string& text, const std::string& file) : m_text(text), m_file(file) {}

    std::vector<TToken> Run()
    {
        std::vector<TToken> tokens;
        for (;;) {
            SkipBlank();
            TToken token;
            // Taken after the blanks are skipped, so it is the line the token starts on. No token
            // spans lines, as a string may not contain a raw line break.
            token.line = m_line;
            if (m_pos >= m_text.size()) {
                // The list ends with an End token even for an empty file; the parser's Peek relies
                // on there being a last token to stay on.
                tokens.push_back(token);
                return tokens;
            }
            const char c = m_text[m_pos];
            // The cast matters: the ctype functions are undefined for a negative value other than
            // EOF, which a plain char above 127 can be.
            if (std::isalpha(uint8_t(c)) || c == '_')
                LexIdent(token);
            else if (std::isdigit(uint8_t(c)))
                LexNumber(token);
            else if (c == '"')
                LexString(token);
            else
                LexPunct(token);
            tokens.push_back(std::move(token));
        }
    }

private:
    [[noreturn]] void Fail(const char* what) const
    {
        throw TCompileError{m_file + "(" + std::to_string(m_line) + "): " + what};
    }

    void SkipBlank()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                // Stops at the line break without taking it, so the outer loop still counts the
                // line.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    void LexIdent(TToken& token)
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && (std::isalnum(uint8_t(m_text[m_pos])) || m_text[m_pos] == '_'))
            ++m_pos;
        token.kind = ETok::Ident;
        token.text = m_text.substr(start, m_pos - start);
    }

    void LexNumber(TToken& token)
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && std::isdigit(uint8_t(m_text[m_pos])))
            ++m_pos;
        bool real = false;
        // A dot belongs to the number only when a digit follows. `1.5` is one Float; `1.` gives
        // the Int 1 and then a dot, which LexPunct refuses. There are no exponents: `1e5` becomes
        // the Int 1 and the name `e5`.
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' && std::isdigit(uint8_t(m_text[m_pos + 1]))) {
            real = true;
            ++m_pos;
            while (m_pos < m_text.size() && std::isdigit(uint8_t(m_text[m_pos])))
                ++m_pos;
        }
        token.text = m_text.substr(start, m_pos - start);
        // The conversion functions set errno on failure but do not clear it on success, so an old
        // ERANGE would otherwise be taken for an error here.
        errno = 0;
        if (real) {
            token.kind = ETok::Float;
            token.fvalue = std::strtof(token.text.c_str(), nullptr);
            if (errno == ERANGE || !std::isfinite(token.fvalue))
                Fail("number out of range");
        } else {
            token.kind = ETok::Int;
            const long long value = std::strtoll(token.text.c_str(), nullptr, 10);
            // 2147483648 passes here because a minus may stand before it, which the lexer does not
            // look at; ParsePrimary refuses it when there was none. 2147483649 fails at once.
            if (errno == ERANGE || value > int64_t(INT32_MAX) + 1)
                Fail("number out of range");
            token.ivalue = value;
        }
    }

    void LexString(TToken& token)
    {
        ++m_pos;
        token.kind = ETok::String;
        for (;;) {
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                Fail("unterminated string");
            char c = m_text[m_pos++];
            if (c == '"')
                return;
            if (c == '\\') {
                if (m_pos >= m_text.size())
                    Fail("unterminated string");
                c = m_text[m_pos++];
                if (c == 'n')
                    c = '\n';
                else if (c != '\\' && c != '"')
                    Fail("unknown escape in string");
            }
            token.text.push_back(c);
        }
    }

    void LexPunct(TToken& token)
    {
        static const char* const kPairs[] = {"->", "==", "!=", "<=", ">="};
        token.kind = ETok::Punct;
        // The two-character marks are tried first, or `<=` would come out as `<` and `=`. At the
        // last character compare sees just the one that is left, so no pair matches.
        for (const char* pair : kPairs)
            if (m_text.compare(m_pos, 2, pair) == 0) {
                token.text = pair;
                m_pos += 2;
                return;
            }
        const char c = m_text[m_pos];
        // strchr also finds the terminating zero of its list, so a zero byte in the story needs a
        // test of its own. A lone `!` is not in the list and is valid only as part of `!=`.
        if (!std::strchr("{}()=,:+-*/<>", c) || c == '\0') {
            char what[48];
            std::snprintf(what, sizeof what, "unexpected character '%c'", std::isprint(uint8_t(c)) ? c : '?');
            Fail(what);
        }
        token.text = std::string(1, c);
        ++m_pos;
    }

    const std::string& m_text;
    const std::string& m_file;
    size_t m_pos = 0;
    int32_t m_line = 1;
};

// What a name stands for at the top of the story.
struct TZanName {
    // The kind tells which field counts: `value` for Const, which includes imported handles,
    // `global` (an index into globalNames and globalInit) for Global, and `alias` (a call id) for
    // Alias.
    enum EKind : uint8_t { Const, Global, Alias } kind = Const;
    TZanArgument value;
    int32_t global = 0;
    uint32_t alias = 0;
};

// Writes straight into the program it was given, so after a thrown error that program is half
// filled and has to be discarded. Each precedence level has its own method, which calls the next
// tighter one for its operands.
class CZanParser {
public:
    CZanParser(TZandreProgram& program, const char* path) : m_program(program), m_path(path)
    {
    }

    void ParseFile()
    {
        std::string text;
        if (!ReadWholeFile(m_path.c_str(), text))
            throw TCompileError{m_path + ": cannot read the story file"};
        m_tokens = CZanLexer(text, m_path).Run();
        // The game's own handle needs no symbol file.
        TZanName game;
        game.value = TZanArgument::Handle(kZanGame, 0);
        // Entered before the first declaration, so a `const`, `var` or `alias` named GAME fails as
        // declared twice, and a symbol of that name is skipped on import.
        m_names.emplace("GAME", std::move(game));
        m_at = 0;
        while (Peek().kind != ETok::End)
            ParseTop();
    }

private:
    // Looking past the end gives the End token again, so callers can look ahead without checking a
    // size.
    const TToken& Peek(size_t ahead = 0) const { return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)]; }
    // The reference points into m_tokens, which does not change after lexing, so it stays valid
    // while the parser moves on. The End token is returned but never passed.
    const TToken& Next()
    {
        const TToken& token = Peek();
        if (m_at + 1 < m_tokens.size())
            ++m_at;
        return token;
    }
    bool IsPunct(const char* text, size_t ahead = 0) const
    {
        return Peek(ahead).kind == ETok::Punct && Peek(ahead).text == text;
    }
    bool IsWord(const char* text) const { return Peek().kind == ETok::Ident && Peek().text == text; }
    bool Accept(const char* punct)
    {
        if (!IsPunct(punct))
            return false;
        Next();
        return true;
    }
    bool AcceptWord(const char* word)
    {
        if (!IsWord(word))
            return false;
        Next();
        return true;
    }

    // Without a line the error is placed at the current token. Callers pass one when the parser
    // has already moved beyond the place at fault.
    [[noreturn]] void Fail(const std::string& what, int32_t line = -1) const
    {
        throw TCompileError{m_path + "(" + std::to_string(line < 0 ? Peek().line : line) + "): " + what};
    }
    void Expect(const char* punct)
    {
        if (!Accept(punct))
            Fail(std::string("expected '") + punct + "'" + Found());
    }
    std::string Found() const
    {
        const TToken& token = Peek();
        if (token.kind == ETok::End)
            return " at the end of the file";
        return " before '" + token.text + "'";
    }
    std::string ExpectName()
    {
        // The lexer gives keywords the kind Ident too, so they have to be ruled out here.
        if (Peek().kind != ETok::Ident || IsKeyword(Peek().text))
            Fail("expected a name" + Found());
        return Next().text;
    }
    int32_t ExpectInt(int32_t low, int32_t high, const char* what)
    {
        if (Peek().kind != ETok::Int || Peek().ivalue < low || Peek().ivalue > high)
            Fail(std::string("expected ") + what + Found());
        return int32_t(Next().ivalue);
    }
    static bool IsKeyword(const std::string& word)
    {
        static const char* const kWords[] = {"import", "const", "var",   "alias", "init",  "on",     "where", "once",
                                             "call",   "query", "if",    "else",  "while", "return", "and",   "or",
                                             "not"};
        for (const char* keyword : kWords)
            if (word == keyword)
                return true;
        return false;
    }

    // Constants, globals, aliases and imported symbols share one set of names. The order matters
    // for symbols: declaring a name after it was imported is an error, while importing it after it
    // was declared quietly keeps the declared one.
    void Declare(const std::string& name, TZanName what, int32_t line)
    {
        if (m_names.count(name))
            Fail("'" + name + "' is declared twice", line);
        m_names.emplace(name, std::move(what));
    }

    void ParseTop()
    {
        const int32_t line = Peek().line;
        if (AcceptWord("import")) {
            if (Peek().kind != ETok::String)
                Fail("expected the symbol file's name" + Found());
            Import(Next().text, line);
        } else if (AcceptWord("const")) {
            const std::string name = ExpectName();
            Expect("=");
            TZanName what;
            // Evaluated before the name is declared, so a constant cannot refer to itself, though
            // it can name an earlier constant or an imported handle.
            what.value = ConstantValue();
            Declare(name, std::move(what), line);
        } else if (AcceptWord("var")) {
            const std::string name = ExpectName();
            TZanArgument value = TZanArgument::Int(0);
            if (Accept("="))
                value = ConstantValue();
            TZanName what;
            what.kind = TZanName::Global;
            // The index the new global is about to get. Declare throws on a duplicate before
            // either vector grows, so globalNames and globalInit stay in step.
            what.global = int32_t(m_program.globalNames.size());
            Declare(name, std::move(what), line);
            m_program.globalNames.push_back(name);
            m_program.globalInit.push_back(std::move(value));
        } else if (AcceptWord("alias")) {
            const std::string name = ExpectName();
            Expect("=");
            TZanName what;
            what.kind = TZanName::Alias;
            what.alias = ParseModuleNumber();
            Declare(name, std::move(what), line);
        } else if (AcceptWord("init")) {
            if (m_program.hasInit)
                Fail("a second init block", line);
            m_program.hasInit = true;
            m_program.init.line = line;
            BeginHandler(m_program.init);
            m_program.init.body = ParseBlock(0);
            EndHandler(m_program.init);
        } else if (AcceptWord("on")) {
            ParseHandler(line);
        } else {
            Fail("expected import, const, var, alias, init or on" + Found());
        }
    }

    // Reads a pair such as `3:17`, which the lexer delivers as 3, `:` and 17, and makes the id
    // from module 3, field 0, number 17. Events, aliases and direct calls all use this form.
    uint32_t ParseModuleNumber()
    {
        const int32_t module = ExpectInt(0, 15, "a module number 0-15");
        Expect(":");
        const int32_t number = ExpectInt(1, 1023, "a number 1-1023");
        return MakeZandreFunctionId(module, 0, number);
    }

    // Parses a whole expression but accepts just a literal. `-5`, `(5)` and an earlier constant
    // pass; `2 + 3` fails, since operators are not folded, and so does the name of a global.
    TZanArgument ConstantValue()
    {
        std::unique_ptr<TZanExpr> expr = ParseExpr(0);
        if (expr->op != EZanOp::Literal)
            Fail("expected a constant value", expr->line);
        return expr->literal;
    }

    // Symbol lines: object {NAME,kind,(kind,index,0,0)}; other lines are skipped.
    void Import(const std::string& path, int32_t line)
    {
        std::string text;
        if (!ReadWholeFile(path.c_str(), text))
            Fail("cannot read the symbol file " + path, line);
        size_t at = 0;
        int32_t fileLine = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            ++fileLine;
            ImportLine(text.substr(at, end - at), path, fileLine);
            // Steps over the line break. For a last line without one, `end` is the size of the
            // text, so this lands beyond it and the loop ends.
            at = end + 1;
        }
    }

    void ImportLine(std::string symbol, const std::string& path, int32_t fileLine)
    {
        // Blanks are dropped so one pattern fits every spacing: `object { DOOR, 5, (5, 12, 0, 0)
        // }` becomes `object{DOOR,5,(5,12,0,0)}`. The name then starts at 7, the length of
        // `object{`.
        std::string compact;
        for (char c : symbol)
            if (c != ' ' && c != '\t' && c != '\r')
                compact.push_back(c);
        if (compact.rfind("object{", 0) != 0)
            return;
        const size_t comma = compact.find(',');
        if (comma == std::string::npos)
            return;
        const std::string name = compact.substr(7, comma - 7);
        int kind = 0, kind2 = 0, index = 0, a = 0, b = 0, used = 0;
        // sscanf returns 5 once the numbers are read, even if the closing `)}` is missing. `used`
        // is set only after that text has matched, so a zero there shows a line cut short.
        if (std::sscanf(compact.c_str() + comma, ",%d,(%d,%d,%d,%d)}%n", &kind, &kind2, &index, &a, &b, &used) != 5 ||
            used == 0 || name.empty())
            return;
        // The kind is written twice on the line and both must agree. The error is collected
        // instead of thrown, so one compile reports the bad symbols together; the compile still
        // fails in the end.
        if (kind < kZanFirstHandle || kind > kZanLastHandle || kind2 != kind || index < -1 || index > 0xFFFF) {
            m_errors.push_back(path + "(" + std::to_string(fileLine) + "): symbol " + name + " out of range");
            return;
        }
        // A name exported twice keeps its first handle.
        if (m_names.count(name))
            return;
        TZanName what;
        what.value = TZanArgument::Handle(kind, index);
        m_names.emplace(name, std::move(what));
    }

    // Opens the scope of a handler. A set m_handler allows queries and new locals, and the
    // position of a name in m_locals is its slot at run time, so the list must start empty.
    void BeginHandler(TZanHandler& handler)
    {
        m_handler = &handler;
        m_locals.clear();
    }
    void EndHandler(TZanHandler& handler)
    {
        // Counted after the body, because assignments and query results add locals while it is
        // parsed. The count includes the parameters.
        handler.localCount = int32_t(m_locals.size());
        m_handler = nullptr;
    }

    // Reads the event number, an optional parameter list, then an optional `where` and an optional
    // `once`, in that order, then the body. Parameters take the first slots: for `on 2:5(a, b)`,
    // `a` is slot 0 and `b` slot 1.
    void ParseHandler(int32_t line)
    {
        TZanHandler handler;
        handler.line = line;
        handler.key = ZandreEventKey(ParseModuleNumber());
        BeginHandler(handler);
        if (Accept("(")) {
            if (!IsPunct(")"))
                do {
                    const int32_t at = Peek().line;
                    const std::string name = ExpectName();
                    // At this point m_locals holds just the earlier parameters. A parameter may
                    // share its name with a global or constant and hides it throughout the
                    // handler, because locals are looked up first.
                    if (FindLocal(name) >= 0)
                        Fail("parameter '" + name + "' twice", at);
                    m_locals.push_back(name);
                } while (Accept(","));
            Expect(")");
        }
        // Must be taken before the `where` is parsed: a query in it can already add locals, which
        // would then count as parameters.
        handler.paramCount = int32_t(m_locals.size());
        if (handler.paramCount > CZanArgumentDesc::kMaxArguments)
            Fail("too many parameters", line);
        if (AcceptWord("where"))
            handler.where = ParseExpr(0);
        if (AcceptWord("once"))
            handler.once = true;
        handler.body = ParseBlock(0);
        EndHandler(handler);
        // Needs both the parsed condition and paramCount, so it comes after them.
        FindFilter(handler);
        TZanEventHandlers& handlers = m_program.byEvent[handler.key];
        const int32_t index = int32_t(m_program.handlers.size());
        // A handler that tests its first parameter against a handle is filed under that handle, so
        // an event need not try the handlers meant for others. The rest go to `open`. Indices rise
        // within each list, which keeps file order recoverable across the two.
        if (handler.filterParam == 0 && handler.filterValue.IsHandle())
            handlers.byFirstHandle[uint32_t(handler.filterValue.value)].push_back(index);
        else
            handlers.open.push_back(index);
        m_program.handlers.push_back(std::move(handler));
    }

    // Matches a parameter on the left and a literal that is not a string on the right. `who ==
    // GAME` fits, as constants and handles are already literals here; `GAME == who` does not.
    static bool IsParamLiteralEq(const TZanHandler& handler, const TZanExpr* e)
    {
        return e && e->op == EZanOp::Eq && e->a->op == EZanOp::Local && e->a->slot < handler.paramCount &&
               e->b->op == EZanOp::Literal && e->b->literal.type != kZanString;
    }

    // Looks at the whole condition or at the left side of its outermost `and`. With `a == 1 and b
    // == 2` the filter is `a == 1`, and whereIsFilter stays unset because `b == 2` is left to
    // test. With a third term the left side is itself an `and`, so no filter is found.
    static void FindFilter(TZanHandler& handler)
    {
        const TZanExpr* where = handler.where.get();
        const TZanExpr* test = nullptr;
        if (IsParamLiteralEq(handler, where)) {
            test = where;
            handler.whereIsFilter = true;
        } else if (where && where->op == EZanOp::And && IsParamLiteralEq(handler, where->a.get())) {
            test = where->a.get();
        }
        if (test) {
            handler.filterParam = test->a->slot;
            handler.filterValue = test->b->literal;
        }
    }

    int32_t FindLocal(const std::string& name) const
    {
        for (size_t i = 0; i < m_locals.size(); ++i)
            if (m_locals[i] == name)
                return int32_t(i);
        return -1;
    }

    // A place a value can be stored: a local (made on first use) or a global.
    TZanSlot Target(const std::string& name, int32_t line)
    {
        if (const int32_t local = FindLocal(name); local >= 0)
            return {false, local};
        if (auto it = m_names.find(name); it != m_names.end()) {
            if (it->second.kind != TZanName::Global)
                Fail("cannot assign to '" + name + "'", line);
            return {true, it->second.global};
        }
        if (!m_handler)
            Fail("unknown name '" + name + "'", line);
        // Slots are not given back at the end of a block, so a local first assigned inside an `if`
        // is known to the rest of the handler.
        m_locals.push_back(name);
        return {false, int32_t(m_locals.size() - 1)};
    }

    std::vector<TZanStmt> ParseBlock(int depth)
    {
        if (depth > kMaxStatementDepth)
            Fail("blocks nested too deep");
        Expect("{");
        std::vector<TZanStmt> body;
        while (!Accept("}")) {
            if (Peek().kind == ETok::End)
                Fail("expected '}' at the end of the file");
            body.push_back(ParseStatement(depth));
        }
        return body;
    }

    TZanStmt ParseStatement(int depth)
    {
        TZanStmt stmt;
        stmt.line = Peek().line;
        if (AcceptWord("call")) {
            stmt.kind = EZanStmt::Call;
            stmt.invoke = ParseInvoke(false, 0);
        } else if (IsWord("query")) {
            // The word is tested but not taken, because ParsePrimary needs to see it. The
            // statement is thus a full expression that starts with a query.
            stmt.kind = EZanStmt::Eval;
            stmt.expr = ParseExpr(0);
        } else if (AcceptWord("if")) {
            stmt.kind = EZanStmt::If;
            stmt.expr = ParseExpr(0);
            stmt.body = ParseBlock(depth + 1);
            if (AcceptWord("else")) {
                // An `else if` becomes an `otherwise` list holding a single If statement, so no
                // separate kind is needed.
                if (IsWord("if"))
                    stmt.otherwise.push_back(ParseStatement(depth + 1));
                else
                    stmt.otherwise = ParseBlock(depth + 1);
            }
        } else if (AcceptWord("while")) {
            stmt.kind = EZanStmt::While;
            stmt.expr = ParseExpr(0);
            stmt.body = ParseBlock(depth + 1);
        } else if (AcceptWord("return")) {
            stmt.kind = EZanStmt::Return;
        } else if (Peek().kind == ETok::Ident && !IsKeyword(Peek().text) && IsPunct("=", 1)) {
            const std::string name = Next().text;
            Next();
            stmt.kind = EZanStmt::Assign;
            stmt.expr = ParseExpr(0);
            // The target after the value, so `x = x + 1` cannot read a new local.
            stmt.target = Target(name, stmt.line);
        } else {
            Fail("expected a statement" + Found());
        }
        return stmt;
    }

    // The target is either a number pair or an alias declared above. Results after `->` are read
    // for a query alone; a `call` followed by `->` fails at the next statement.
    std::unique_ptr<TZanInvoke> ParseInvoke(bool query, int depth)
    {
        auto invoke = std::make_unique<TZanInvoke>();
        const int32_t line = Peek().line;
        if (Peek().kind == ETok::Int) {
            invoke->id = ParseModuleNumber();
        } else {
            const std::string name = ExpectName();
            auto it = m_names.find(name);
            if (it == m_names.end() || it->second.kind != TZanName::Alias)
                Fail("'" + name + "' is no alias of a call", line);
            invoke->id = it->second.alias;
        }
        Expect("(");
        if (!IsPunct(")"))
            do
                invoke->args.push_back(ParseExpr(depth + 1));
            while (Accept(","));
        Expect(")");
        if (query && Accept("->")) {
            Expect("(");
            do {
                const int32_t at = Peek().line;
                // Done after the arguments are parsed, so a local made here cannot be read by the
                // arguments of the same query, while a later expression can read it.
                invoke->outs.push_back(Target(ExpectName(), at));
            } while (Accept(","));
            Expect(")");
        }
        if (invoke->args.size() + invoke->outs.size() > size_t(CZanArgumentDesc::kMaxArguments))
            Fail("more than 255 arguments", line);
        return invoke;
    }

    std::unique_ptr<TZanExpr> Node(EZanOp op, int32_t line, std::unique_ptr<TZanExpr> a = nullptr,
                                   std::unique_ptr<TZanExpr> b = nullptr)
    {
        auto e = std::make_unique<TZanExpr>();
        e->op = op;
        e->line = line;
        e->a = std::move(a);
        e->b = std::move(b);
        return e;
    }

    // Precedence climbing: or, and, not, comparison, + -, * /, unary.
    // Each link of a chain such as a + b + c deepens the tree as a
    // parenthesis does: the links count against the nesting limit, and what
    // follows is read one level deeper.
    void ChainLink(int& depth)
    {
        // `depth` is the calling method's own copy, so the links count for the operands to the
        // right and not for its caller. Starting from depth 0, 64 links pass and the 65th fails.
        if (++depth > kMaxExpressionDepth)
            Fail("expression nested too deep");
    }
    std::unique_ptr<TZanExpr> ParseExpr(int depth)
    {
        if (depth > kMaxExpressionDepth)
            Fail("expression nested too deep");
        auto left = ParseAnd(depth);
        while (IsWord("or")) {
            // The operator is taken in a statement of its own, since C++ does not fix the order in
            // which the arguments of Node are evaluated and the right operand must be read after
            // it.
            const int32_t line = Next().line;
            ChainLink(depth);
            left = Node(EZanOp::Or, line, std::move(left), ParseAnd(depth));
        }
        return left;
    }
    std::unique_ptr<TZanExpr> ParseAnd(int depth)
    {
        auto left = ParseNot(depth);
        while (IsWord("and")) {
            const int32_t line = Next().line;
            ChainLink(depth);
            left = Node(EZanOp::And, line, std::move(left), ParseNot(depth));
        }
        return left;
    }
    // Binds looser than a comparison and tighter than `and`: `not a == b` negates the comparison,
    // and `not a and b` negates just `a`.
    std::unique_ptr<TZanExpr> ParseNot(int depth)
    {
        if (depth > kMaxExpressionDepth)
            Fail("expression nested too deep");
        if (IsWord("not")) {
            const int32_t line = Next().line;
            return Node(EZanOp::Not, line, ParseNot(depth + 1));
        }
        return ParseCompare(depth);
    }
    // Takes at most one comparison. In `a < b < c` the second `<` is left over and the caller
    // fails on it; parentheses are needed to compare a result.
    std::unique_ptr<TZanExpr> ParseCompare(int depth)
    {
        static const std::pair<const char*, EZanOp> kOps[] = {{"==", EZanOp::Eq}, {"!=", EZanOp::Ne},
                                                             {"<=", EZanOp::Le}, {">=", EZanOp::Ge},
                                                             {"<", EZanOp::Lt},  {">", EZanOp::Gt}};
        auto left = ParseSum(depth);
        for (const auto& [text, op] : kOps)
            if (IsPunct(text)) {
                const int32_t line = Next().line;
                return Node(op, line, std::move(left), ParseSum(depth));
            }
        return left;
    }
    std::unique_ptr<TZanExpr> ParseSum(int depth)
    {
        auto left = ParseProduct(depth);
        while (IsPunct("+") || IsPunct("-")) {
            const TToken& token = Next();
            ChainLink(depth);
            // Wrapping the tree so far as the left operand makes the chain group from the left: `a
            // - b - c` is `(a - b) - c`.
            left = Node(token.text == "+" ? EZanOp::Add : EZanOp::Sub, token.line, std::move(left),
                        ParseProduct(depth));
        }
        return left;
    }
    std::unique_ptr<TZanExpr> ParseProduct(int depth)
    {
        auto left = ParseUnary(depth);
        while (IsPunct("*") || IsPunct("/")) {
            const TToken& token = Next();
            ChainLink(depth);
            left = Node(token.text == "*" ? EZanOp::Mul : EZanOp::Div, token.line, std::move(left),
                        ParseUnary(depth));
        }
        return left;
    }
    std::unique_ptr<TZanExpr> ParseUnary(int depth)
    {
        if (depth > kMaxExpressionDepth)
            Fail("expression nested too deep");
        if (IsPunct("-")) {
            const int32_t line = Next().line;
            // A negative number is a literal, so it can be a constant; the
            // smallest int32 has no positive literal of its own.
            if (Peek().kind == ETok::Int) {
                auto literal = Node(EZanOp::Literal, line);
                // Negated as a 64-bit value before the cast, so 2147483648 becomes -2147483648
                // without overflow. The lexer lets nothing larger through.
                literal->literal = TZanArgument::Int(int32_t(-Next().ivalue));
                return literal;
            }
            if (Peek().kind == ETok::Float) {
                auto literal = Node(EZanOp::Literal, line);
                literal->literal = TZanArgument::Float(-Next().fvalue);
                return literal;
            }
            // Anything other than a bare number after the minus gets a Neg node, so `-(5)` is no
            // literal and cannot be a constant.
            return Node(EZanOp::Neg, line, ParseUnary(depth + 1));
        }
        return ParsePrimary(depth);
    }
    std::unique_ptr<TZanExpr> ParsePrimary(int depth)
    {
        const TToken& token = Peek();
        const int32_t line = token.line;
        if (Accept("(")) {
            // Parentheses leave no node of their own; they just restart at the loosest level, one
            // level deeper.
            auto inner = ParseExpr(depth + 1);
            Expect(")");
            return inner;
        }
        if (token.kind == ETok::Int && token.ivalue > INT32_MAX)
            Fail("number out of range");
        if (token.kind == ETok::Int || token.kind == ETok::Float || token.kind == ETok::String) {
            auto e = Node(EZanOp::Literal, line);
            e->literal = token.kind == ETok::Int     ? TZanArgument::Int(int32_t(token.ivalue))
                         : token.kind == ETok::Float ? TZanArgument::Float(token.fvalue)
                                                     : TZanArgument::String(token.text);
            Next();
            return e;
        }
        if (AcceptWord("query")) {
            if (!m_handler)
                Fail("a query outside a handler", line);
            auto e = Node(EZanOp::Query, line);
            e->invoke = ParseInvoke(true, depth + 1);
            return e;
        }
        if (token.kind != ETok::Ident || IsKeyword(token.text))
            Fail("expected a value" + Found());
        const std::string name = Next().text;
        // m_locals still holds the last handler's names after it ends, so outside a handler it
        // must not be searched, or a later `const` could pick up one of them.
        if (const int32_t local = m_handler ? FindLocal(name) : -1; local >= 0) {
            auto e = Node(EZanOp::Local, line);
            e->slot = local;
            return e;
        }
        auto it = m_names.find(name);
        if (it == m_names.end())
            Fail("unknown name '" + name + "'", line);
        if (it->second.kind == TZanName::Alias)
            Fail("'" + name + "' is an alias, not a value", line);
        if (it->second.kind == TZanName::Global) {
            auto e = Node(EZanOp::Global, line);
            e->slot = it->second.global;
            return e;
        }
        // The constant's value is copied into the tree, so the program needs no table of
        // constants, and FindFilter sees a named handle as a literal.
        auto e = Node(EZanOp::Literal, line);
        e->literal = it->second.value;
        return e;
    }

public:
    std::vector<std::string> m_errors;

private:
    TZandreProgram& m_program;
    std::string m_path;
    std::vector<TToken> m_tokens;
    size_t m_at = 0;
    std::map<std::string, TZanName> m_names;
    // Not owned; points at the handler being parsed and is null between handlers.
    TZanHandler* m_handler = nullptr;
    std::vector<std::string> m_locals;
};

} // namespace

// The caller owns the result; null means at least one error. `error` may be null, in which case
// the errors go unreported but still make the compile fail.
std::unique_ptr<TZandreProgram> CompileZandreStory(const char* path, ZandreErrorSink error)
{
    auto program = std::make_unique<TZandreProgram>();
    program->file = path ? path : "";
    CZanParser parser(*program, program->file.c_str());
    bool ok = true;
    try {
        parser.ParseFile();
    } catch (const TCompileError& failure) {
        // Added behind the collected symbol errors, so it is reported last, which matches the
        // order in which they were found.
        parser.m_errors.push_back(failure.text);
        ok = false;
    }
    for (const std::string& text : parser.m_errors) {
        if (error)
            error(text.c_str());
        ok = false;
    }
    if (!ok)
        return nullptr;
    return program;
}
