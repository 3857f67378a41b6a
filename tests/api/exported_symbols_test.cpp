// The shared library exports exactly the functions the public header declares.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Collects the name just before the first '(' on each line of the public header that begins with
// CALV_API.
std::set<std::string> HeaderDeclarations() {
    std::ifstream in(std::string(CALV_SOURCE_DIR) + "/api/calvcore.h");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::set<std::string> names;
    // The lazy prefix cannot cross ';', '(' or a line end, and \b keeps the name whole: "CALV_API
    // int32_t CVX_SetSize(" yields CVX_SetSize, not SetSize.
    const std::regex decl(R"(^CALV_API [^;(\n]*?\b([A-Za-z_][A-Za-z0-9_]*)\()", std::regex::multiline);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), decl); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// Lists the library's defined dynamic symbols through nm, keeping kinds T and W (text and weak). A
// failed popen gives an empty set, which the test reports.
std::set<std::string> LibraryExports() {
    const std::string cmd = std::string("nm -D --defined-only ") + CALV_SHARED_LIBRARY;
    std::set<std::string> names;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name && (kind == "T" || kind == "W")) names.insert(name);
    }
    pclose(pipe);
    return names;
}

// Checked both ways, so a name found only in the header and one found only in the library each
// fail with their own message.
TEST(ExportedSymbols, LibraryExportsExactlyTheHeader) {
    const auto declared = HeaderDeclarations();
    const auto exported = LibraryExports();
    ASSERT_FALSE(declared.empty());
    ASSERT_FALSE(exported.empty()) << "could not read the symbols of " << CALV_SHARED_LIBRARY;
    for (const auto& name : declared) EXPECT_TRUE(exported.count(name)) << "declared, not exported: " << name;
    for (const auto& name : exported) EXPECT_TRUE(declared.count(name)) << "exported, not declared: " << name;
}

}  // namespace
