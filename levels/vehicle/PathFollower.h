#pragma once
// Moves its object along a laid path while enabled: the foam pipe of the foam path level, and
// the mobile phone's toothpick, which sets its own path and speed.
#include "platform/core/type.h"
#include "platform/path/path_track.h"

namespace sudsy {

class PathFollower : public ComponentOf<PathFollower> {
    SUDSY_COMPONENT(PathFollower)
public:
    SUDSY_FIELD(Ref<PathTrack>, pathTrack);
    SUDSY_FIELD(EndInstruction, endOfPathInstruction) = EndInstruction::Loop;
    SUDSY_FIELD(float, speed) = 0.5f;
    SUDSY_FIELD(float, distanceTravelled) = 0;

    void Awake() override;
    void Update() override;

    // Follows `path` from its start: a distance travelled on another path means nothing here.
    void SetPath(const Ref<PathTrack>& path);
};

// The saved key "PathSwapper" read as which path the foam path level shows: 1 the circular one,
// anything else (0, or a value no build ever wrote) the straight one.
int PathSwapperValue();

void RegisterPathFollowerTypes(TypeRegistry& registry);

}  // namespace sudsy
