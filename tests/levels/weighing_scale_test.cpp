// The weighing scale level: the shared one-tool cases, its early end (under 0.7 of the dust
// left) and its far end view framing the scale.
#include <gtest/gtest.h>

#include <vector>

#include "levels/appliance/WeightmachineHandler.h"
#include "platform/render/camera.h"
#include "tests/levels/one_tool_level_test.h"

namespace sudsy::test {
namespace {

struct WeighingScale {
    using Controller = WeightmachineHandler;
    static constexpr const char* kScene = "WeightScaeCleaning";
    static std::vector<PaintableLayer*> Dirt(Controller& level) {
        return {level.DirtyTray->GetComponent<PaintableLayer>()};
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(WeighingScale, OneToolLevelTest, WeighingScale);

class WeighingScaleLevel : public LevelTest<WeightmachineHandler> {};

// From the end view, far up, the whole scale is on screen and fills a good part of it.
TEST_F(WeighingScaleLevel, TheEndViewFramesTheScale) {
    Boot("WeightScaeCleaning");
    Frames(1);
    Object& cam = *level->Cam;
    engine().Destroy(cam.GetComponent<PositionConstraint>());
    Frames(1);
    cam.transform().SetLocalPosition(WeightmachineHandler::kRow.endView);
    const Camera& camera = *cam.GetComponent<Camera>();
    const Bounds box = level->DirtyTray->GetComponent<PaintableLayer>()->localBounds();
    const Vec2 screen = input().screenSize();
    float minX = screen.x, maxX = 0;
    for (const float x : {box.min.x, box.max.x})
        for (const float z : {box.min.z, box.max.z}) {
            const Vec3 world = level->DirtyTray->transform().TransformPoint({x, 0, z});
            const Vec3 p = camera.WorldToScreenPoint(world);
            EXPECT_GT(p.x, 0);
            EXPECT_LT(p.x, screen.x);
            EXPECT_GT(p.y, screen.y * 0.18f);
            EXPECT_LT(p.y, screen.y * 0.8f);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    EXPECT_GT(maxX - minX, screen.x * 0.5f);
}

}  // namespace
}  // namespace sudsy::test
