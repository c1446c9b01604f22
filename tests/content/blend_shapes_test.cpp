// Skinned-mesh blend-shape weights.
#include <nlohmann/json.hpp>

#include "content_fixture.h"

namespace sudsy::test {
namespace {

// One shape scales and the other moves, on different axes, so the effect of each weight can be
// read separately from y and x.
class BlendShapes : public ContentTest {
protected:
    BlendShapes() {
        // Shape 0 stretches the box to twice its height; shape 1 moves it 1 along x.
        asset = ParseMeshAsset(nlohmann::json::parse(R"({"name": "Blob", "generator": "box",
            "blend_shapes": [{"name": "tall", "scale": [1, 2, 1]},
                             {"name": "slide", "offset": [1, 0, 0]}]})"));
        skin = &engine.CreateObject("Clothh").AddComponent<SkinnedMeshRenderer>();
        skin->SetMesh(asset);
    }
    // The unblended mesh, which tests use as the reference; blending must leave it untouched.
    const Mesh& base() const { return *asset->mesh(); }

    // Kept here as well as given to the renderer, so that base() can reach the mesh.
    std::shared_ptr<MeshAsset> asset;
    SkinnedMeshRenderer* skin = nullptr;
};

struct WeightCase {
    float weight;
    float heightScale;  // expected y of each vertex over its rest y
};

class BlendWeights : public BlendShapes, public ::testing::WithParamInterface<WeightCase> {};

// Weights are percentages of the way from the vertex to its target. For twice the height, 25 gives
// 1 + 0.25 * (2 - 1) = 1.25 times the rest height, while x stays put.
TEST_P(BlendWeights, MoveEachVertexThatShareOfTheWayToItsTarget) {
    skin->SetBlendShapeWeight(0, GetParam().weight);
    Frames(1);
    const auto& p = skin->drawPositions();
    // Fatal, because the loop indexes both arrays by the same number.
    ASSERT_EQ(p.size(), base().vertexCount());
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].y, base().positions[i].y * GetParam().heightScale, 1e-5) << i;
        EXPECT_NEAR(p[i].x, base().positions[i].x, 1e-6);
    }
}

// Weights outside 0 to 100 act like the nearest end, so 150 draws as 100 and -20 as 0.
INSTANTIATE_TEST_SUITE_P(Cases, BlendWeights,
                         ::testing::Values(WeightCase{0, 1}, WeightCase{25, 1.25f},
                                           WeightCase{50, 1.5f}, WeightCase{100, 2},
                                           WeightCase{150, 2},  // held at 100
                                           WeightCase{-20, 1}));

// Contributions are summed: the first shape at 24 gives 1.24 times the height, and the second,
// clamped from 140 to 100, adds its full offset of 1 on x.
TEST_F(BlendShapes, WeightsReadBackClampedAndShapesAddUp) {
    skin->SetBlendShapeWeight(0, 24);
    skin->SetBlendShapeWeight(1, 50);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 24);
    skin->SetBlendShapeWeight(1, 140);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 100);
    EXPECT_EQ(skin->GetBlendShapeIndex("slide"), 1);
    // Read without running a frame, so asking for the positions must already take the new weights
    // into account.
    const auto& p = skin->restPositions();
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x, base().positions[i].x + 1, 1e-5);
        EXPECT_NEAR(p[i].y, base().positions[i].y * 1.24f, 1e-5);
    }
    // The bounds follow the blended vertices: the box moves to x = 1 and its height of 1 grows to
    // 1.24.
    EXPECT_NEAR(skin->localBounds().center().x, 1, 1e-5);
    EXPECT_NEAR(skin->localBounds().size().y, 1.24f, 1e-5);
}

// Writing to a missing index stores nothing, so it reads back 0, and a negative index also reads 0
// instead of reaching outside the list.
TEST_F(BlendShapes, AnIndexTheMeshLacksIsLoggedOnceAndReadsZero) {
    skin->SetBlendShapeWeight(5, 50);
    skin->SetBlendShapeWeight(5, 60);
    EXPECT_EQ(log.Count("no blend shape 5 (the mesh has 2)"), 1);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(5), 0);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(-1), 0);
}

// The version number tells whether the vertices were blended again. It holds still through idle
// frames and repeated equal weights, and rises after a real change.
TEST_F(BlendShapes, VerticesAreBlendedAgainOnlyWhenAWeightChanges) {
    skin->SetBlendShapeWeight(0, 10);
    Frames(1);
    const auto v = skin->vertexVersion();
    Frames(3);
    skin->SetBlendShapeWeight(0, 10);
    EXPECT_EQ(skin->vertexVersion(), v) << "the same weight again changes nothing";
    skin->SetBlendShapeWeight(0, 11);
    Frames(1);
    EXPECT_GT(skin->vertexVersion(), v);
    // All weights back at 0 draws the mesh's own arrays.
    skin->SetBlendShapeWeight(0, 0);
    // Compares addresses, not values: with no weight left, the renderer returns the mesh's array
    // and no blended copy.
    EXPECT_EQ(&skin->restPositions(), &base().positions);
}

// The copy starts with weight 100, then goes to 0 alone. Heights of 1 and 2 show that weights and
// blended vertices are not shared, although both came from one template.
TEST_F(BlendShapes, ACopyOfATemplateKeepsItsWeightsAndBlendsOnItsOwn) {
    skin->SetBlendShapeWeight(0, 100);
    Frames(1);
    Object& copy = engine.Instantiate(skin->object());
    auto* other = copy.GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->GetBlendShapeWeight(0), 100);
    other->SetBlendShapeWeight(0, 0);
    Frames(1);
    EXPECT_NEAR(other->localBounds().size().y, 1, 1e-5);
    EXPECT_NEAR(skin->localBounds().size().y, 2, 1e-5);
}

}  // namespace
}  // namespace sudsy::test
