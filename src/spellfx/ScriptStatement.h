// Effect-script statements: a script is one statement (usually a begin ...
// end block) executed once per frame against one instance's symbol table.
#pragma once

#include "spellfx/ScriptExpr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A built-in: the call's strings, then its values, in the counts it was
// registered with.
using TScriptHandler = std::function<void(const char* const* strings, const float* values)>;

class CScriptStatement : public TScriptTreeNode {
public:
    virtual void Execute(TScriptTable& table) = 0;
};
using TScriptStatementPtr = std::unique_ptr<CScriptStatement>;

class CStmtAssign : public CScriptStatement {
public:
    CStmtAssign(std::string name, int32_t slot, TScriptExprPtr value, bool isConst)
        : m_name(std::move(name)), m_slot(slot), m_value(std::move(value)), m_const(isConst) {}
    void Execute(TScriptTable& table) override;
    void Print(std::ostream& out) const override;

private:
    std::string m_name;
    int32_t m_slot;
    TScriptExprPtr m_value;
    bool m_const;
};

class CStmtArrayAssign : public CScriptStatement {
public:
    CStmtArrayAssign(std::string name, TScriptExprPtr index, TScriptExprPtr value, bool isConst)
        : m_name(std::move(name)), m_index(std::move(index)), m_value(std::move(value)), m_const(isConst) {}
    void Execute(TScriptTable& table) override;
    void Print(std::ostream& out) const override;

private:
    std::string m_name;
    TScriptExprPtr m_index;
    TScriptExprPtr m_value;
    bool m_const;
};

class CStmtBlock : public CScriptStatement {
public:
    void Append(TScriptStatementPtr statement) { m_statements.push_back(std::move(statement)); }
    void Execute(TScriptTable& table) override;
    void Print(std::ostream& out) const override;
    int32_t Count() const { return int32_t(m_statements.size()); }

private:
    std::vector<TScriptStatementPtr> m_statements;
};

class CStmtIf : public CScriptStatement {
public:
    CStmtIf(TScriptExprPtr condition, TScriptStatementPtr then, TScriptStatementPtr otherwise)
        : m_then(std::move(then)), m_else(std::move(otherwise)), m_condition(std::move(condition)) {}
    void Execute(TScriptTable& table) override;
    void Print(std::ostream& out) const override;

private:
    TScriptStatementPtr m_then;
    TScriptStatementPtr m_else;
    TScriptExprPtr m_condition;
};

// Runs while its condition is not exactly 0, within the run's loop budget:
// a loop that would exhaust it stops there and every later loop of the run
// is skipped.
class CStmtWhile : public CScriptStatement {
public:
    CStmtWhile(TScriptExprPtr condition, TScriptStatementPtr body)
        : m_body(std::move(body)), m_condition(std::move(condition)) {}
    void Execute(TScriptTable& table) override;
    void Print(std::ostream& out) const override;

private:
    TScriptStatementPtr m_body;
    TScriptExprPtr m_condition;
};

class CStmtCall : public CScriptStatement {
public:
    CStmtCall(TScriptHandler handler, std::string name) : m_handler(std::move(handler)), m_name(std::move(name)) {}
    void AddString(const char* text);
    void AddExpression(TScriptExprPtr expression);
    void Execute(TScriptTable& table) override;
    void Print(std::ostream& out) const override;

private:
    TScriptHandler m_handler;
    std::string m_name;
    std::vector<std::string> m_strings;
    std::vector<const char*> m_stringPointers;
    std::vector<TScriptExprPtr> m_expressions;
    // Refilled on each call.
    std::vector<float> m_values;
};
