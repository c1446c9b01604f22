/*
 * Puts a path on a scene object: the type table reads the definition, and queries run in the
 * object's space before their answers are carried into world space. The definition and the
 * laid-out path are kept apart; a change to the definition clears built_, and path() lays it out
 * again when next asked. The transform is applied per query, so moving the object needs no new
 * layout.
 */
#include "platform/path/path_track.h"

namespace sudsy {

void FieldCodec<EndInstruction>::Read(EndInstruction& v, const nlohmann::json& j, SceneResolver&) {
    // The string test comes first because get<std::string>() would throw the JSON library's own
    // error on another type.
    if (!j.is_string() || !ParseEndInstruction(j.get<std::string>(), v))
        throw FieldError("expected \"loop\", \"reverse\" or \"stop\", found " + j.dump());
}

const TypeInfo& PathTrack::Type() {
    // The definition's fields are read straight into it; the path is laid out once they are all
    // read, at load, so that a follower's first step on it lays out nothing in its frame.
    static const TypeInfo t = [] {
        TypeInfo info = TypeBuilder<PathTrack>("PathTrack")
                            .Field("endOfPathInstruction", &PathTrack::end_)
                            .Loaded([](PathTrack& p) { p.path(); })
                            .Build();
        // These values live inside def_, not directly in the component, so their table entries are
        // made by hand. Reading one also drops the laid-out path.
        auto field = [&](const char* name, auto read) {
            FieldInfo f;
            f.name = name;
            f.read = [read](Component& c, const nlohmann::json& j, SceneResolver& r) {
                auto& p = static_cast<PathTrack&>(c);
                read(p.def_, j, r);
                p.built_ = false;
            };
            // Points, flags and counts refer to no other object, so there is nothing to remap or
            // name.
            f.remap = [](Component&, const RefRemap&) {};
            f.nameRefs = [](Component&) {};
            info.fields.push_back(f);
        };
        field("points", [](PathDef& d, const nlohmann::json& j, SceneResolver& r) {
            FieldCodec<std::vector<Vec3>>::Read(d.points, j, r);
        });
        field("closed", [](PathDef& d, const nlohmann::json& j, SceneResolver& r) {
            FieldCodec<bool>::Read(d.closed, j, r);
        });
        field("smooth", [](PathDef& d, const nlohmann::json& j, SceneResolver& r) {
            FieldCodec<bool>::Read(d.smooth, j, r);
        });
        field("samplesPerSegment", [](PathDef& d, const nlohmann::json& j, SceneResolver& r) {
            // Read into a local first, so that a number out of range throws before it reaches
            // def_.
            int n = 0;
            FieldCodec<int>::Read(n, j, r);
            if (n < 1 || n > 256) throw FieldError("expected a whole number from 1 to 256");
            d.samplesPerSegment = n;
        });
        return info;
    }();
    return t;
}

void PathTrack::SetPoints(std::vector<Vec3> points) {
    def_.points = std::move(points);
    built_ = false;
}

void PathTrack::SetClosed(bool closed) {
    def_.closed = closed;
    built_ = false;
}

void PathTrack::SetSmooth(bool smooth) {
    def_.smooth = smooth;
    built_ = false;
}

const Path& PathTrack::path() const {
    if (!built_) {
        // This replaces the contents of path_, so references into its vertices do not outlive a
        // change to the definition.
        path_ = Path(def_);
        built_ = true;
    }
    return path_;
}

Vec3 PathTrack::GetPointAtDistance(float distance, EndInstruction end) const {
    return transform().TransformPoint(path().PointAtDistance(distance, end));
}

Vec3 PathTrack::GetDirectionAtDistance(float distance, EndInstruction end) const {
    // The w of 0 leaves out the object's translation. Scale can change the length, hence the
    // division below.
    const Vec3 d =
        Vec3(transform().localToWorld() * Vec4(path().DirectionAtDistance(distance, end), 0));
    const float len = glm::length(d);
    return len > 0 ? d / len : Vec3(0, 0, 1);
}

Quat PathTrack::GetRotationAtDistance(float distance, EndInstruction end) const {
    return transform().rotation() * path().RotationAtDistance(distance, end);
}

void RegisterPathTypes(TypeRegistry& registry) {
    registry.Add(PathTrack::Type());
}

}  // namespace sudsy
