/*
 * Finds the directory that holds the material image files and loads the gold and silver images
 * from it. FindMaterialDirectory tries an environment variable, a directory derived from the
 * executable's path through /proc/self/exe, and a build-time path, in that order, and takes the
 * first that holds either file. LoadMaterialImages reads from g_materialDirectory, which this file
 * does not set, and skips images that already have pixels.
 */
#include "render/MaterialImages.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string g_materialDirectory;

namespace
{

const char kGoldFile[] = "Gold.mgi";
const char kSilverFile[] = "Silver.mgi";

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string WithTrailingSlash(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

std::string InstalledDataDirectory()
{
    std::error_code error;
    // With an error_code this does not throw. Where /proc is missing, the result is empty and
    // FindMaterialDirectoryAmong skips it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty())
        return {};
    // The macro is a string literal joined at compile time.
    return exe.parent_path().string() + "/../" TRIGLANCE_DATA_SUBDIR "/materials/";
}

} // namespace

bool LoadMaterialImages(MaterialImageSet& images)
{
    if (g_materialDirectory.empty())
        return false;
    bool result = false;
    // The file names follow the directory directly: it keeps its trailing "/".
    if (!images.gold.HasPixels())
        result = images.gold.LoadMgi((g_materialDirectory + kGoldFile).c_str());
    if (!images.silver.HasPixels())
        result = images.silver.LoadMgi((g_materialDirectory + kSilverFile).c_str());
    return result;
}

bool FindMaterialDirectoryAmong(const char* const* candidates, int count, std::string& directory)
{
    directory.clear();
    for (int i = 0; i < count; ++i) {
        if (!candidates[i] || !*candidates[i])
            continue;
        const std::string candidate = WithTrailingSlash(candidates[i]);
        if (IsRegularFile(candidate + kGoldFile) || IsRegularFile(candidate + kSilverFile)) {
            directory = candidate;
            return true;
        }
    }
    return false;
}

bool FindMaterialDirectory(std::string& directory)
{
    const std::string installed = InstalledDataDirectory();
    const char* candidates[] = {std::getenv("TRIGLANCE_MATERIAL_DIR"), installed.c_str(),
                                TRIGLANCE_BUILD_MATERIAL_DIR};
    return FindMaterialDirectoryAmong(candidates, 3, directory);
}
