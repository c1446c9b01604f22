#pragma once
// Meshes the painting benchmarks share.
#include "platform/render/mesh_generators.h"

namespace sudsy::bench {

// A square in the xz plane over the whole UV square.
inline Mesh Square() {
    PlaneDef def;
    def.size = {1, 1};
    def.subdivisionsX = def.subdivisionsZ = 16;
    def.uvGutter = 0;
    return MakePlane(def);
}

}  // namespace sudsy::bench
