// Reads the input-script language (docs/script.md) into ScriptData, with messages that name the
// file, the JSON path and what is wrong.
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/core/json_file.h"
#include "platform/input/input.h"
#include "platform/input/script_data.h"

namespace sudsy {

namespace {

using Json = nlohmann::json;

// Thrown by Fail from any depth of the descent and caught in ParseInputScript, which puts the
// source name in front. The path is therefore the JSON path alone.
struct ParseError {
    std::string path;
    std::string what;
};

// One row of the language: a keyword, what it parses to, and the keys allowed beside it. KindOf
// refuses any other key, so a new option has to be listed here before the code that reads it can
// ever see it.
struct KindInfo {
    const char* keyword;
    StepKind kind;
    std::vector<std::string> extras;  // the other keys the step may carry
};

// Built on the first call and kept until the program ends, so KindOf can return a reference into
// it. "tap" and "click" share one StepKind; Step tells them apart by keyword, to decide what a
// bare name means.
const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {"press", StepKind::Press, {"timeout"}},
        {"move", StepKind::Move, {"seconds", "timeout"}},
        {"move_by", StepKind::MoveBy, {"seconds"}},
        {"release", StepKind::Release, {"timeout"}},
        {"wait", StepKind::Wait, {}},
        {"wait_frames", StepKind::WaitFrames, {}},
        {"wait_log", StepKind::WaitLog, {"timeout"}},
        {"wait_scene", StepKind::WaitScene, {"timeout"}},
        {"wait_time", StepKind::WaitTime, {"timeout"}},
        {"tap", StepKind::Tap, {"timeout"}},
        {"click", StepKind::Tap, {"timeout"}},
        {"hold", StepKind::Hold, {"seconds", "timeout"}},
        {"drag", StepKind::Drag, {"seconds", "keep_down", "timeout"}},
        {"sweep",
         StepKind::Sweep,
         {"seconds", "rows", "columns", "margin", "keep_down", "timeout"}},
        {"log", StepKind::Log, {}},
        {"repeat", StepKind::Repeat, {"steps"}},
        {"input", StepKind::Input, {}},
    };
    return kinds;
}

std::string KindList() {
    std::string out;
    for (const KindInfo& k : Kinds()) out += (out.empty() ? "" : ", ") + std::string(k.keyword);
    return out;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Being noreturn, it lets callers use a value right after its check, and lets Coord end without a
// return.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ParseError{path, what};
}

// With allowMinimum false the bound itself is refused, as for a timeout of 0. The message prints
// the minimum as a whole number, so a fractional minimum would be reported wrongly cut off.
double Number(const Json& j, const std::string& path, double minimum, bool allowMinimum = true) {
    if (!j.is_number()) Fail(path, "expected a number, got " + j.dump());
    const double v = j.get<double>();
    if (v < minimum || (!allowMinimum && v == minimum))
        Fail(path, "must be " + std::string(allowMinimum ? "at least " : "more than ") +
                       std::to_string(static_cast<long>(minimum)) + ", got " + j.dump());
    return v;
}

// Goes by how the number is written: 2 passes, while 2.0 is a floating-point value in the JSON
// library and is refused.
long Whole(const Json& j, const std::string& path, long minimum) {
    if (!j.is_number_integer()) Fail(path, "expected a whole number, got " + j.dump());
    const long v = j.get<long>();
    if (v < minimum)
        Fail(path, "must be at least " + std::to_string(minimum) + ", got " + j.dump());
    return v;
}

std::string Text(const Json& j, const std::string& path, bool allowEmpty = false) {
    if (!j.is_string()) Fail(path, "expected a string, got " + j.dump());
    std::string s = j.get<std::string>();
    if (s.empty() && !allowEmpty) Fail(path, "must not be empty");
    return s;
}

// "30%" becomes {0.3, true} and 30 becomes {30, false}. No range is enforced, so negative values
// pass, which "move_by" needs for offsets to the left or down.
ScriptCoord Coord(const Json& j, const std::string& path) {
    if (j.is_number()) return {j.get<double>(), false};
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        double v = 0;
        const char* end = s.data() + s.size();
        const auto r = std::from_chars(s.data(), end, v);
        // The number has to end exactly at the final percent sign, so "30 %", "30px" and a lone
        // "%" all fall through to the error.
        if (!s.empty() && s.back() == '%' && r.ec == std::errc() && r.ptr == end - 1)
            return {v / 100.0, true};
    }
    Fail(path, "expected pixels (a number) or a share of the screen (\"30%\"), got " + j.dump());
}

const char* const kPointForms =
    "expected a point: [x, y] in pixels or \"%\" of the screen, an object name, "
    "{\"object\": name} or {\"ui\": name}";

// A bare string names an object, or a UI element for "click".
ScriptPoint Point(const Json& j, const std::string& path, ScriptPoint::Kind named) {
    ScriptPoint p;
    if (j.is_string()) {
        p.kind = named;
        p.name = Text(j, path);
    } else if (j.is_array()) {
        if (j.size() != 2) Fail(path, std::string(kPointForms) + "; got " + j.dump());
        p.x = Coord(j[0], path + "[0]");
        p.y = Coord(j[1], path + "[1]");
    } else if (j.is_object() && j.size() == 1 && (j.contains("object") || j.contains("ui"))) {
        const bool object = j.contains("object");
        p.kind = object ? ScriptPoint::Kind::Object : ScriptPoint::Kind::Ui;
        // The object has exactly one member, so begin() is the "object" or "ui" key just found.
        p.name = Text(j.begin().value(), path + "." + j.begin().key());
    } else {
        Fail(path, std::string(kPointForms) + "; got " + j.dump());
    }
    return p;
}

// Declared early because Step and Steps call each other: a "repeat" step holds a list of steps.
std::vector<ScriptStep> Steps(const Json& j, const std::string& path);

// Finds the step's one keyword, then checks the remaining keys against that kind's list. The
// readers that run afterwards can rely on both: the keyword is present, and no key is there that
// the kind does not take.
const KindInfo& KindOf(const Json& step, const std::string& path) {
    const KindInfo* found = nullptr;
    for (const KindInfo& k : Kinds()) {
        if (!step.contains(k.keyword)) continue;
        // The JSON library does not keep the order in which keys were written, so two kinds in one
        // object could not be run in a known order.
        if (found != nullptr)
            Fail(path, Quoted(found->keyword) + " and " + Quoted(k.keyword) +
                           " in one step; give each its own step");
        found = &k;
    }
    if (found == nullptr) {
        std::string keys;
        for (const auto& [key, value] : step.items())
            keys += (keys.empty() ? "" : ", ") + Quoted(key);
        Fail(path, "no step kind" + (keys.empty() ? std::string() : " among " + keys) +
                       "; a step is one of: " + KindList());
    }
    // Refusing unknown keys makes a misspelt option such as "second" an error instead of a step
    // that quietly runs with its default.
    for (const auto& [key, value] : step.items()) {
        if (key == found->keyword) continue;
        if (std::find(found->extras.begin(), found->extras.end(), key) != found->extras.end())
            continue;
        std::string takes;
        for (const auto& e : found->extras) takes += (takes.empty() ? "" : ", ") + e;
        Fail(path,
             Quoted(key) + " is not a key of a " + Quoted(found->keyword) + " step (" +
                 (takes.empty() ? std::string("it takes no other key") : "it takes: " + takes) +
                 ")");
    }
    return *found;
}

// Shared by kinds with different options. It can look for all three keys because KindOf has
// already refused those the kind does not take; a "press" with "seconds" never gets this far. Keys
// that are absent leave the step's defaults alone.
void ReadTiming(const Json& j, const std::string& path, ScriptStep& s, bool secondsRequired) {
    if (j.contains("seconds"))
        s.seconds = Number(j["seconds"], path + ".seconds", 0);
    else if (secondsRequired)
        Fail(path, "a " + Quoted(s.keyword) + " step needs \"seconds\"");
    // Left empty when absent, which is how a step without its own timeout differs from one that
    // sets it. Zero is refused.
    if (j.contains("timeout")) s.timeout = Number(j["timeout"], path + ".timeout", 0, false);
    if (j.contains("keep_down")) {
        if (!j["keep_down"].is_boolean())
            Fail(path + ".keep_down", "expected true or false, got " + j["keep_down"].dump());
        s.keepDown = j["keep_down"].get<bool>();
    }
}

// Reads what is particular to a sweep; Step calls ReadTiming afterwards for the seconds, timeout
// and keep_down. Without "rows" or "columns" the default lane count stands and the lanes run left
// and right.
void ReadSweep(const Json& j, const std::string& path, ScriptStep& s) {
    s.text = Text(j["sweep"], path + ".sweep");
    if (j.contains("rows") && j.contains("columns"))
        Fail(path, "\"rows\" and \"columns\" in one sweep; choose one");
    if (j.contains("rows")) s.lanes = static_cast<int>(Whole(j["rows"], path + ".rows", 1));
    if (j.contains("columns")) {
        s.lanes = static_cast<int>(Whole(j["columns"], path + ".columns", 1));
        s.columns = true;
    }
    if (s.lanes > 1000) Fail(path, "at most 1000 rows or columns");
    if (j.contains("margin")) {
        s.margin = Number(j["margin"], path + ".margin", 0);
        // The margin comes off both sides, so at 0.5 the two edges would meet. On a width of 100,
        // a margin of 0.4 still leaves the strip from 40 to 60.
        if (s.margin >= 0.5) Fail(path + ".margin", "must be below 0.5 (a share of each side)");
    }
}

// Dispatches on the kind found by KindOf, which has to come first: it guarantees that the lookup
// of the keyword below finds something. Fields that a kind does not use keep their defaults.
ScriptStep Step(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected a step object like {\"wait\": 1}, got " + j.dump());
    const KindInfo& info = KindOf(j, path);
    ScriptStep s;
    s.kind = info.kind;
    s.keyword = info.keyword;
    s.path = path;
    const Json& v = j[info.keyword];
    const std::string at = path + "." + info.keyword;
    // The std::string makes this compare the text; two plain char pointers would be compared by
    // address.
    const auto named =
        info.keyword == std::string("click") ? ScriptPoint::Kind::Ui : ScriptPoint::Kind::Object;
    switch (s.kind) {
        case StepKind::Press:
        case StepKind::Move:
        case StepKind::Tap:
            s.points.push_back(Point(v, at, named));
            ReadTiming(j, path, s, false);
            break;
        // Unlike a tap, a hold has no meaning without a length, so "seconds" is required.
        case StepKind::Hold:
            s.points.push_back(Point(v, at, named));
            ReadTiming(j, path, s, true);
            break;
        // The offset is stored as a screen point, but it is a distance: ["10%", 0] means a tenth
        // of the width to the right.
        case StepKind::MoveBy: {
            if (!v.is_array() || v.size() != 2)
                Fail(at, "expected an offset [dx, dy] in pixels or \"%\" of the screen, got " +
                             v.dump());
            ScriptPoint p;
            p.x = Coord(v[0], at + "[0]");
            p.y = Coord(v[1], at + "[1]");
            s.points.push_back(p);
            ReadTiming(j, path, s, false);
            break;
        }
        case StepKind::Release:
            // `true` leaves the list of points empty, which marks a release with no place given; a
            // point adds one entry.
            if (!v.is_boolean())
                s.points.push_back(Point(v, at, named));
            else if (!v.get<bool>())
                Fail(at, "expected true or a point to release at");
            ReadTiming(j, path, s, false);
            break;
        case StepKind::Wait:
            s.value = Number(v, at, 0);
            break;
        case StepKind::WaitFrames:
            s.frames = Whole(v, at, 0);
            break;
        case StepKind::WaitLog:
        case StepKind::WaitScene:
            s.text = Text(v, at);
            ReadTiming(j, path, s, false);
            break;
        case StepKind::WaitTime:
            s.value = Number(v, at, 0);
            ReadTiming(j, path, s, false);
            break;
        case StepKind::Drag:
            // [x, y] alone is one point, not a path.
            if (!v.is_array() || v.size() < 2 || v[0].is_number())
                Fail(at,
                     "expected at least two points, like [[x0, y0], [x1, y1]], got " + v.dump());
            // Each entry may take a different form, so a path can run from a pixel position to a
            // named object: [[100, 200], "Bucket"].
            for (size_t i = 0; i < v.size(); ++i)
                s.points.push_back(Point(v[i], at + "[" + std::to_string(i) + "]", named));
            ReadTiming(j, path, s, true);
            break;
        case StepKind::Sweep:
            ReadSweep(j, path, s);
            ReadTiming(j, path, s, true);
            break;
        // The only step text that may be empty.
        case StepKind::Log:
            s.text = Text(v, at, true);
            break;
        // The nested list gets its own path, so an error inside reads like
        // "steps[2].steps[0].wait". Steps refuses an empty list, so a repeat has something to run
        // in every round.
        case StepKind::Repeat:
            s.count = Whole(v, at, 1);
            if (!j.contains("steps")) Fail(path, "a \"repeat\" step needs \"steps\"");
            s.steps = Steps(j["steps"], path + ".steps");
            break;
        case StepKind::Input:
            if (!v.is_array()) Fail(at, "expected a list of events, got " + v.dump());
            for (size_t i = 0; i < v.size(); ++i) {
                std::string problem;
                // ParseScriptEvent knows nothing of paths, so its message is paired here with the
                // index of the event. An empty event list is accepted.
                auto e = ParseScriptEvent(v[i], problem);
                if (!e) Fail(at + "[" + std::to_string(i) + "]", problem);
                s.events.push_back(*e);
            }
            break;
    }
    return s;
}

// Goes through the keys that are present, so a missing one keeps the default from ScriptRecording
// and an unknown one is an error.
ScriptRecording Recording(const Json& j) {
    const std::string path = "recorded";
    if (!j.is_object()) Fail(path, "expected an object, got " + j.dump());
    ScriptRecording r;
    for (const auto& [key, v] : j.items()) {
        const std::string at = path + "." + key;
        if (key == "seed") {
            // The JSON library marks a whole number without a minus sign as unsigned, so -1 and
            // 1.0 are both refused.
            if (!v.is_number_unsigned())
                Fail(at, "expected a whole number from 0, got " + v.dump());
            r.seed = v.get<std::uint64_t>();
        } else if (key == "scene") {
            r.scene = Text(v, at, true);
        } else if (key == "ads") {
            const std::string ads = Text(v, at);
            if (ads != "player" && ads != "scripted")
                Fail(at, "expected \"player\" or \"scripted\", got " + v.dump());
            r.adsWaitForPlayer = ads == "player";
        } else if (key == "prefs") {
            if (!v.is_object()) Fail(at, "expected an object of saved values, got " + v.dump());
            for (const auto& [name, value] : v.items()) {
                // The way a value is written decides its stored type: 3 is an integer, 3.0 a float
                // and "3" a string. A whole number such as 3000000000 does not fit 32 bits and is
                // reported, not turned into a float.
                if (value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
                    value.get<std::int64_t>() <= INT32_MAX)
                    r.prefs[name] = static_cast<std::int32_t>(value.get<std::int64_t>());
                else if (value.is_number_float())
                    r.prefs[name] = value.get<float>();
                else if (value.is_string())
                    r.prefs[name] = value.get<std::string>();
                else
                    Fail(at + "." + name,
                         "expected a 32-bit whole number, a number with a point "
                         "or a string, got " +
                             value.dump());
            }
        } else if (key == "frame_times") {
            if (!v.is_array()) Fail(at, "expected a list of seconds, got " + v.dump());
            r.frameTimes.reserve(v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                // A frame has to last longer than zero and at most one second; 0 is refused here,
                // 1 is still accepted below.
                const double dt = Number(v[i], at + "[" + std::to_string(i) + "]", 0, false);
                if (dt > 1) Fail(at + "[" + std::to_string(i) + "]", "at most 1 s a frame");
                r.frameTimes.push_back(static_cast<float>(dt));
            }
        } else if (key != "version") {
            // "version" does not end up here: it is accepted without its value being looked at.
            Fail(at,
                 "unknown key (a recording holds seed, scene, ads, prefs, frame_times and "
                 "version)");
        }
    }
    return r;
}

// Each step gets its index in the path, counted from 0, so the third top-level step is "steps[2]".
std::vector<ScriptStep> Steps(const Json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected a list of steps, got " + j.dump());
    if (j.empty()) Fail(path, "is empty");
    std::vector<ScriptStep> steps;
    for (size_t i = 0; i < j.size(); ++i)
        steps.push_back(Step(j[i], path + "[" + std::to_string(i) + "]"));
    return steps;
}

// Checks the top-level keys before reading any values, and reads "recorded" before "steps", so
// with errors in both the one in the recording is reported. The source name stays empty here;
// ParseInputScript fills it in.
ScriptData Script(const Json& j) {
    if (!j.is_object()) Fail("(top)", "expected {\"steps\": [...]}, got " + j.dump());
    for (const auto& [key, value] : j.items())
        if (key != "steps" && key != "timeout" && key != "recorded")
            Fail(Quoted(key),
                 "unknown key (a script holds \"steps\" and may set \"timeout\" "
                 "and \"recorded\")");
    if (!j.contains("steps")) Fail("(top)", "no \"steps\" list");
    ScriptData data;
    if (j.contains("timeout")) data.timeout = Number(j["timeout"], "timeout", 0, false);
    if (j.contains("recorded")) data.recorded = Recording(j["recorded"]);
    data.steps = Steps(j["steps"], "steps");
    return data;
}

}  // namespace

const std::string& InputScript::source() const {
    return data_->source;
}

const ScriptRecording* InputScript::recording() const {
    // Points into the shared data, so it stays valid as long as some copy of the script holds that
    // data. Null for a script that is not a recording.
    return data_->recorded ? &*data_->recorded : nullptr;
}

// Reports bad text through the returned error: a syntax problem as "<source>: <problem>", a wrong
// structure with the JSON path in between. ParseError does not leave this function.
ScriptLoad ParseInputScript(std::string_view text, std::string_view sourceName) {
    const std::string source(sourceName);
    JsonParse parsed = ParseJsonText(text, /*comments=*/true);
    if (!parsed.ok()) return {std::nullopt, source + ": " + parsed.problem};
    // Const, so that looking up a key cannot insert it. The const lookup requires the key to
    // exist, which is why the readers above test with contains before they index.
    const Json json = std::move(parsed.value);
    try {
        // The source is set while the data can still be changed; InputScript then holds it as
        // const, shared by all copies of the script.
        auto data = std::make_shared<ScriptData>(Script(json));
        data->source = source;
        return {InputScript(std::move(data)), ""};
    } catch (const ParseError& e) {
        return {std::nullopt, source + ": " + e.path + ": " + e.what};
    }
}

// A file that cannot be read gives an error of the same form as a parse error, starting with the
// path, so callers handle both alike.
ScriptLoad LoadInputScript(const std::string& path) {
    const FileRead file = ReadRegularFile(path);
    if (!file.ok()) return {std::nullopt, path + ": cannot read the script: " + file.problem};
    return ParseInputScript(file.bytes, path);
}

}  // namespace sudsy
