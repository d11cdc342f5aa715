#include "app/ModelPrefetch.h"

#include "stl/LoadModelLikeDocument.h"

#include <filesystem>
#include <future>
#include <system_error>

namespace
{

struct Prefetched {
    std::unique_ptr<zuReadSTL> reader;
    bool opened = false;
};

std::string g_prefetchPath;
std::future<Prefetched> g_prefetch;

// The same file however the path was written (relative, with "." or "..").
std::string Normal(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

namespace ModelPrefetch
{

void Start(const std::string& path)
{
    Discard();
    g_prefetchPath = Normal(path);
    g_prefetch = std::async(std::launch::async, [path] {
        Prefetched result;
        result.reader = std::make_unique<zuReadSTL>();
        result.opened = LoadModelLikeDocument(path.c_str(), *result.reader, nullptr);
        return result;
    });
}

std::unique_ptr<zuReadSTL> Take(const std::string& path, bool* opened)
{
    if (!g_prefetch.valid() || Normal(path) != g_prefetchPath)
        return nullptr;
    Prefetched result = g_prefetch.get();
    g_prefetchPath.clear();
    *opened = result.opened;
    return std::move(result.reader);
}

void Discard()
{
    if (g_prefetch.valid())
        g_prefetch.get();
    g_prefetchPath.clear();
}

} // namespace ModelPrefetch
