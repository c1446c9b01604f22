// Meshes, layers, particles and the camera, drawn offscreen from hand-built draw lists.
#include "backend_fixtures.h"

namespace sudsy::backend_test {
namespace {

using MeshRender = OffscreenTest;

bool Reddish(Rgb p) {
    return p.r > 150 && p.g < 90 && p.b < 90;
}
bool Bluish(Rgb p) {
    return p.b > 150 && p.r < 90 && p.g < 90;
}

// A layer of one colour over a rectangle of its texels, clear elsewhere.
struct SolidLayer {
    SolidLayer(uint64_t id, int size, uint32_t rgba, int x0, int x1)
        : texels(static_cast<size_t>(size) * size, 0) {
        for (int y = 0; y < size; ++y)
            for (int x = x0; x < x1; ++x) texels[static_cast<size_t>(y) * size + x] = rgba;
        layer.id = id;
        layer.texels = texels.data();
        layer.width = layer.height = size;
    }
    std::vector<uint32_t> texels;
    LayerTexture layer;
};

constexpr uint32_t kRed = 0xFF0000FFu;  // r in the low byte
constexpr uint32_t kBlue = 0xFFFF0000u;

TEST_F(MeshRender, LayersDrawOverTheSurfaceInOrderDirtThenFoam) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    // Dirt over the left two thirds of the texture, foam over the right two thirds. The plane's
    // u runs along +x, which the camera sees to the right.
    SolidLayer dirt(1, 64, kRed, 0, 43), foam(2, 64, kBlue, 21, 64);
    list.meshes[0].layers = {dirt.layer, foam.layer};
    const Image frame = Draw(list);
    KeepPicture(frame, "layers-in-order");
    const PixelBox plane = BoxWhere(frame, [](Rgb p) { return Reddish(p) || Bluish(p); });
    ASSERT_FALSE(plane.empty());
    const int y = static_cast<int>(plane.center().y);
    const auto at = [&](float share) {
        return PixelAt(frame, plane.minX + static_cast<int>(plane.width() * share), y);
    };
    EXPECT_TRUE(Reddish(at(0.15f))) << "dirt alone on the left";
    EXPECT_TRUE(Bluish(at(0.5f))) << "foam over dirt in the middle";
    EXPECT_TRUE(Bluish(at(0.85f))) << "foam alone on the right";
}

TEST_F(MeshRender, OnlyTheDirtyRectangleOfALayerIsSentAgain) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    SolidLayer paint(3, 64, 0, 0, 0);
    list.meshes[0].layers = {paint.layer};
    Draw(list);
    EXPECT_EQ(backend->stats().texelsUploaded, 64 * 64);

    // The whole left half turns red, but only an 8 x 8 corner of it is marked as changed: only
    // that corner may show, which proves nothing else was sent.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) paint.texels[static_cast<size_t>(y) * 64 + x] = kRed;
    list.meshes[0].layers[0].dirty = {0, 0, 8, 8};
    const Image frame = Draw(list);
    EXPECT_EQ(backend->stats().texelsUploaded, 64);
    const PixelBox red = BoxWhere(frame, Reddish);
    ASSERT_FALSE(red.empty());
    const PixelBox plane =
        BoxWhere(frame, [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    // 8 of 64 texels across the plane, in its corner where u and v start.
    EXPECT_NEAR(red.width(), plane.width() / 8.0, 3);
    EXPECT_NEAR(red.height(), plane.height() / 8.0, 3);
    EXPECT_NEAR(red.minX, plane.minX, 2);
    EXPECT_NEAR(red.minY, plane.minY, 2);
}

TEST_F(MeshRender, BlendWeightsDeformTheDrawnShape) {
    BoxDef small;
    small.size = {1, 1, 1};
    BoxDef large = small;
    large.size = {2, 2, 2};
    auto box = std::make_shared<const Mesh>(WithBlendShape(MakeBox(small), "grow", MakeBox(large)));
    DrawList list;
    list.camera.position = {0, 0, -6};
    MeshDraw d;
    d.mesh = box;
    d.material.look = SurfaceLook::Unlit;
    d.material.color = {1, 0, 0, 1};
    d.instanceId = 11;
    list.meshes.push_back(d);
    const auto widthAt = [&](float weight) {
        list.meshes[0].blendWeights = {weight};
        return BoxWhere(Draw(list), Reddish).width();
    };
    const int rest = widthAt(0), half = widthAt(50), full = widthAt(100);
    EXPECT_NEAR(static_cast<double>(full) / rest, 2.0, 0.2);
    EXPECT_NEAR(static_cast<double>(half) / rest, 1.5, 0.15);
    EXPECT_EQ(widthAt(0), rest);
}

TEST_F(MeshRender, ANarrowerFieldOfViewShowsTheSameObjectLarger) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    list.meshes[0].material.color = {1, 0, 0, 1};
    const auto heightAt = [&](float fov) {
        list.camera.fieldOfView = fov;
        return BoxWhere(Draw(list), Reddish).height();
    };
    const int wide = heightAt(60), narrow = heightAt(30);
    // The field of view is vertical: sizes go as 1 / tan(fov / 2).
    EXPECT_NEAR(static_cast<double>(narrow) / wide,
                std::tan(glm::radians(30.0)) / std::tan(glm::radians(15.0)), 0.08);
}

TEST_F(MeshRender, TheCameraFollowsTheLeftHandedConventions) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    list.meshes[0].material.color = {1, 0, 0, 1};
    list.meshes[0].world = glm::translate(Mat4(1), Vec3(0.5f, 0, 0)) *
                           glm::scale(Mat4(1), Vec3(0.4f)) * list.meshes[0].world;
    // +x is to the right of a camera looking along +z.
    const PixelBox ahead = BoxWhere(Draw(list), Reddish);
    ASSERT_FALSE(ahead.empty());
    EXPECT_GT(ahead.center().x, width * 0.6f);
    // Turned 180 degrees about y the camera looks back along -z and sees +x on its left.
    list.camera.position = {0, 0, 3};
    list.camera.rotation = EulerToQuat({0, 180, 0});
    list.meshes[0].material.doubleSided = true;
    const PixelBox behind = BoxWhere(Draw(list), Reddish);
    ASSERT_FALSE(behind.empty());
    EXPECT_LT(behind.center().x, width * 0.4f);
}

TEST_F(MeshRender, BackFacesAreCulledAndAMirroringScaleStillShowsTheFront) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    list.meshes[0].material.color = {1, 0, 0, 1};
    EXPECT_FALSE(BoxWhere(Draw(list), Reddish).empty());
    const Mat4 facing = list.meshes[0].world;
    list.meshes[0].world = glm::mat4_cast(EulerToQuat({90, 0, 0}));  // its back to the camera
    EXPECT_TRUE(BoxWhere(Draw(list), Reddish).empty());
    list.meshes[0].world = facing * glm::scale(Mat4(1), Vec3(-1, 1, 1));
    EXPECT_FALSE(BoxWhere(Draw(list), Reddish).empty());
}

TEST_F(MeshRender, GlassInFrontLetsWhatIsBehindShowThrough) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    list.background = Background{};  // glass reflects the sky
    list.meshes[0].material.color = {1, 0, 0, 1};
    const Rgb bare = PixelAt(Draw(list), width / 2, height / 2);
    MeshDraw glass = list.meshes[0];
    glass.world =
        glm::translate(Mat4(1), Vec3(0, 0, -1)) * glm::scale(Mat4(1), Vec3(0.5f)) * glass.world;
    glass.material.look = SurfaceLook::Glass;
    glass.material.color = {0.8f, 0.9f, 1, 0.2f};
    glass.material.doubleSided = true;
    list.meshes.insert(list.meshes.begin(), glass);  // listed first, drawn after the opaque one
    const Rgb seen = PixelAt(Draw(list), width / 2, height / 2);
    EXPECT_GT(seen.r, 150) << "the red behind shows through";
    EXPECT_GT(seen.r, seen.g + 40);
    EXPECT_GT(Difference(seen, bare), 30) << "the glass tints it";
}

TEST_F(MeshRender, ParticlesDrawAsBillboardsWithTheirColourAndFade) {
    DrawList list;
    list.camera.position = {0, 0, -4};
    BillboardBatch batch;
    batch.shape = BillboardShape::Dot;
    Billboard p;
    p.position = {-1, 0, 0};
    p.size = 0.8f;
    p.color = {1, 0, 0, 1};
    batch.particles.push_back(p);
    p.position = {1, 0, 0};
    p.color = {1, 0, 0, 0};  // faded out
    batch.particles.push_back(p);
    list.particles.push_back(batch);
    const Image frame = Draw(list);
    const PixelBox red = BoxWhere(frame, Reddish);
    ASSERT_FALSE(red.empty());
    EXPECT_LT(red.maxX, width / 2) << "only the visible particle, on the left";
    EXPECT_NEAR(red.width(), red.height(), 3) << "a round billboard";
}

TEST_F(MeshRender, ABrokenMeshDrawsNothingAndTheRestStillDraws) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    list.meshes[0].material.color = {1, 0, 0, 1};
    Mesh broken = *square;
    broken.indices.push_back(999);
    broken.indices.push_back(0);
    broken.indices.push_back(1);
    MeshDraw bad = list.meshes[0];
    bad.mesh = std::make_shared<const Mesh>(broken);
    bad.material.color = {0, 0, 1, 1};
    bad.world = glm::translate(Mat4(1), Vec3(0, 0, -1)) * bad.world;
    list.meshes.push_back(bad);
    list.meshes.push_back(MeshDraw{});  // no mesh at all
    const Image frame = Draw(list);
    EXPECT_TRUE(BoxWhere(frame, Bluish).empty());
    EXPECT_FALSE(BoxWhere(frame, Reddish).empty());
}

// Grime in two coats over a white surface: where the first tool took the heavy (red) coat off,
// a thin film of the same tint is left, lighter than the grime and not another colour.
TEST_F(MeshRender, GrimeWithItsHeavyCoatTakenOffIsALighterFilmOfTheSameTint) {
    std::shared_ptr<const Mesh> square;
    DrawList list = FacingSquare(square);
    constexpr uint32_t kGrime = 0xF28C9ED1u;     // (0.82, 0.62, 0.55) at alpha 0.95
    constexpr uint32_t kScrubbed = 0xF28C9E00u;  // the same with its red taken off
    SolidLayer grime(4, 64, kGrime, 0, 32);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x) grime.texels[static_cast<size_t>(y) * 64 + x] = kScrubbed;
    grime.layer.look = LayerLook::Grime;
    grime.layer.tint = {0.82f, 0.62f, 0.55f, 0.95f};
    list.meshes[0].layers = {grime.layer};
    const Image frame = Draw(list);
    KeepPicture(frame, "grime-two-coats");
    const PixelBox plane = BoxWhere(frame, [](Rgb p) { return p.r > 60; });
    ASSERT_FALSE(plane.empty());
    const int y = static_cast<int>(plane.center().y);
    const Rgb heavy = PixelAt(frame, plane.minX + plane.width() / 4, y);
    const Rgb film = PixelAt(frame, plane.minX + plane.width() * 3 / 4, y);
    const Rgb white{255, 255, 255};
    EXPECT_LT(Difference(film, white), Difference(heavy, white)) << "the film is cleaner";
    EXPECT_GE(film.r, film.g) << "the film keeps the grime's warm tint, no cyan";
    EXPECT_GE(film.g, film.b);
}

}  // namespace
}  // namespace sudsy::backend_test
