// Checks the floors of the libraries: their dependencies form no cycle, and
// every file of a library includes only headers of its own library or of one
// it depends on, directly or through others.
//
//   layer_check <source folder> <layers file>
//
// The layers file, written by CMake, holds one line per library:
// "name folder dependency...". Prints every fault with its file and line and
// ends with 1 when there is one.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Library {
    std::string folder; // relative to the source folder
    std::vector<std::string> deps;
};

using Libraries = std::map<std::string, Library>;

Libraries ReadLayers(const std::string& path)
{
    Libraries libraries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        Library library;
        if (!(words >> name >> library.folder))
            continue;
        for (std::string dep; words >> dep;)
            library.deps.push_back(dep);
        libraries[name] = library;
    }
    return libraries;
}

// The library whose folder holds the path (the longest folder wins), or "".
std::string OwnerOf(const Libraries& libraries, const std::string& path)
{
    std::string best;
    size_t bestLength = 0;
    for (const auto& [name, library] : libraries) {
        const std::string prefix = library.folder + "/";
        if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() > bestLength) {
            best = name;
            bestLength = prefix.size();
        }
    }
    return best;
}

// Reports every cycle once, by the library where the walk found it.
int CheckCycles(const Libraries& libraries)
{
    int faults = 0;
    std::map<std::string, int> state; // 1 on the walk, 2 done
    std::vector<std::string> walk;
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        state[name] = 1;
        walk.push_back(name);
        for (const std::string& dep : libraries.at(name).deps) {
            if (!libraries.count(dep))
                continue;
            if (state[dep] == 1) {
                std::cout << "library cycle:";
                auto from = std::find(walk.begin(), walk.end(), dep);
                for (auto it = from; it != walk.end(); ++it)
                    std::cout << " " << *it << " ->";
                std::cout << " " << dep << "\n";
                ++faults;
            } else if (state[dep] == 0) {
                visit(dep);
            }
        }
        walk.pop_back();
        state[name] = 2;
    };
    for (const auto& [name, library] : libraries)
        if (state[name] == 0)
            visit(name);
    return faults;
}

std::set<std::string> Reachable(const Libraries& libraries, const std::string& from)
{
    std::set<std::string> seen{from};
    std::vector<std::string> open{from};
    while (!open.empty()) {
        const std::string name = open.back();
        open.pop_back();
        for (const std::string& dep : libraries.at(name).deps)
            if (libraries.count(dep) && seen.insert(dep).second)
                open.push_back(dep);
    }
    return seen;
}

// Where an include names a file of the tree: "src/x/y.h" or "x/y.h" from
// the source folder, else "".
std::string Resolve(const fs::path& root, const std::string& include)
{
    for (const std::string& base : {std::string("src/"), std::string()})
        if (fs::exists(root / (base + include)))
            return base + include;
    return "";
}

// The name of a `#include "name"` line, else "". Read by hand: <regex>
// costs more to compile than the whole check.
std::string QuotedInclude(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return "";
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return "";
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos || end == at + 1)
        return "";
    return line.substr(at + 1, end - at - 1);
}

int CheckIncludes(const fs::path& root, const Libraries& libraries)
{
    int faults = 0;
    for (const auto& [name, library] : libraries) {
        const std::set<std::string> allowed = Reachable(libraries, name);
        const fs::path folder = root / library.folder;
        if (!fs::is_directory(folder))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string relative = fs::relative(file, root).string();
            // A file of a deeper library's folder belongs to that library.
            if (OwnerOf(libraries, relative) != name)
                continue;
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string include = QuotedInclude(line);
                if (include.empty())
                    continue;
                if (include.find('/') == std::string::npos)
                    continue; // beside the file
                const std::string path = Resolve(root, include);
                if (path.empty())
                    continue; // generated or outside the tree
                const std::string owner = OwnerOf(libraries, path);
                if (owner.empty() && (path.rfind("tests/", 0) == 0 || path.rfind("tools/", 0) == 0)) {
                    std::cout << relative << ":" << number << ": includes " << include
                              << ", which is test or tool code\n";
                    ++faults;
                    continue;
                }
                if (owner.empty() || allowed.count(owner))
                    continue; // an interface header of no library, or allowed
                std::cout << relative << ":" << number << ": includes " << include << " of " << owner << ", which "
                          << name << " does not depend on\n";
                ++faults;
            }
        }
    }
    return faults;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: layer_check <source folder> <layers file>\n";
        return 2;
    }
    const Libraries libraries = ReadLayers(argv[2]);
    if (libraries.empty()) {
        std::cerr << "no libraries in " << argv[2] << "\n";
        return 2;
    }
    const int faults = CheckCycles(libraries) + CheckIncludes(argv[1], libraries);
    if (faults)
        std::cout << faults << " layer fault(s)\n";
    return faults ? 1 : 0;
}
