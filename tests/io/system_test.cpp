// System queries: memory figures against the kernel's own, read here independently; the
// system folder; renaming that never replaces a file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "api/calvcore.h"
#include "io/system_queries.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// The kilobyte fields of a /proc file, by name.
std::map<std::string, long long> ProcKb(const char* path) {
    // The file is read line by line and each line is split at its first colon. The text after the
    // colon is parsed as a leading integer, so "MemTotal:   16318000 kB" gives 16318000 and the
    // unit is left unread. If the file cannot be opened, the first getline fails and the map comes
    // back empty.
    std::map<std::string, long long> fields;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream value(line.substr(colon + 1));
        long long kb = 0;
        // Lines whose value does not start with a number are skipped, such as "Name:" in
        // /proc/self/status. A repeated name keeps its last value.
        if (value >> kb) fields[line.substr(0, colon)] = kb;
    }
    return fields;
}

TEST(SystemQueries, MemoryFiguresAreTheKernelsInWholeMebibytes) {
    struct Case {
        const char* field;
        int32_t (*query)();
        long long toleranceMiB;  // the available figures move while the test runs
    };
    const Case cases[] = {
        {"MemTotal", CVX_GetTotalPhyMemory, 0},
        {"MemAvailable", CVX_GetAvailPhyMemory, 256},
        {"SwapTotal", CVX_GetTotalPgMemory, 0},
        {"SwapFree", CVX_GetAvailPgMemory, 64},
    };
    // /proc/meminfo is read again for every case, so each query is compared with a fresh reading.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const auto kb = ProcKb("/proc/meminfo");
        ASSERT_TRUE(kb.count(c.field));
        // Shifting right by 10 turns kibibytes into whole mebibytes, rounding down: 16318000 kB >>
        // 10 = 15935 MiB, with 560 kB dropped.
        EXPECT_LE(std::llabs(c.query() - (kb.at(c.field) >> 10)), c.toleranceMiB);
    }
}

TEST(SystemQueries, ByteCountsBecomeWholeMebibytesInTheirLow32Bits) {
    struct Case {
        uint64_t bytes;
        int32_t mebibytes;
    };
    // Each byte count is shifted right by 20 and keeps its low 32 bits as an int32. For example,
    // 2^52 + 5·2^20 becomes 2^32 + 5 MiB, which keeps 5, and 3·2^50 becomes 3·2^30, which is
    // 0xC0000000 and negative.
    const Case cases[] = {
        {0, 0},
        {(uint64_t(1) << 20) - 1, 0},
        {uint64_t(8) << 30, 8192},
        {(uint64_t(3) << 20) + 12345, 3},
        {uint64_t(1) << 47, 134217728},
        {(uint64_t(1) << 52) + (uint64_t(5) << 20), 5},         // 2^32 MiB and 5: 2^32 is cut
        {(uint64_t(1) << 51) - (uint64_t(1) << 20), 2147483647},                // 2^31 - 1 MiB
        {uint64_t(3) << 50, int32_t(uint32_t(3) << 30)},       // bit 31 set: negative as int32
    };
    for (const Case& c : cases) EXPECT_EQ(WholeMebibytes(c.bytes), c.mebibytes) << c.bytes;
}

// Virtual memory is the process's address space: its limit, or the whole user address space
// without one, and what of it is not mapped yet.
TEST(SystemQueries, VirtualMemoryIsTheAddressSpaceLimit) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    if (limit.rlim_cur == RLIM_INFINITY) {
        // 134217728 MiB is 2^47 bytes, the same figure the byte-count cases map 1 << 47 to.
        EXPECT_EQ(CVX_GetTotalVirMemory(), 134217728);
        // VmSize is the mapped size in kB. The 64 MiB tolerance allows the mappings to change
        // between this reading and the query.
        const long long mappedMiB = ProcKb("/proc/self/status").at("VmSize") >> 10;
        EXPECT_LE(std::llabs(CVX_GetAvailVirMemory() - (134217728 - mappedMiB)), 64);
    }
    // A limit set in a child process, so that this one keeps its address space.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, results are reported as _exit codes rather than gtest assertions, because a
    // failure recorded in the forked copy would not reach the parent's report.
    if (child == 0) {
        const long long mappedMiB = ProcKb("/proc/self/status").at("VmSize") >> 10;
        // The limit is set 3000 MiB above what is already mapped, so the child still has room to
        // make the queries.
        const long long limitMiB = mappedMiB + 3000;
        rlimit lower{rlim_t(limitMiB) << 20, limit.rlim_max};
        // A soft limit may not exceed the hard one, so the soft limit is clamped to it when the
        // hard limit is finite.
        if (limit.rlim_max != RLIM_INFINITY && lower.rlim_cur > limit.rlim_max) lower.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_AS, &lower) != 0) _exit(2);
        const long long expected = std::min<long long>(static_cast<long long>(lower.rlim_cur >> 20), 134217728);
        if (CVX_GetTotalVirMemory() != expected) _exit(3);
        if (std::llabs(CVX_GetAvailVirMemory() - (expected - mappedMiB)) > 64) _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashed has no exit status, so it fails here instead of having a meaningless
    // code read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit set, 3: total, 4: available";
}

TEST(SystemQueries, DirInfoIsAnExistingFolderKeptByTheEngine) {
    const char* first = CVX_GetDirInfo();
    ASSERT_NE(first, nullptr);
    const std::string text = first;
    EXPECT_TRUE(fs::is_directory(text)) << text;
    // The same pointer and the same text on a second call mean a caller may keep the pointer
    // between calls.
    EXPECT_EQ(CVX_GetDirInfo(), first);
    EXPECT_EQ(std::string(CVX_GetDirInfo()), text);
}

class RenameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named for both the test and the process, so tests and parallel processes
        // do not share it. It is removed first in case a folder with the same name is left over.
        dir = fs::path(::testing::TempDir()) /
              ("rename." + std::string(test->name()) + "." + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // A missing file reads as an empty string, since the stream fails at once.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(RenameTest, MovesOnlyOntoFreeNames) {
    struct Case {
        const char* what;
        const char* from;  // under the test's folder; "a" holds "old", "b" holds "other"
        const char* to;
        int32_t result;
    };
    const Case cases[] = {
        {"to a free name", "a", "c", 1},
        {"onto an existing file", "a", "b", 0},
        {"onto itself", "a", "a", 0},
        {"a missing file", "missing", "c", 0},
        {"into a missing folder", "a", "nowhere/c", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files are reset before every case: the first case moves "a" to "c", so "a" is
        // rewritten and "c" removed. fs::remove returns false without throwing when "c" is absent.
        std::ofstream(path("a")) << "old";
        std::ofstream(path("b")) << "other";
        fs::remove(path("c"));
        EXPECT_EQ(CVX_RenameFile(path(c.from).c_str(), path(c.to).c_str()), c.result);
        if (c.result == 1) {
            EXPECT_FALSE(fs::exists(path(c.from)));
            EXPECT_EQ(contents(path(c.to)), "old");
        } else {
            EXPECT_EQ(contents(path("a")), "old");
            EXPECT_EQ(contents(path("b")), "other");
        }
    }
}

TEST_F(RenameTest, NamesMissingOrEmptyMoveNothing) {
    std::ofstream(path("a")) << "old";
    const std::string a = path("a");
    // A null or empty name on either side returns 0 before anything moves.
    EXPECT_EQ(CVX_RenameFile(nullptr, a.c_str()), 0);
    EXPECT_EQ(CVX_RenameFile(a.c_str(), nullptr), 0);
    EXPECT_EQ(CVX_RenameFile(a.c_str(), ""), 0);
    EXPECT_EQ(CVX_RenameFile("", a.c_str()), 0);
    EXPECT_EQ(contents(a), "old");
}

}  // namespace
}  // namespace calv::test
