// The gold and silver sphere-map images and where their files live. A view loads the images
// once and hands the same set to each renderer it draws with (the window's, the offscreen
// ones): the set goes with the last renderer holding it.
#pragma once

#include <string>

#include "render/COPGLImageData.h"

struct MaterialImageSet {
    COPGLImageData gold;
    COPGLImageData silver;
};

// Directory of Gold.mgi and Silver.mgi with its trailing "/"; empty loads nothing.
extern std::string g_materialDirectory;

// Loads whichever of the set's two images has no pixels yet from g_materialDirectory.
// The result of the last load attempted; false when nothing needed loading.
bool LoadMaterialImages(MaterialImageSet& images);

// The first directory holding Gold.mgi or Silver.mgi among: $TRIGLANCE_MATERIAL_DIR,
// the installed data directory next to the executable, the build tree's copy.
// True with the directory (ending in "/") when one was found; false with it empty.
bool FindMaterialDirectory(std::string& directory);

// The same search over given candidates, in order (empty or null ones are skipped).
bool FindMaterialDirectoryAmong(const char* const* candidates, int count, std::string& directory);
