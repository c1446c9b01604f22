/*
 * Turns the JSON definition of a mesh into a shared MeshAsset. ParseMeshAsset picks a generator
 * from a table by name, refuses keys that generator does not take, and builds the base mesh. Each
 * blend shape then overlays its own values on the base's and runs the same generator again, which
 * is how a target normally ends up with the same vertices and triangles as its base. A
 * std::invalid_argument from the generators or from WithBlendShape leaves here as a FieldError.
 */
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/render/json_read.h"
#include "platform/render/material.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {

namespace {

using nlohmann::json;
using render_internal::ReadOptional;

// One generator: the values it takes and how to make its mesh from a definition.
struct Generator {
    // The keys RejectUnknownKeys is given for this generator. A key that `make` reads but this set
    // lacks is refused before `make` runs, and one listed here but not read there has no effect.
    std::set<std::string> values;
    std::function<Mesh(const json&)> make;
};

// Built on the first call and kept for the life of the program, so ParseMeshAsset may hold a
// reference to an entry. To add a generator, list the same keys in the set and in the lambda.
const std::map<std::string, Generator>& Generators() {
    static const std::map<std::string, Generator> g = {
        {"box",
         {{"size", "subdivisions", "uvGutter"},
          [](const json& d) {
              // The default-constructed definition supplies the values the JSON leaves out. Ranges
              // are checked later, in MakeBox; the other entries work the same way.
              BoxDef def;
              ReadOptional(d, "size", def.size);
              ReadOptional(d, "subdivisions", def.subdivisions);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeBox(def);
          }}},
        {"sphere",
         {{"radius", "segments", "rings", "uvGutter"},
          [](const json& d) {
              SphereDef def;
              ReadOptional(d, "radius", def.radius);
              ReadOptional(d, "segments", def.segments);
              ReadOptional(d, "rings", def.rings);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeSphere(def);
          }}},
        {"cylinder",
         {{"radius", "height", "segments", "heightSegments", "capRings", "caps", "uvGutter"},
          [](const json& d) {
              CylinderDef def;
              ReadOptional(d, "radius", def.radius);
              ReadOptional(d, "height", def.height);
              ReadOptional(d, "segments", def.segments);
              ReadOptional(d, "heightSegments", def.heightSegments);
              ReadOptional(d, "capRings", def.capRings);
              // Caps add two discs of vertices, so a blend shape that sets this differently from
              // its base is refused by WithBlendShape.
              ReadOptional(d, "caps", def.caps);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeCylinder(def);
          }}},
        {"capsule",
         {{"radius", "height", "segments", "rings", "heightSegments", "uvGutter"},
          [](const json& d) {
              CapsuleDef def;
              ReadOptional(d, "radius", def.radius);
              // The height runs from pole to pole, so a blend shape that only widens the radius
              // can fail: with height 1.5, a radius of 0.8 needs at least 1.6. A base whose height
              // is exactly twice its radius has no straight rows, so a taller target gets more
              // vertices and does not match it.
              ReadOptional(d, "height", def.height);
              ReadOptional(d, "segments", def.segments);
              ReadOptional(d, "rings", def.rings);
              ReadOptional(d, "heightSegments", def.heightSegments);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeCapsule(def);
          }}},
        {"plane",
         {{"size", "subdivisionsX", "subdivisionsZ", "uvGutter"},
          [](const json& d) {
              PlaneDef def;
              ReadOptional(d, "size", def.size);
              ReadOptional(d, "subdivisionsX", def.subdivisionsX);
              ReadOptional(d, "subdivisionsZ", def.subdivisionsZ);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakePlane(def);
          }}},
        {"disc",
         {{"radius", "segments", "rings", "uvGutter"},
          [](const json& d) {
              DiscDef def;
              ReadOptional(d, "radius", def.radius);
              ReadOptional(d, "segments", def.segments);
              ReadOptional(d, "rings", def.rings);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeDisc(def);
          }}},
        {"torus",
         {{"majorRadius", "minorRadius", "segments", "sides", "uvGutter"},
          [](const json& d) {
              TorusDef def;
              ReadOptional(d, "majorRadius", def.majorRadius);
              ReadOptional(d, "minorRadius", def.minorRadius);
              ReadOptional(d, "segments", def.segments);
              ReadOptional(d, "sides", def.sides);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeTorus(def);
          }}},
        {"lathe",
         {{"profile", "segments", "creaseAngleDegrees", "capStart", "capEnd", "capRings",
           "uvGutter"},
          [](const json& d) {
              LatheDef def;
              ReadOptional(d, "profile", def.profile);
              ReadOptional(d, "segments", def.segments);
              ReadOptional(d, "creaseAngleDegrees", def.creaseAngleDegrees);
              ReadOptional(d, "capStart", def.capStart);
              ReadOptional(d, "capEnd", def.capEnd);
              ReadOptional(d, "capRings", def.capRings);
              ReadOptional(d, "uvGutter", def.uvGutter);
              return MakeLathe(def);
          }}},
    };
    return g;
}

// The map iterates in key order, so error messages list the names alphabetically: "box, capsule,
// cylinder" and so on.
std::string GeneratorNames() {
    std::string names;
    for (const auto& [n, g] : Generators()) names += (names.empty() ? "" : ", ") + n;
    return names;
}

// The generators throw std::invalid_argument; the scene loader wants FieldError.
Mesh Generate(const Generator& g, const json& def) {
    try {
        return g.make(def);
    } catch (const std::invalid_argument& e) {
        throw FieldError(e.what());
    }
}

// Moves a blend target by its optional "scale" and "offset" (normals follow the scale).
void ShapeTarget(Mesh& target, const json& shape) {
    Vec3 scale{1}, offset{0};
    ReadOptional(shape, "scale", scale);
    ReadOptional(shape, "offset", offset);
    // Checked before any vertex is touched, because the normals below are divided by the scale.
    if (scale.x == 0 || scale.y == 0 || scale.z == 0)
        throw FieldError("\"scale\": a blend shape cannot flatten an axis to 0");
    // Scaling is about the mesh origin and comes before the offset, so the offset is not scaled: 1
    // with scale 2 and offset 3 becomes 5, not 8.
    for (Vec3& p : target.positions) p = p * scale + offset;
    for (Vec3& n : target.normals) {
        // Dividing keeps a normal perpendicular to the stretched surface, where multiplying would
        // tilt it the wrong way. With scale (2, 1, 1), (0.6, 0.8, 0) becomes (0.3, 0.8, 0), then
        // about (0.35, 0.94, 0) at unit length.
        const Vec3 m = n / scale;
        const float len = glm::length(m);
        if (len > 1e-12f) n = m / len;
    }
}

// Shapes are appended in array order, and ApplyBlendShapes matches weights to them by that index.
// Each one starts from baseValues, so nothing carries over from the shape before it.
Mesh AddBlendShapes(Mesh base, const Generator& g, const json& baseValues, const json& shapes) {
    if (!shapes.is_array()) throw FieldError("\"blend_shapes\": expected an array of shapes");
    // "generator" is not among the accepted keys, so a shape cannot switch to another generator.
    std::set<std::string> known = g.values;
    known.insert({"name", "scale", "offset"});
    for (size_t i = 0; i < shapes.size(); ++i) {
        const json& shape = shapes[i];
        const std::string at = "\"blend_shapes\"[" + std::to_string(i) + "]: ";
        try {
            if (!shape.is_object() || !shape.contains("name") || !shape["name"].is_string())
                throw FieldError("a blend shape is an object with a \"name\" string");
            render_internal::RejectUnknownKeys(shape, known, "a blend shape of this generator");
            // A fresh copy with the shape's keys on top: a base of radius 1 and segments 32 with a
            // shape of radius 2 generates radius 2 and segments 32.
            json values = baseValues;
            for (const auto& [key, value] : shape.items())
                if (key != "name" && key != "scale" && key != "offset") values[key] = value;
            // This is a full generation, so the target's vertices are charged to the scene budget
            // as the base's were.
            Mesh target = Generate(g, values);
            ShapeTarget(target, shape);
            base = WithBlendShape(std::move(base), shape["name"].get<std::string>(),
                                  std::move(target));
        } catch (const FieldError& e) {
            throw FieldError(at + e.what());
        } catch (const std::invalid_argument& e) {
            throw FieldError(at + e.what());
        }
    }
    return base;
}

}  // namespace

MeshAsset::MeshAsset(std::string assetName, Mesh mesh) {
    name = std::move(assetName);
    // Measured before the move below empties `mesh`. Only the base positions count; blend targets
    // may reach outside this box.
    bounds_ = mesh.bounds();
    mesh_ = std::make_shared<const Mesh>(std::move(mesh));
}

std::shared_ptr<MeshAsset> ParseMeshAsset(const json& def) {
    if (!def.is_object()) throw FieldError("a mesh is a JSON object");
    // The key is tested first because operator[] on a const json object must not be given a
    // missing key.
    if (!def.contains("generator") || !def["generator"].is_string())
        throw FieldError("\"generator\": a mesh names its generator (" + GeneratorNames() + ")");
    const std::string name = def["generator"];
    const auto it = Generators().find(name);
    if (it == Generators().end())
        throw FieldError("\"generator\": unknown generator '" + name +
                         "' (generators: " + GeneratorNames() + ")");
    const Generator& g = it->second;
    std::set<std::string> known = g.values;
    known.insert({"name", "kind", "generator", "blend_shapes"});
    render_internal::RejectUnknownKeys(def, known, "the " + name + " generator");
    // What is left after erasing the mesh-level keys is the generator's own input, which
    // AddBlendShapes reuses as the starting point for its targets.
    json values = def;
    for (const char* k : {"name", "kind", "generator", "blend_shapes"}) values.erase(k);
    Mesh mesh = Generate(g, values);
    if (def.contains("blend_shapes"))
        mesh = AddBlendShapes(std::move(mesh), g, values, def["blend_shapes"]);
    // A "name" that is not a string is treated as absent rather than refused.
    const std::string assetName =
        def.contains("name") && def["name"].is_string() ? def["name"] : "";
    // Without a name the mesh keeps the one Finish gave it, such as "box", while the asset's own
    // name stays empty. Blend shape errors raised above still use the generator's name.
    mesh.name = assetName.empty() ? mesh.name : assetName;
    return std::make_shared<MeshAsset>(assetName, std::move(mesh));
}

}  // namespace sudsy
