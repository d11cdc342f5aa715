#include "app/ModuleLoader.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{

std::string ExecutableDirectory()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string exe(path, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace

int RunModule(const char* module, const char* entry, int argc, char** argv)
{
    const std::string directory = ExecutableDirectory();
    if (directory.empty()) {
        std::fprintf(stderr, "triglance: cannot find the program's own folder\n");
        return 2;
    }
    // The build tree keeps modules beside the program; an installed program keeps them in
    // its library folder, given relative to the program's folder.
    const std::string candidates[] = {directory + module,
                                      directory + TRIGLANCE_MODULE_DIR "/" + module};
    void* handle = nullptr;
    std::string failure;
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            break;
        const char* reason = ::dlerror();
        failure = reason ? reason : path + ": cannot be loaded";
    }
    if (!handle) {
        if (failure.empty())
            failure = std::string(module) + ": not found beside " + directory;
        std::fprintf(stderr, "triglance: cannot load a part of the program: %s\n", failure.c_str());
        return 2;
    }
    using Entry = int (*)(int, char**);
    auto run = reinterpret_cast<Entry>(::dlsym(handle, entry));
    if (!run) {
        std::fprintf(stderr, "triglance: %s has no entry %s\n", module, entry);
        return 2;
    }
    // The module stays loaded until the process ends: its static objects and GL's
    // thread state must not be torn down under a running program.
    return run(argc, argv);
}
