// The steps every headless picture takes: load the model the way the viewer's document does,
// build the scene with the given rendering parameters, render it offscreen, and write the
// picture whole (a reader of the output never sees half a file).
#pragma once

#include <memory>
#include <string>

#include "render/COPGLImageData.h"

struct RenderSettings;

struct HeadlessPicture {
    enum class Status { rendered, unreadable, noFacets, notRendered };
    Status status = Status::notRendered;
    std::unique_ptr<COPGLImageData> image; // set when rendered
    std::string reason;                    // "what: why" when not rendered
};

// Renders the model in path at width x height pixels with settings (presets applied).
HeadlessPicture RenderModelFile(const char* path, const RenderSettings& settings, int width,
                                int height);

// Prints the failure of picture on stderr and returns the commands' exit status for it:
// 1 when the model has no facets, 2 otherwise.
int ReportHeadlessFailure(const HeadlessPicture& picture);

enum class PictureFormat { bmp, png };

// Writes image into path through a new file renamed over it; false with "path: why" in *reason.
bool WritePictureFile(const std::string& path, const COPGLImageData& image, PictureFormat format,
                      std::string* reason);
