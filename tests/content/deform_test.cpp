// The mesh deformation component: a breathing wobble while on, the mesh at rest when off.
#include <nlohmann/json.hpp>

#include "content_fixture.h"
#include "platform/deform/deform.h"

namespace sudsy::test {
namespace {

using Deformation = ContentTest;

TEST_F(Deformation, BreathesWhileOnAndLeavesTheMeshAtRestWhenOff) {
    Object& cat = engine.CreateObject("DirtyCat");
    auto& filter = cat.AddComponent<MeshFilter>();
    filter.SetMesh(ParseMeshAsset(nlohmann::json::parse(R"({"generator": "sphere"})")));
    auto& r = cat.AddComponent<MeshRenderer>();
    auto& d = cat.AddComponent<MeshDeformation>();
    // A reference into the mesh itself, so the address checks below can tell its own array from a
    // deformed copy.
    const auto& rest = filter.meshData()->positions;

    // The greatest movement seen over all frames and vertices, used afterwards to show that the
    // wobble is visible at all.
    float largest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const auto before = r.vertexVersion();
        Frames(1);
        // The version must rise in each frame, as the shape keeps changing while the component is
        // on.
        EXPECT_GT(r.vertexVersion(), before);
        const auto& drawn = r.drawPositions();
        ASSERT_EQ(drawn.size(), rest.size());
        for (size_t i = 0; i < rest.size(); ++i) {
            const float moved = glm::distance(drawn[i], rest[i]);
            largest = std::max(largest, moved);
            // No vertex may move further than the amplitude; the small addition allows for
            // rounding.
            EXPECT_LE(moved, d.amplitude * 1.0f + 1e-6f)
                << "a small wobble: the sphere is 1 across";
        }
    }
    // The upper limit alone would also pass for a mesh that never moved.
    EXPECT_GT(largest, d.amplitude * 0.5f);
    EXPECT_EQ(&r.restPositions(), &rest) << "bounds and painting keep the rest pose";

    d.SetEnabled(false);
    Frames(2);
    // Switched off, the renderer draws the mesh's own array again, not a copy that happens to
    // match.
    EXPECT_EQ(&r.drawPositions(), &rest);
}

// A missing renderer is accepted quietly: nothing may be logged.
TEST_F(Deformation, WithoutARendererItDoesNothing) {
    Object& o = engine.CreateObject("CleanCat");
    o.AddComponent<MeshDeformation>();
    Frames(3);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace sudsy::test
