// Starts itself again with huge pages as the program does, then prints whether it was started
// with them (its original environment block) and what a program it starts would inherit.
#include "platform/sys/HugePages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int, char** argv)
{
    RestartWithHugePages(argv);
    // glibc parses GLIBC_TUNABLES in place, so its value in the block may be cut at a ':';
    // the choice is looked for in the whole block.
    std::ifstream block("/proc/self/environ", std::ios::binary);
    const std::string environ(std::istreambuf_iterator<char>(block), {});
    const bool started = environ.find("glibc.malloc.hugetlb=1") != std::string::npos;
    const char* passed = std::getenv("GLIBC_TUNABLES");
    std::printf("started with huge pages: %s\n", started ? "yes" : "no");
    std::printf("passed on: %s\n", passed != nullptr ? passed : "(none)");
    std::printf("other: %s\n", std::getenv("TRIGLANCE_CALLER_GLIBC_TUNABLES") ? "set" : "(none)");
    return 0;
}
