#pragma once
// Scene assets (materials, meshes, sounds, sprites) are shared by name within a scene file.
#include <string>

namespace sudsy {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
    // For error messages: "Material", "Mesh", ...
    virtual const char* kind() const = 0;
};

}  // namespace sudsy
