// Paths laid in a scene: points at distances in world space under each end instruction.
#include <nlohmann/json.hpp>

#include "content_fixture.h"
#include "platform/path/path_track.h"

namespace sudsy::test {
namespace {

// One row of the table: a distance along the path, what happens beyond its ends, and the expected
// point before the object's position is added.
struct DistanceCase {
    float distance;
    EndInstruction end;
    Vec3 local;  // where the point lies in the path's own space
};

class PathPoints : public ContentTest, public ::testing::WithParamInterface<DistanceCase> {
protected:
    PathPoints() {
        Object& o = engine.CreateObject("pathTrackLinear");
        // An offset object shows whether points come back in world space; at the origin, local and
        // world results would be the same.
        o.transform().SetPosition({10, 1, 0});
        track = &o.AddComponent<PathTrack>();
        // 4 along x, then 3 along z: 7 long.
        track->SetPoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}});
    }
    PathTrack* track = nullptr;
};

TEST_P(PathPoints, LieWhereTheEndInstructionPutsTheDistance) {
    const DistanceCase& c = GetParam();
    const Vec3 p = track->GetPointAtDistance(c.distance, c.end);
    // Adding the position is enough because the object is neither turned nor scaled here.
    const Vec3 want = c.local + Vec3(10, 1, 0);
    EXPECT_NEAR(p.x, want.x, 1e-5);
    EXPECT_NEAR(p.y, want.y, 1e-5);
    EXPECT_NEAR(p.z, want.z, 1e-5);
}

constexpr auto L = EndInstruction::Loop;
constexpr auto R = EndInstruction::Reverse;
constexpr auto S = EndInstruction::Stop;

// The path is 7 long. Loop wraps by 7: 9 becomes 2, and both -1 and -8 become 6, which is (4, 0,
// 2). Reverse goes there and back in 14: 9 is 5 from the start, while 15 and -1 are both 1 from
// it. Stop clamps to 0 and 7. Distance 7 itself is the start under Loop and the far end under
// Reverse.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathPoints,
    ::testing::Values(DistanceCase{2, L, {2, 0, 0}}, DistanceCase{5, L, {4, 0, 1}},
                      DistanceCase{7, L, {0, 0, 0}}, DistanceCase{9, L, {2, 0, 0}},
                      DistanceCase{-1, L, {4, 0, 2}}, DistanceCase{-8, L, {4, 0, 2}},
                      DistanceCase{7, R, {4, 0, 3}}, DistanceCase{9, R, {4, 0, 1}},
                      DistanceCase{15, R, {1, 0, 0}}, DistanceCase{-1, R, {1, 0, 0}},
                      DistanceCase{3.5f, S, {3.5f, 0, 0}}, DistanceCase{9, S, {4, 0, 3}},
                      DistanceCase{-1, S, {0, 0, 0}}));

// A TEST_F on a parameterized fixture runs once without a parameter, so this body must not call
// GetParam.
TEST_F(PathPoints, FollowTheObjectAndTheDefaultInstruction) {
    EXPECT_FLOAT_EQ(track->length(), 7);
    track->SetEndOfPathInstruction(EndInstruction::Stop);
    // The call without an instruction uses the one set on the track, and 100 is held at the last
    // point.
    EXPECT_NEAR(track->GetPointAtDistance(100).z, 3, 1e-5);
    track->transform().SetEulerAngles({0, 90, 0});  // +x turns to -z
    const Vec3 p = track->GetPointAtDistance(2, EndInstruction::Stop);
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.z, -2, 1e-5);
    // Directions turn with the object just as points do.
    const Vec3 d = track->GetDirectionAtDistance(2, EndInstruction::Stop);
    EXPECT_NEAR(d.z, -1, 1e-5);
    track->SetPoints({{0, 0, 0}, {0, 0, 1}});
    EXPECT_FLOAT_EQ(track->length(), 1) << "new points lay the path out again";
}

TEST_F(PathPoints, AClosedSmoothPathComesBackToItsStart) {
    track->SetPoints({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}});
    track->SetClosed(true);
    track->SetSmooth(true);
    const Vec3 start = track->GetPointAtDistance(0, EndInstruction::Loop);
    // Loop takes a distance of one whole length back to 0, as 7 does in the table.
    const Vec3 end = track->GetPointAtDistance(track->length(), EndInstruction::Loop);
    EXPECT_NEAR(glm::distance(start, end), 0, 1e-4);
    // The straight sides add up to 6 while the path is open and 8 once it is closed; the bound
    // leaves room for what smoothing does to the length.
    EXPECT_GT(track->length(), 6.0f);
}

}  // namespace
}  // namespace sudsy::test
