/*
 * Turns the lines of a preset file into a list of key-bound settings and plays them back onto a
 * dialog. Load matches each statement against a table of patterns and stores one or two entries
 * for it; Apply later walks that list, compares each stored key with the pressed one and calls the
 * target's setters. The list is the only state between the two, and its order is the order of the
 * calls.
 */
#include "editor/PropertyTemplates.h"

#include "editor/StatementReader.h"

#include <iterator>
#include <string>

namespace {

// The values are indices into kPropertyTemplatePatterns, because Load compares GetMatch's result
// with them: reorder both together.
enum : int32_t {
    kTemplateCheckBoxLine,
    kTemplateValueLine,
    kTemplateBothLine,
    kTemplateClearLine,
};

// Load addresses words by position, counted from 0: in the combined form the box name is word 4,
// its number 5, the value name 7 and its number 8.
const char* const kPropertyTemplatePatterns[] = {
    "set key $ checkbox $ #",
    "set key $ value $ #",
    "set key $ checkbox $ # value $ #",
    "set key $ clear",
};

} // namespace

bool CPropertyTemplates::Load(const char* path)
{
    Clear();
    CStatementReader reader;
    reader.SetKeywords(kPropertyTemplatePatterns, int32_t(std::size(kPropertyTemplatePatterns)));
    if (!reader.Open(path))
        return true;
    while (reader.ReadStatement()) {
        const int32_t match = reader.GetMatch();
        // A key word of no character (an empty quoted text) binds no key.
        const char key = reader.GetString(2)[0];
        if (match < 0 || key == 0)
            continue;
        PropertyTemplate entry;
        entry.key = key;
        switch (match) {
        case kTemplateCheckBoxLine:
        case kTemplateBothLine:
            entry.kind = kPropertyTemplateCheckBox;
            entry.name = reader.GetString(4);
            entry.checked = reader.GetInt(5) != 0;
            m_templates.push_back(entry);
            // One statement gives two entries here. The same local is reused, so the tick is reset
            // before the second push.
            if (match == kTemplateBothLine) {
                entry.kind = kPropertyTemplateValue;
                entry.name = reader.GetString(7);
                entry.checked = false;
                entry.value = reader.GetInt(8);
                m_templates.push_back(entry);
            }
            break;
        case kTemplateValueLine:
            entry.kind = kPropertyTemplateValue;
            entry.name = reader.GetString(4);
            entry.value = reader.GetInt(5);
            m_templates.push_back(entry);
            break;
        default:
            entry.kind = kPropertyTemplateClear;
            m_templates.push_back(entry);
            break;
        }
    }
    return true;
}

const PropertyTemplate* CPropertyTemplates::GetTemplate(int32_t n) const
{
    return n >= 0 && n < GetCount() ? &m_templates[size_t(n)] : nullptr;
}

int32_t CPropertyTemplates::Apply(int32_t virtualKey, IPropertyTemplateTarget& target) const
{
    int32_t found = 0;
    for (const PropertyTemplate& entry : m_templates) {
        // The cast keeps a character above 127 from turning negative where char is signed.
        if (int32_t(static_cast<unsigned char>(entry.key)) != virtualKey)
            continue;
        ++found;
        switch (entry.kind) {
        case kPropertyTemplateCheckBox:
            target.SetCheckBox(entry.name.c_str(), entry.checked);
            break;
        case kPropertyTemplateValue:
            target.SetValueText(entry.name.c_str(), std::to_string(entry.value).c_str());
            break;
        default:
            target.ClearAllFields();
            break;
        }
    }
    return found;
}
