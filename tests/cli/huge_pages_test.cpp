// The new start with huge pages keeps the choice to itself: what it starts gets the caller's
// environment back.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

std::string RunProbe(const std::string& environment)
{
    const std::string command = "env " + environment + " '" + TRIGLANCE_HUGE_PAGES_PROBE + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr)
        out += chunk.data();
    return out;
}

// The line of out that starts with prefix, "" when none does.
std::string Line(const std::string& out, const std::string& prefix)
{
    const size_t at = out.find(prefix);
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(HugePages, TheNewStartPassesOnTheCallersEnvironment)
{
    struct Case {
        const char* environment;
        const char* passedOn;
    };
    for (const Case& c :
         {Case{"-u GLIBC_TUNABLES", "(none)"},
          Case{"GLIBC_TUNABLES=glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2"},
          Case{"GLIBC_TUNABLES=", ""}}) {
        const std::string out = RunProbe(c.environment);
        // Started anew with the choice made.
        EXPECT_EQ(Line(out, "started with huge pages: "), "started with huge pages: yes") << out;
        EXPECT_NE(out.find("passed on: " + std::string(c.passedOn) + "\n"), std::string::npos)
            << c.environment << "\n"
            << out;
        EXPECT_NE(out.find("other: (none)"), std::string::npos) << out;
    }
}

TEST(HugePages, ACallersOwnChoiceIsLeftAlone)
{
    const std::string out = RunProbe("GLIBC_TUNABLES=glibc.malloc.hugetlb=0");
    EXPECT_EQ(Line(out, "started with huge pages: "), "started with huge pages: no") << out;
    EXPECT_NE(out.find("passed on: glibc.malloc.hugetlb=0\n"), std::string::npos) << out;
}

} // namespace
