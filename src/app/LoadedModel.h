// A model as the viewer holds it once read: the compact mesh and the coarse copies it is drawn
// from while it turns. Made on the loading worker, then never changed: the document holds it
// and its views read it, none of them copies it.
#pragma once

#include "stl/zuMesh.h"

#include <memory>
#include <vector>

struct LoadedModel {
    std::shared_ptr<const zuMesh> mesh;
    // Coarsest first; none for a model small enough to draw whole at the pace of the mouse.
    std::vector<std::shared_ptr<const zuMesh>> coarse;

    int FacetCount() const { return mesh ? mesh->FacetCount() : 0; }
};
