#pragma once
// Helpers for the back-end tests: an offscreen back end, a running engine with the render test
// scene, and reading pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/demo/render_test_scene.h"
#include "platform/backend/backend.h"
#include "platform/render/mesh_generators.h"

namespace sudsy::backend_test {

using namespace sudsy::gfx;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A pixel with y counted from the bottom, as on screen.
inline Rgb PixelAt(const Image& image, int x, int y) {
    const uint8_t* p = image.Pixel(x, image.height - 1 - y);
    return {p[0], p[1], p[2]};
}

inline int Difference(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels whose colours differ by more than `threshold` (summed over r, g, b).
inline int CountDiffering(const Image& a, const Image& b, int threshold = 24) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (Difference(PixelAt(a, x, y), PixelAt(b, x, y)) > threshold) ++n;
    return n;
}

struct PixelBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
    Vec2 center() const { return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f}; }
};

inline PixelBox BoxWhere(const Image& image, const std::function<bool(Rgb)>& keep) {
    PixelBox box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (keep(PixelAt(image, x, y))) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

// Keeps a picture for looking at by eye: <build>/test-pictures/<name>.png.
inline void KeepPicture(const Image& image, const std::string& name) {
    const auto dir = std::filesystem::path(SUDSY_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_TRUE(WritePng((dir / (name + ".png")).string(), image, error)) << error;
}

// One offscreen back end per test; no display is needed.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        BackendConfig config;
        config.kind = BackendKind::Offscreen;
        config.width = width;
        config.height = height;
        std::string error;
        backend = OpenBackend(config, error);
        ASSERT_NE(backend, nullptr) << "offscreen drawing is not available: " << error;
    }

    Image Draw(const DrawList& list) {
        backend->Draw(list);
        backend->Present();
        Image image;
        EXPECT_TRUE(backend->Capture(image));
        return image;
    }

    int width = 270;
    int height = 480;
    std::unique_ptr<Backend> backend;
};

// A flat white unit square facing the camera, 3 units ahead: about a third of the frame's
// height in the default 60-degree view.
inline DrawList FacingSquare(std::shared_ptr<const Mesh>& keep) {
    PlaneDef def;
    def.size = {1, 1};
    def.subdivisionsX = def.subdivisionsZ = 1;
    keep = std::make_shared<const Mesh>(MakePlane(def));
    DrawList list;
    list.background = {{0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}};
    list.camera.position = {0, 0, -3};
    MeshDraw d;
    d.mesh = keep;
    // The plane faces +y; turned -90 degrees about x it faces the camera at -z.
    d.world = glm::mat4_cast(EulerToQuat({-90, 0, 0}));
    d.material.look = SurfaceLook::Unlit;
    list.meshes.push_back(d);
    return list;
}

}  // namespace sudsy::backend_test
