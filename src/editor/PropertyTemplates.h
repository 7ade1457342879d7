// Keyboard presets of the property dialog: "editor\prop_tmpl.dat" binds a
// key to settings (tick or clear a named check box, put a number into a
// named value field, clear every field) that Ctrl together with the key
// applies in file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum EPropertyTemplateKind : int32_t {
    kPropertyTemplateCheckBox = 1,
    kPropertyTemplateValue = 2,
    kPropertyTemplateClear = 3,
};

struct PropertyTemplate {
    // The first character of the key word as written: "A" answers the
    // virtual-key code of A, "a" only the code 0x61.
    char key = 0;
    // The dialog control's name; empty for a clear.
    std::string name;
    int32_t kind = kPropertyTemplateClear;
    bool checked = false;
    int32_t value = 0;
};

// The controls a template set reaches; the property dialog is one. Each
// returns false when the dialog has no control of that name.
class IPropertyTemplateTarget {
public:
    virtual ~IPropertyTemplateTarget() = default;
    virtual bool SetCheckBox(const char* name, bool checked) = 0;
    virtual bool SetValueText(const char* name, const char* text) = 0;
    // Clears every field of the dialog.
    virtual void ClearAllFields() = 0;
};

class CPropertyTemplates {
public:
    // Empties the list, then reads the file; lines of no known form are
    // skipped. True also when the file cannot be opened (the list stays
    // empty).
    bool Load(const char* path);
    int32_t GetCount() const { return int32_t(m_templates.size()); }
    // Null for an index out of range.
    const PropertyTemplate* GetTemplate(int32_t n) const;
    void Clear() { m_templates.clear(); }

    // Applies in list order every entry whose key is the virtual-key code;
    // names the target lacks are passed over. The number of entries found.
    int32_t Apply(int32_t virtualKey, IPropertyTemplateTarget& target) const;

private:
    std::vector<PropertyTemplate> m_templates;
};
