#include "editor/PropertyTemplates.h"

#include "platform/win32/GamePath.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleEditorData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A dialog of a few named controls; every call is logged.
class CTemplateTestDialog : public IPropertyTemplateTarget {
public:
    // The starting states differ, so a clear shows on sb_magic and a set shows on sb_light.
    std::map<std::string, bool> boxes{{"sb_light", false}, {"sb_magic", true}};
    std::map<std::string, std::string> fields{{"Weight", "7"}, {"sb_light_value", "1"}};
    std::vector<std::string> log;

    bool SetCheckBox(const char* name, bool checked) override
    {
        // Logged before the lookup, so a call for a name the dialog lacks still shows in the log
        // although it returns false.
        log.push_back(std::string("box ") + name + (checked ? " on" : " off"));
        auto found = boxes.find(name);
        if (found == boxes.end())
            return false;
        found->second = checked;
        return true;
    }
    bool SetValueText(const char* name, const char* text) override
    {
        log.push_back(std::string("value ") + name + " " + text);
        auto found = fields.find(name);
        if (found == fields.end())
            return false;
        found->second = text;
        return true;
    }
    void ClearAllFields() override
    {
        log.push_back("clear");
        // Clearing keeps the names and resets only their states, so a value set after a clear
        // still finds its field.
        for (auto& box : boxes)
            box.second = false;
        for (auto& field : fields)
            field.second.clear();
    }
};

// Each call writes templates.dat anew and returns a freshly loaded list, so a test can call it
// repeatedly without entries carrying over.
CPropertyTemplates LoadTemplateText(const std::string& text)
{
    WriteTextFile("templates.dat", text);
    CPropertyTemplates templates;
    EXPECT_TRUE(templates.Load("templates.dat"));
    return templates;
}

} // namespace

TEST(PropertyTemplatesTest, EveryLineFormGivesItsEntries)
{
    TempDir dir;
    const CPropertyTemplates templates =
        LoadTemplateText("// presets\n"
                         "set key A checkbox sb_light 1\n"
                         "set key a value Weight -12\n"
                         "  set key Light checkbox \"sb light\" 0 value sb_light_value 300\n"
                         "set key Z clear\n"
                         "set key B checkbox sb_light\n"
                         "set key B value 5 5\n"
                         "set key 7 clear\n"
                         "Set key C clear\n"
                         "set key \"\" clear\n"
                         "set key Q checkbox sb_light 99999999999\n");
    // Members that don't apply to an entry's kind are expected at their defaults: empty name,
    // false or 0.
    struct Expected {
        char key;
        const char* name;
        int32_t kind;
        bool checked;
        int32_t value;
    };
    // Eleven lines give six entries. The Light line gives two, both under its first letter L. The
    // comment, the checkbox without a state, the value with a number for its name, the keys 7 and
    // "", and the capitalised Set give none. The oversized number for Q still counts as checked.
    const Expected expected[] = {
        {'A', "sb_light", kPropertyTemplateCheckBox, true, 0},
        {'a', "Weight", kPropertyTemplateValue, false, -12},
        {'L', "sb light", kPropertyTemplateCheckBox, false, 0},
        {'L', "sb_light_value", kPropertyTemplateValue, false, 300},
        {'Z', "", kPropertyTemplateClear, false, 0},
        {'Q', "sb_light", kPropertyTemplateCheckBox, true, 0},
    };
    // Must stop the test on a mismatch, since the loop indexes expected by the loaded count.
    ASSERT_EQ(templates.GetCount(), int32_t(std::size(expected)));
    for (int32_t i = 0; i < templates.GetCount(); ++i) {
        const PropertyTemplate& entry = *templates.GetTemplate(i);
        EXPECT_EQ(entry.key, expected[i].key) << i;
        EXPECT_EQ(entry.name, expected[i].name) << i;
        EXPECT_EQ(entry.kind, expected[i].kind) << i;
        EXPECT_EQ(entry.checked, expected[i].checked) << i;
        EXPECT_EQ(entry.value, expected[i].value) << i;
    }
    EXPECT_EQ(templates.GetTemplate(-1), nullptr);
    // Six entries have the indices 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(templates.GetTemplate(6), nullptr);
}

TEST(PropertyTemplatesTest, NothingToReadGivesAnEmptyList)
{
    TempDir dir;
    CPropertyTemplates templates = LoadTemplateText("set key A checkbox sb_light 1\n");
    EXPECT_EQ(templates.GetCount(), 1);
    // A missing file empties the list and still succeeds.
    EXPECT_TRUE(templates.Load("missing.dat"));
    EXPECT_EQ(templates.GetCount(), 0);
    // No key, no leading "set", and a state that is not a number: each line is dropped without
    // failing the load.
    templates = LoadTemplateText("set key\nkey A clear\nset key A checkbox sb_light x\n");
    EXPECT_EQ(templates.GetCount(), 0);
    templates = LoadTemplateText("set key A clear\n");
    templates.Clear();
    EXPECT_EQ(templates.GetCount(), 0);
}

TEST(PropertyTemplatesTest, CtrlKeyAppliesItsEntriesInOrder)
{
    TempDir dir;
    const CPropertyTemplates templates = LoadTemplateText("set key A checkbox sb_light 1 value sb_light_value 40\n"
                                                          "set key a value Weight 3\n"
                                                          "set key C clear\n"
                                                          "set key C value Weight 50\n"
                                                          "set key D value Weight 50\n"
                                                          "set key D clear\n"
                                                          "set key N checkbox no_such_box 1\n"
                                                          "set key N value Weight 9\n");
    struct Case {
        int32_t key;
        // Counts the matching entries, including those the dialog refuses: N gives 2 although
        // no_such_box is missing.
        int32_t found;
        std::vector<std::string> log;
        std::string weight;
        bool light;
    };
    // C and D hold the same two entries in opposite order: clear then 50 leaves Weight at "50",
    // while 50 then clear leaves it empty.
    const Case cases[] = {
        // Ctrl+A: the virtual-key code of A is 'A'; "a" answers only 0x61.
        {'A', 2, {"box sb_light on", "value sb_light_value 40"}, "7", true},
        {0x61, 1, {"value Weight 3"}, "3", false},
        {'C', 2, {"clear", "value Weight 50"}, "50", false},
        {'D', 2, {"value Weight 50", "clear"}, "", false},
        // A name the dialog lacks is passed over.
        {'N', 2, {"box no_such_box on", "value Weight 9"}, "9", false},
        {'X', 0, {}, "7", false},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, because Apply changes it and the expected values assume
        // Weight starts at "7".
        CTemplateTestDialog dialog;
        EXPECT_EQ(templates.Apply(c.key, dialog), c.found) << c.key;
        EXPECT_EQ(dialog.log, c.log) << c.key;
        EXPECT_EQ(dialog.fields["Weight"], c.weight) << c.key;
        EXPECT_EQ(dialog.boxes["sb_light"], c.light) << c.key;
    }
}

TEST(PropertyTemplatesTest, TheSampleTemplatesLoad)
{
    TempDir dir;
    ASSERT_TRUE(PlaceSampleTree(dir.Path().c_str()));
    EXPECT_EQ(ReadWholeFile("editor/prop_tmpl.dat"), SamplePropertyTemplatesText());
    CPropertyTemplates templates;
    ASSERT_TRUE(templates.Load("editor\\prop_tmpl.dat"));
    // Load succeeds even for a missing file, so the count is what shows that the sample was read.
    EXPECT_EQ(templates.GetCount(), 7);
    CTemplateTestDialog dialog;
    // H clears first and then sets Weight, so the field goes from "7" through empty to "5".
    EXPECT_EQ(templates.Apply('H', dialog), 2);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"clear", "value Weight 5"}));
    EXPECT_EQ(dialog.fields["Weight"], "5");
}
