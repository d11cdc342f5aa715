// The steps every headless picture takes: load the model the way the viewer's document does,
// build the scene with the given rendering parameters, render it offscreen at the asked size,
// and write the picture whole (a reader of the output never sees half a file).
#pragma once

#include <string>

struct RenderSettings;

enum class PictureFormat { bmp, png };

// The lines the viewer's View menu can draw over the model (--open-edges, --edges).
struct PictureOverlays {
    bool openEdges = false;
    bool edges = false;
};

// Renders the model in input at width x height pixels with settings (presets applied) and the
// lines of overlays into output. Failures are printed with their reasons; returns the
// commands' exit status: 0 written, 1 the model has no facets, 2 unreadable input, no picture
// or unwritable output.
int RenderModelToFile(const std::string& input, const RenderSettings& settings, int width,
                      int height, const std::string& output, PictureFormat format,
                      const PictureOverlays& overlays = {});

// Takes arg into overlays when it is --open-edges or --edges; false for any other argument.
bool TakeOverlayOption(const char* arg, PictureOverlays& overlays);

// The stored rendering parameters; a store that cannot be read is reported as a warning and the
// defaults apply.
RenderSettings ReadStoredSettingsOrDefaults();
