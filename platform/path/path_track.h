#pragma once
// A path laid in a scene: points in its object's space, straight or smooth, open or closed, with
// the end instruction followers use unless they give their own.
//
//   {"type": "PathTrack", "points": [[0, 0, 0], [4, 0, 0], [4, 0, 4]], "smooth": true,
//    "closed": false, "endOfPathInstruction": "loop"}
//
// Queries take a distance along the path (in the path's own units) and answer in world space,
// through the object's transform as it is at the time of asking.
#include "platform/core/field_codec.h"
#include "platform/core/object.h"
#include "platform/core/type.h"
#include "platform/path/path.h"

namespace sudsy {

// Scene form: "loop", "reverse" or "stop".
template <>
struct FieldCodec<EndInstruction> : FieldCodecBase<EndInstruction> {
    static void Read(EndInstruction& v, const nlohmann::json& j, SceneResolver& r);
};

class PathTrack : public ComponentOf<PathTrack> {
    SUDSY_COMPONENT(PathTrack)
public:
    const std::vector<Vec3>& points() const { return def_.points; }
    bool closed() const { return def_.closed; }
    bool smooth() const { return def_.smooth; }
    EndInstruction endOfPathInstruction() const { return end_; }
    // Each of these lays the path out again.
    void SetPoints(std::vector<Vec3> points);
    void SetClosed(bool closed);
    void SetSmooth(bool smooth);
    void SetEndOfPathInstruction(EndInstruction end) { end_ = end; }

    // The path in the object's space.
    const Path& path() const;
    float length() const { return path().length(); }

    Vec3 GetPointAtDistance(float distance) const { return GetPointAtDistance(distance, end_); }
    Vec3 GetPointAtDistance(float distance, EndInstruction end) const;
    // Unit direction towards growing distance, in world space.
    Vec3 GetDirectionAtDistance(float distance, EndInstruction end) const;
    Quat GetRotationAtDistance(float distance, EndInstruction end) const;

private:
    PathDef def_;
    EndInstruction end_ = EndInstruction::Loop;
    mutable Path path_;
    mutable bool built_ = false;
};

// Adds PathTrack.
void RegisterPathTypes(TypeRegistry& registry);

}  // namespace sudsy
