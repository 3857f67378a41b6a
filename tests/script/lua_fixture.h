// Filter scripts run as a host runs them: the script text written to a file, run with
// CVX_LuaFilterRun on a small canvas, and what the script said to the host captured.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/effect_fixture.h"

namespace calv::test {

struct HostMessage {
    int32_t kind;
    std::string caption, text;
};

// The arguments of a run; unset values are 0.
struct ScriptArgs {
    std::vector<int32_t> sliders = {};  // per mille
    int32_t style1 = 0, style2 = 0;
    std::vector<int32_t> flags = {};
};

class LuaTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        messages().clear();
        CVX_SetMessageCallback(
            [](int32_t kind, const char* caption, const char* text, void*) {
                messages().push_back({kind, caption, text});
            },
            nullptr);
    }
    void TearDown() override {
        CVX_SetMessageCallback(nullptr, nullptr);
        // The test's folder goes with it, so runs leave nothing behind in the temporary folder.
        OwnFolder& own = ownFolderState();
        if (own.madeFor) std::filesystem::remove_all(own.path);
        own = {};
        EffectTest::TearDown();
    }
    static std::vector<HostMessage>& messages() {
        static std::vector<HostMessage> m;
        return m;
    }
    // A folder of this test's own (tests run side by side in separate processes), ending in
    // '/': made empty on the test's first call, the same folder after.
    struct OwnFolder {
        const ::testing::TestInfo* madeFor = nullptr;
        std::string path;
    };
    static OwnFolder& ownFolderState() {
        static OwnFolder own;
        return own;
    }
    static std::string ownFolder() {
        OwnFolder& own = ownFolderState();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (own.madeFor != test) {
            std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(getpid());
            for (char& c : name)
                if (c == '/') c = '_';
            own.path = ::testing::TempDir() + name + "/";
            std::filesystem::remove_all(own.path);
            std::filesystem::create_directories(own.path);
            own.madeFor = test;
        }
        return own.path;
    }
    // The script text written to `name` in this test's own folder; its path.
    static std::string writeScript(const std::string& code, const std::string& name = "filter.lua") {
        const std::string path = ownFolder() + name;
        std::ofstream(path, std::ios::binary) << code;
        return path;
    }
    static void runFile(const std::string& path, ScriptArgs a = {}) {
        a.sliders.resize(6);
        a.flags.resize(6);
        CVX_LuaFilterRun(path.c_str(), a.sliders[0], a.sliders[1], a.sliders[2], a.sliders[3], a.sliders[4],
                         a.sliders[5], a.style1, a.style2, a.flags[0], a.flags[1], a.flags[2], a.flags[3], a.flags[4],
                         a.flags[5]);
    }
    static void runScript(const std::string& code, const ScriptArgs& a = {}) { runFile(writeScript(code), a); }
    // The errors the runs reported ("Lua Script Error" messages), in order.
    static std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const HostMessage& m : messages())
            if (m.kind == 1 && m.caption == "Lua Script Error") out.push_back(m.text);
        return out;
    }
    static std::string lastError() { return CVX_GetLastError(); }
};

}  // namespace calv::test
