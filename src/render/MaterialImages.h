// The process-wide gold and silver sphere-map images and where their files live.
// The images own their pixels; the view fills them once per process through
// LoadMaterialImages and the renderer's destructor empties them again.
#pragma once

#include <string>

#include "render/COPGLImageData.h"

extern COPGLImageData g_goldImage;
extern COPGLImageData g_silverImage;
// Directory of Gold.mgi and Silver.mgi with its trailing "/"; empty loads nothing.
extern std::string g_materialDirectory;

// Loads whichever of the two images has no pixels yet from g_materialDirectory.
// The result of the last load attempted; false when nothing needed loading.
bool LoadMaterialImages();
// Empties both images (the directory stays).
void ReleaseMaterialImages();

// The first directory holding Gold.mgi or Silver.mgi among: $TRIGLANCE_MATERIAL_DIR,
// the installed data directory next to the executable, the build tree's copy.
// True with the directory (ending in "/") when one was found; false with it empty.
bool FindMaterialDirectory(std::string& directory);

// The same search over given candidates, in order (empty or null ones are skipped).
bool FindMaterialDirectoryAmong(const char* const* candidates, int count, std::string& directory);
