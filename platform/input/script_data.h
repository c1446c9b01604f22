#pragma once
// The parsed form of an input script (internal to platform/input).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace sudsy {

// One coordinate: pixels, or a fraction of the screen's width or height.
struct ScriptCoord {
    double value = 0;
    bool fraction = false;
};

// Where a step acts: a screen point, or a named object or UI element found when the step runs.
struct ScriptPoint {
    enum class Kind { Screen, Object, Ui };
    Kind kind = Kind::Screen;
    ScriptCoord x, y;
    std::string name;
};

enum class StepKind {
    Press,
    Move,
    MoveBy,
    Release,
    Wait,
    WaitFrames,
    WaitLog,
    WaitScene,
    WaitTime,
    Tap,  // also "click": its name is a UI element
    Hold,
    Drag,
    Sweep,
    Log,
    Repeat,
    Input,  // recorded events, sent as they came
};

struct ScriptStep {
    StepKind kind = StepKind::Wait;
    std::string keyword;  // as written ("click", "tap", ...), for messages
    std::string path;     // "steps[2].steps[0]", for messages
    std::vector<ScriptPoint> points;
    std::string text;  // the awaited log text or scene, the swept object, the log note
    double seconds = 0;
    double value = 0;  // wait: seconds; wait_time: scene time
    long frames = 0;
    std::optional<double> timeout;
    int lanes = 4;
    bool columns = false;  // sweep lanes run up and down instead of left and right
    double margin = 0.1;
    bool keepDown = false;  // a drag or sweep ends without lifting the pointer
    long count = 0;
    std::vector<ScriptStep> steps;
    std::vector<ScriptEvent> events;
};

struct ScriptData {
    std::string source;
    std::optional<double> timeout;  // for waits that give none
    std::vector<ScriptStep> steps;
    std::optional<ScriptRecording> recorded;
};

}  // namespace sudsy
