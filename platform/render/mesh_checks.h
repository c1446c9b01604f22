#pragma once
// Internal to the generators: definition checks that name the generator and the field, and the
// last step every generator shares.
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_generators.h"

namespace sudsy::mesh_internal {

[[noreturn]] inline void Fail(const char* generator, const std::string& text) {
    throw std::invalid_argument(std::string(generator) + ": " + text);
}

inline void RequirePositive(const char* generator, const char* field, float value) {
    if (!std::isfinite(value) || value <= 0) {
        Fail(generator, std::string(field) + " must be a positive number, got " + FloatText(value));
    }
}

inline void RequireCount(const char* generator, const char* field, int value, int minimum) {
    if (value < minimum || value > kMaxMeshSegments) {
        Fail(generator, std::string(field) + " must be from " + std::to_string(minimum) + " to " +
                            std::to_string(kMaxMeshSegments) + ", got " + std::to_string(value));
    }
}

inline void RequireGutter(const char* generator, float gutter) {
    // Wider gutters would crowd out the charts of a six-faced box.
    if (!std::isfinite(gutter) || gutter < 0 || gutter > 0.05f) {
        Fail(generator, "uvGutter must be from 0 to 0.05, got " + FloatText(gutter));
    }
}

inline Mesh Finish(Mesh mesh, const char* name) {
    mesh.name = name;
    ComputeTangents(mesh);
    return mesh;
}

}  // namespace sudsy::mesh_internal
