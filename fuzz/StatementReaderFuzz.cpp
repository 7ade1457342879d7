// The editor's statement reader on an outside text file, read as the
// property templates "editor\prop_tmpl.dat" and with a table of patterns
// of every slot kind; every token of every statement is read back.
#include "fuzz/FuzzSupport.h"

#include "editor/PropertyTemplates.h"
#include "editor/StatementReader.h"

#include <cstdlib>
#include <iterator>

namespace {

constexpr char kStatementFile[] = "editor\\prop_tmpl.dat";

const char* const kFuzzStatementPatterns[] = {
    "size # #", "name $", "set key $ checkbox $ # value $ #", "$ $ $", "#", "flag",
};

class CFuzzTemplateTarget : public IPropertyTemplateTarget {
public:
    bool SetCheckBox(const char*, bool) override { return false; }
    bool SetValueText(const char*, const char*) override { return true; }
    void ClearAllFields() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile(kStatementFile, data, size);
    CStatementReader reader;
    reader.SetKeywords(kFuzzStatementPatterns, int32_t(std::size(kFuzzStatementPatterns)));
    if (!reader.Open(kStatementFile))
        std::abort();
    while (reader.ReadStatement()) {
        if (reader.GetMatch() >= int32_t(std::size(kFuzzStatementPatterns)))
            std::abort();
        for (int32_t i = 0; i <= reader.GetTokenCount(); ++i) {
            reader.GetString(i);
            reader.GetInt(i);
        }
        reader.GetLine();
    }
    // The same bytes as one buffered line.
    reader.ReadStatementFromBuffer(FuzzText(data, size).c_str());

    CPropertyTemplates templates;
    if (!templates.Load(kStatementFile))
        std::abort();
    CFuzzTemplateTarget target;
    for (int32_t key = 0; key < 256; ++key)
        templates.Apply(key, target);
    return 0;
}
