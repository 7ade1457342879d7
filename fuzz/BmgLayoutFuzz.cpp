// The layout files of the panels and menus ("bmg\*.bmg"): the first object
// built, then every object the text names (up to a few), each on its own.
#include "fuzz/FuzzSupport.h"

#include "gui/BMControl.h"
#include "gui/BmgLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBmgFuzzNames = 12;

// The texts after `name "`, as a layout names its objects.
std::vector<std::string> NamedObjects(const std::string& text)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (names.size() < kBmgFuzzNames && (at = text.find("name \"", at)) != std::string::npos) {
        at += 6;
        const size_t end = text.find('"', at);
        if (end == std::string::npos)
            break;
        names.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile("bmg\\fuzz.bmg", data, size);
    FuzzGuarded([] { std::unique_ptr<CBMControl>(LoadBmgObject("fuzz.bmg", nullptr, 0)); });
    for (const std::string& name : NamedObjects(FuzzText(data, size)))
        FuzzGuarded([&] { std::unique_ptr<CBMControl>(LoadBmgObject("fuzz.bmg", name.c_str(), 0)); });
    return 0;
}
