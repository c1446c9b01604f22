// Materials, mesh assets, mesh filters and renderers.
#include <malloc.h>

#include <nlohmann/json.hpp>

#include "content_fixture.h"
#include "platform/render/mesh_generators.h"

namespace sudsy::test {
namespace {

using nlohmann::json;

// Makes a new material on each call, even for the same name. The tests compare the pointers, so
// equality means the same material and not equal values.
std::shared_ptr<Material> Mat(const std::string& name, Color c) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = c;
    return m;
}

// Leaves all box settings except the size at their defaults, so the bounds expected below follow
// from the size alone.
std::shared_ptr<MeshAsset> BoxAsset(const std::string& name, Vec3 size) {
    BoxDef def;
    def.size = size;
    return std::make_shared<MeshAsset>(name, MakeBox(def));
}

using Renderers = ContentTest;

TEST_F(Renderers, MaterialArrayCopiesAreChangedAndGivenBack) {
    Object& handle = engine.CreateObject("BrushHandle");
    auto& r = handle.AddComponent<MeshRenderer>();
    const auto body = Mat("Body", {}), trim = Mat("Trim", {}), red = Mat("Red", {1, 0, 0, 1});
    const auto green = Mat("Green", {0, 1, 0, 1});
    r.SetMaterials({body, trim, red});

    // The array is a copy but its entries are the same material pointers: after it is given back,
    // slot 0 is still `body` itself. This differs from material(), which makes a copy of the
    // material.
    auto copy = r.materials();
    copy[2] = green;
    EXPECT_EQ(r.sharedMaterials()[2], red) << "changing the copy leaves the renderer alone";
    r.SetMaterials(copy);
    EXPECT_EQ(r.sharedMaterials()[2], green);
    EXPECT_EQ(r.sharedMaterials()[0], body);
    EXPECT_EQ(r.materialCount(), 3);

    // The way back to the old look is the same round trip, and it restores the very same material
    // object.
    copy = r.materials();
    copy[2] = red;
    r.SetMaterials(copy);
    EXPECT_EQ(r.sharedMaterials()[2], red);
}

TEST_F(Renderers, MaterialIsThisRenderersOwnCopyAndSharedMaterialIsNot) {
    const auto glass = Mat("Glass", {1, 1, 1, 1});
    Object& a = engine.CreateObject("A");
    Object& b = engine.CreateObject("B");
    auto& ra = a.AddComponent<MeshRenderer>();
    auto& rb = b.AddComponent<MeshRenderer>();
    ra.SetSharedMaterial(glass);
    rb.SetSharedMaterial(glass);

    // The first call copies the shared material and puts the copy in the renderer's slot. Later
    // calls return that copy, and sharedMaterial() then returns it too, no longer `glass`.
    auto mine = ra.material();
    mine->color.a = 0;
    EXPECT_EQ(ra.material(), mine) << "made once";
    EXPECT_EQ(ra.sharedMaterial(), mine);
    EXPECT_FLOAT_EQ(glass->color.a, 1) << "the asset is untouched";
    EXPECT_EQ(rb.sharedMaterial(), glass);

    // SetColor writes to the renderer's own material as well, so the asset that other renderers
    // may share keeps its colour.
    rb.SetColor({0, 0, 1, 1});
    EXPECT_EQ(rb.color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(glass->color, (Color{1, 1, 1, 1}));

    // Giving a renderer a new main material drops its old copy.
    ra.SetMaterial(glass);
    // After SetMaterial the next material() call starts again from `glass` and makes another copy.
    EXPECT_NE(ra.material(), mine);
}

TEST_F(Renderers, CopiesOfATemplateDoNotShareItsMaterialCopy) {
    Object& tmpl = engine.CreateObject("Bubble");
    auto& r = tmpl.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(Mat("Foam", {}));
    // The template has to own a material copy before it is instantiated, because that is the state
    // in which a plain member copy would leave both renderers on one material.
    r.material()->color.r = 0.5f;
    Object& copy = engine.Instantiate(tmpl);
    auto* rc = copy.GetComponent<MeshRenderer>();
    ASSERT_NE(rc, nullptr);
    // If the two shared it, this write would also turn the template's 0.5 into 0.25.
    rc->material()->color.r = 0.25f;
    EXPECT_FLOAT_EQ(r.material()->color.r, 0.5f);
    EXPECT_FLOAT_EQ(rc->material()->color.r, 0.25f);
}

TEST_F(Renderers, SwappingAMeshFilterChangesWhatIsDrawnAndTheBounds) {
    Object& gun = engine.CreateObject("FoamSpray");
    gun.transform().SetPosition({10, 0, 0});
    gun.transform().SetLocalScale({2, 2, 2});
    // The renderer is given no mesh of its own; it finds the one in the filter on the same object.
    auto& filter = gun.AddComponent<MeshFilter>();
    auto& r = gun.AddComponent<MeshRenderer>();
    const auto oldLook = BoxAsset("Old", {1, 1, 1});
    const auto newLook = BoxAsset("New", {1, 3, 1});
    filter.SetMesh(oldLook);
    const auto v1 = r.vertexVersion();
    EXPECT_EQ(r.mesh(), oldLook->mesh().get());
    // The bounds are in world space: height 1 times scale 2 gives 2, and the centre follows the
    // object to x = 10. The new box is 3 high and gives 6.
    EXPECT_NEAR(r.bounds().size().y, 2, 1e-5);
    EXPECT_NEAR(r.bounds().center().x, 10, 1e-5);

    filter.SetMesh(newLook);
    EXPECT_EQ(r.mesh(), newLook->mesh().get());
    // The version has to rise with a new mesh, since it is what tells a user of the vertices that
    // they changed.
    EXPECT_GT(r.vertexVersion(), v1);
    EXPECT_NEAR(r.bounds().size().y, 6, 1e-5);

    // A renderer without a filter draws nothing and has an empty box at its object.
    Object& bare = engine.CreateObject("Bare");
    auto& rb = bare.AddComponent<MeshRenderer>();
    EXPECT_EQ(rb.mesh(), nullptr);
    EXPECT_EQ(rb.bounds().size(), Vec3(0));
}

TEST_F(Renderers, TheWorldListsLiveRenderersInWakeOrder) {
    Object& a = engine.CreateObject("A");
    auto& ra = a.AddComponent<MeshRenderer>();
    Object& b = engine.CreateObject("B");
    // A skinned renderer joins the same list as a plain one.
    auto& rb = b.AddComponent<SkinnedMeshRenderer>();
    auto list = engine.Service<RenderWorld>().renderers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &ra);
    EXPECT_EQ(list[1], &rb);
    engine.Destroy(&a);
    // The list is read again after a frame, because the earlier one was taken while A's renderer
    // was alive.
    Frames(1);
    list = engine.Service<RenderWorld>().renderers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &rb);
}

// Headless play never asks for the renderers; the world must still let go of the dead ones, whose
// weak links would keep each destroyed component's memory allocated (heap grew every level).
TEST_F(Renderers, RenderersComingAndGoingWithNothingDrawnDoNotPileUp) {
    // One round makes and destroys 500 renderers and then runs a frame, which is the world's
    // chance to drop them. renderers() is deliberately not called, as that would hide a cleanup
    // that happens only when the list is read.
    auto churn = [&] {
        for (int i = 0; i < 500; ++i) {
            Object& o = engine.CreateObject("Churn");
            o.AddComponent<MeshRenderer>();
            engine.Destroy(&o);
        }
        Frames(1);
    };
    for (int i = 0; i < 3; ++i) churn();  // containers reach their working size
    // uordblks is the number of bytes malloc currently has handed out, so blocks kept alive by a
    // weak link show up in it.
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 20; ++i) churn();
    // Both values are made signed before subtracting, since the heap may also have shrunk and an
    // unsigned difference would wrap to a huge number.
    const long grown = static_cast<long>(mallinfo2().uordblks) - static_cast<long>(before);
    // 20 rounds of 500 make the 10,000. The limit comes to about 1.6 bytes per renderer, so
    // keeping even one small block for each would exceed it.
    EXPECT_LT(grown, 16 * 1024) << "10,000 destroyed renderers kept " << grown << " bytes";
}

TEST_F(Renderers, TheMeshAnObjectShowsComesFromItsFilterOrItsSkin) {
    const auto box = BoxAsset("Box", {1, 1, 1});
    Object& a = engine.CreateObject("Filtered");
    // A filter alone is enough; the object needs no renderer for its mesh to be found. An object
    // with neither a filter nor a skin gives null.
    a.AddComponent<MeshFilter>().SetMesh(box);
    Object& b = engine.CreateObject("Skinned");
    b.AddComponent<SkinnedMeshRenderer>().SetMesh(box);
    Object& c = engine.CreateObject("Empty");
    EXPECT_EQ(RenderMeshOf(a), box->mesh());
    EXPECT_EQ(RenderMeshOf(b), box->mesh());
    EXPECT_EQ(RenderMeshOf(c), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Assets

TEST(MaterialAssets, ReadEveryValue) {
    const auto m = ParseMaterial(json::parse(R"({"name": "Tyre", "kind": "material",
        "color": "#202020", "texture": "dirt", "textureColor": [0.4, 0.3, 0.2],
        "textureScale": 3, "seed": 9, "smoothness": 0.1, "metallic": 0.8,
        "emission": [0.1, 0.1, 0]})"));
    EXPECT_EQ(m->texture, MaterialKind::Dirt);
    // Each pair of hex digits is divided by 255 with no further colour conversion: 20 in hex is
    // 32, so the channel is about 0.125.
    EXPECT_NEAR(m->color.r, 32 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(m->textureColor.g, 0.3f);
    EXPECT_FLOAT_EQ(m->textureScale, 3);
    EXPECT_EQ(m->seed, 9);
    EXPECT_FLOAT_EQ(m->metallic, 0.8f);
    EXPECT_FALSE(m->transparent());
    // Either the glass texture or an alpha below 1 makes a material transparent. These definitions
    // also show that name and kind may be left out.
    EXPECT_TRUE(ParseMaterial(json::parse(R"({"texture": "glass"})"))->transparent());
    EXPECT_TRUE(ParseMaterial(json::parse(R"({"color": [1, 1, 1, 0.5]})"))->transparent());
}

// Shared by the material and mesh tables. The message is matched as a substring, so a case can pin
// the field name without fixing the whole text.
struct BadAsset {
    const char* definition;
    const char* message;  // a part of the error
};

class BadMaterials : public ::testing::TestWithParam<BadAsset> {};

TEST_P(BadMaterials, AreRefusedNamingTheValue) {
    // Only a FieldError counts as a refusal; an exception of another type leaves the body and
    // fails the test.
    try {
        ParseMaterial(json::parse(GetParam().definition));
        FAIL() << "accepted " << GetParam().definition;
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The cases cover an unknown choice, a misspelt key, a value of the wrong form and numbers out of
// range. Unknown keys are errors, so "colour" is reported instead of being ignored and leaving the
// default colour.
INSTANTIATE_TEST_SUITE_P(Cases, BadMaterials,
                         ::testing::Values(BadAsset{R"({"texture": "velvet"})",
                                                    "\"texture\": expected one of plain"},
                                           BadAsset{R"({"colour": [1, 0, 0]})", "\"colour\""},
                                           BadAsset{R"({"color": "red"})", "\"color\""},
                                           BadAsset{R"({"smoothness": 2})", "\"smoothness\""},
                                           BadAsset{R"({"textureScale": 0})", "\"textureScale\""}));

TEST(MeshAssets, GenerateWithBlendShapesFromGeneratorValues) {
    const auto m = ParseMeshAsset(json::parse(R"({"name": "Sponge", "kind": "mesh",
        "generator": "box", "size": [2, 1, 1], "subdivisions": 2,
        "blend_shapes": [{"name": "squeeze", "scale": [1, 0.5, 1]},
                         {"name": "long", "size": [4, 1, 1]}]})"));
    const Mesh& mesh = *m->mesh();
    EXPECT_EQ(mesh.name, "Sponge");
    ASSERT_EQ(mesh.blendShapes.size(), 2u);
    EXPECT_EQ(mesh.blendShapes[0].name, "squeeze");
    // A shape stores full target positions, not offsets from the base. "scale" multiplies the base
    // vertices, while "size" runs the generator again with the new value: 4 in place of 2 doubles
    // x. Comparing index by index relies on both meshes having their vertices in the same order.
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        EXPECT_NEAR(mesh.blendShapes[0].positions[i].y, mesh.positions[i].y * 0.5f, 1e-6);
        EXPECT_NEAR(mesh.blendShapes[1].positions[i].x, mesh.positions[i].x * 2, 1e-5);
    }
    // The bounds are those of the base mesh; the "long" shape, 4 wide, does not widen them.
    EXPECT_NEAR(m->localBounds().size().x, 2, 1e-6);

    const auto lathe = ParseMeshAsset(json::parse(R"({"generator": "lathe",
        "profile": [[0, 0], [1, 0], [1, 0.2]], "segments": 12})"));
    EXPECT_GT(lathe->mesh()->vertexCount(), 0u);
}

class BadMeshes : public ::testing::TestWithParam<BadAsset> {};

TEST_P(BadMeshes, AreRefusedNamingTheValue) {
    try {
        ParseMeshAsset(json::parse(GetParam().definition));
        FAIL() << "accepted " << GetParam().definition;
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// A generator accepts only its own fields, so "size" on a sphere and "segments" on a box are
// refused. A blend shape must keep the vertices matched to the base, which a different segment
// count would break. It also needs a name and a scale without zeros, and its errors give its index
// in the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMeshes,
    ::testing::Values(
        BadAsset{R"({"radius": 1})", "\"generator\""},
        BadAsset{R"({"generator": "teapot"})", "unknown generator 'teapot'"},
        BadAsset{R"({"generator": "sphere", "size": [1, 1, 1]})", "\"size\": the sphere generator"},
        BadAsset{R"({"generator": "sphere", "radius": -1})", "radius must be a positive number"},
        BadAsset{R"({"generator": "box", "segments": 3})", "\"segments\""},
        BadAsset{R"({"generator": "plane", "size": [1, 1, 1]})",
                 "\"size\": expected an array of 2"},
        BadAsset{R"({"generator": "sphere", "blend_shapes": [{"name": "x", "segments": 8}]})",
                 "\"blend_shapes\"[0]: blend shape 'x'"},
        BadAsset{R"({"generator": "sphere", "blend_shapes": [{"radius": 2}]})",
                 "\"blend_shapes\"[0]: a blend shape is an object with a \"name\""},
        BadAsset{R"({"generator": "sphere", "blend_shapes": [{"name": "f", "scale": [1, 0, 1]}]})",
                 "\"blend_shapes\"[0]: \"scale\""}));

}  // namespace
}  // namespace sudsy::test
