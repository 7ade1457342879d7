/*
 * Executes and prints the statement tree of an effect script. A block runs its children in order
 * and hands the same symbol table to each, so what an assignment stores is there for the
 * statements after it. Calls pass their evaluated values to a handler, and loops draw on a budget
 * kept in the table.
 */
#include "spellfx/ScriptStatement.h"

#include <cmath>

namespace {

void Assign(TScriptTable& table, int32_t slot, const char* name, const CScriptExpr& value, bool isConst)
{
    // A const entry already in the table wins, and its value expression is not evaluated again.
    if (isConst && ScriptFind(table, slot, name))
        return;
    // Evaluated before the insert, so `a := a + 1` reads the entry as it was.
    const float result = value.Evaluate(table);
    TSymbol* node = ScriptFindOrInsert(table, slot, name);
    node->type = kSymFloat;
    node->value.f = result;
}

} // namespace

void CStmtAssign::Execute(TScriptTable& table)
{
    Assign(table, m_slot, m_name.c_str(), *m_value, m_const);
}

void CStmtAssign::Print(std::ostream& out) const
{
    out << (m_const ? "const " : "") << m_name << " := " << *m_value << ";\n";
}

void CStmtArrayAssign::Execute(TScriptTable& table)
{
    char name[300];
    ScriptArrayName(name, sizeof name, ScriptTruncate(m_index->Evaluate(table)), m_name.c_str());
    Assign(table, -1, name, *m_value, m_const);
}

void CStmtArrayAssign::Print(std::ostream& out) const
{
    out << (m_const ? "const " : "") << m_name << " [" << *m_index << "] := " << *m_value << ";\n";
}

void CStmtBlock::Execute(TScriptTable& table)
{
    for (const TScriptStatementPtr& statement : m_statements)
        statement->Execute(table);
}

void CStmtBlock::Print(std::ostream& out) const
{
    out << "begin\n";
    for (const TScriptStatementPtr& statement : m_statements)
        out << *statement;
    out << "end\n";
}

void CStmtIf::Execute(TScriptTable& table)
{
    // A magnitude below kScriptEpsilon takes the else branch, though CStmtWhile would still loop
    // on it unless it is exactly 0.
    if (std::fabs(m_condition->Evaluate(table)) >= kScriptEpsilon)
        m_then->Execute(table);
    else if (m_else)
        m_else->Execute(table);
}

void CStmtIf::Print(std::ostream& out) const
{
    out << "if " << *m_condition << " then\n" << *m_then;
    if (m_else)
        out << "else\n" << *m_else;
}

void CStmtWhile::Execute(TScriptTable& table)
{
    while (m_condition->Evaluate(table) != 0.0f) {
        if (table.loopBudget <= 0) {
            table.loopStopped = true;
            return;
        }
        // Nested loops share the budget: 3 outer passes with 4 inner ones each cost 3 + 12 = 15.
        --table.loopBudget;
        m_body->Execute(table);
    }
}

void CStmtWhile::Print(std::ostream& out) const
{
    out << "while " << *m_condition << "\n" << *m_body;
}

void CStmtCall::AddString(const char* text)
{
    m_strings.emplace_back(text);
    // Growing m_strings can move the strings, and a short one may keep its characters inside the
    // object, so all pointers are taken anew.
    m_stringPointers.clear();
    for (const std::string& string : m_strings)
        m_stringPointers.push_back(string.c_str());
}

void CStmtCall::AddExpression(TScriptExprPtr expression)
{
    m_expressions.push_back(std::move(expression));
    m_values.push_back(0.0f);
}

void CStmtCall::Execute(TScriptTable& table)
{
    // Values are evaluated in the order they were added, even when there is no handler to receive
    // them.
    for (size_t i = 0; i < m_expressions.size(); ++i)
        m_values[i] = m_expressions[i]->Evaluate(table);
    if (m_handler)
        m_handler(m_stringPointers.data(), m_values.data());
}

void CStmtCall::Print(std::ostream& out) const
{
    out << m_name << "(";
    bool first = true;
    for (const std::string& string : m_strings) {
        out << (first ? "" : ", ") << string;
        first = false;
    }
    for (const TScriptExprPtr& expression : m_expressions) {
        out << (first ? "" : ", ") << *expression;
        first = false;
    }
    out << ")\n";
}
