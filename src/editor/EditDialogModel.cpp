/*
 * Holds a dialog's control values in a map by id, next to a sorted list of which controls exist
 * and of what kind. Setters reach their entry through State, which raises the revision, while
 * getters go through Find, which leaves the map alone and falls back to a default for an unknown
 * id. A list's selection is an index into its own lines, so removing lines adjusts it too.
 */
#include "editor/EditDialogModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Handed out by reference for unknown ids, so they must outlive every call.
const std::string kNoText;
const std::vector<std::string> kNoLines;

} // namespace

CEditDialogModel::CEditDialogModel(const char* templateName) : m_template(templateName) {}

void CEditDialogModel::Declare(int id, EEditDialogControl kind)
{
    // Keeps m_controls sorted by id: declaring 5, 2, 9 gives 2, 5, 9. A repeated id keeps the kind
    // it had first.
    const auto at = std::lower_bound(m_controls.begin(), m_controls.end(), id,
                                     [](const TEditDialogControlEntry& entry, int n) { return entry.id < n; });
    if (at != m_controls.end() && at->id == id)
        return;
    m_controls.insert(at, TEditDialogControlEntry{id, kind});
    m_states[id];
}

// Makes the entry when the id is new, and counts up even if the caller then writes the value
// already held.
CEditDialogModel::TState& CEditDialogModel::State(int id)
{
    ++m_revision;
    return m_states[id];
}

const CEditDialogModel::TState* CEditDialogModel::Find(int id) const
{
    const auto it = m_states.find(id);
    return it == m_states.end() ? nullptr : &it->second;
}

bool CEditDialogModel::IsChecked(int id) const
{
    const TState* state = Find(id);
    return state && state->checked;
}

void CEditDialogModel::SetChecked(int id, bool checked)
{
    State(id).checked = checked;
}

const std::string& CEditDialogModel::Text(int id) const
{
    const TState* state = Find(id);
    return state ? state->text : kNoText;
}

void CEditDialogModel::SetText(int id, const std::string& text)
{
    State(id).text = text;
}

int CEditDialogModel::Number(int id) const
{
    // As a dialog reads a signed number: leading blanks and a sign, then
    // digits up to the first other character.
    const long value = std::strtol(Text(id).c_str(), nullptr, 10);
    // Where long has 64 bits, 3000000000 would not fit the int; it becomes 2147483647.
    return int(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void CEditDialogModel::SetNumber(int id, int value)
{
    SetText(id, std::to_string(value));
}

const std::vector<std::string>& CEditDialogModel::Lines(int id) const
{
    const TState* state = Find(id);
    return state ? state->lines : kNoLines;
}

int CEditDialogModel::Selection(int id) const
{
    const TState* state = Find(id);
    return state ? state->selection : -1;
}

void CEditDialogModel::Select(int id, int index)
{
    TState& state = State(id);
    state.selection = index >= 0 && index < int(state.lines.size()) ? index : -1;
}

void CEditDialogModel::AddLine(int id, const std::string& text)
{
    State(id).lines.push_back(text);
}

void CEditDialogModel::SetLine(int id, int index, const std::string& text)
{
    TState& state = State(id);
    if (index >= 0 && index < int(state.lines.size()))
        state.lines[size_t(index)] = text;
}

void CEditDialogModel::DeleteLine(int id, int index)
{
    TState& state = State(id);
    if (index < 0 || index >= int(state.lines.size()))
        return;
    state.lines.erase(state.lines.begin() + index);
    // The selection stays on the line it was on; the deleted line's goes.
    if (state.selection == index)
        state.selection = -1;
    else if (state.selection > index)
        --state.selection;
}

void CEditDialogModel::ClearLines(int id)
{
    TState& state = State(id);
    state.lines.clear();
    state.selection = -1;
}
