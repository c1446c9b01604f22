#pragma once
// A tiny scene for tool behaviours: an engine with scripted input, a main camera at the origin
// looking along +z over a 1000 x 2000 screen, the haptics package, the log and the trace.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace sudsy::test {

inline void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same orientation (q and -q alike).
inline void ExpectRotation(Quat actual, Quat expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, tolerance);
}

class ToolTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr Vec2 kCentre{500, 1000};

    ToolTest() : camera(engine.CreateObject("Main Camera")) {
        SetLogToStderr(false);
        haptics::Haptics::SetCurrent(&haptics_);
        input.input().SetScreenSize({1000, 2000});
        input.input().BeginFramesOf(engine);
        camera.tag = "MainCamera";
        camera.AddComponent<Camera>();
    }
    ~ToolTest() override {
        haptics::Haptics::SetCurrent(nullptr);
        SetLogToStderr(true);
    }

    // A handler that stopped on a missing reference or an error would only have logged it.
    void TearDown() override {
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find("MissingReference"), std::string::npos) << line;
            EXPECT_EQ(line.find("Error in"), std::string::npos) << line;
        }
    }

    void Frames(int n, float dt = kDt) {
        for (int k = 0; k < n; ++k) engine.Frame(dt);
    }
    void Press(Vec2 at = kCentre) { input.input().PointerDown(at); }
    void MoveTo(Vec2 at) { input.input().PointerMove(at); }
    void Release(Vec2 at = kCentre) { input.input().PointerUp(at); }
    // Holds the pointer for `frames` frames (the press frame included), then releases it in one
    // more frame.
    void HoldFrames(int frames, Vec2 at = kCentre) {
        Press(at);
        Frames(frames);
        Release(at);
        Frames(1);
    }

    Object& Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1)) {
        Object& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }
    // A source with a clip long enough to still be playing when checked.
    AudioSource& Sound(const std::string& name) {
        AudioClip clip;
        clip.name = name;
        clip.samples.assign(static_cast<size_t>(30 * kClipSampleRate), 0.25f);
        auto asset = std::make_shared<AudioClipAsset>(std::move(clip));
        asset->name = name;
        auto& source = engine.CreateObject(name).AddComponent<AudioSource>();
        source.SetPlayOnAwake(false);
        source.SetClip(asset);
        return source;
    }
    int Haptics(const std::string& pattern) const {
        int n = 0;
        for (const auto& e : trace.Of("haptic"))
            if (e.value("pattern", "") == pattern) ++n;
        return n;
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l == line ? 1 : 0;
        return n;
    }

    ScopedInput input;
    Engine engine;
    LogCapture log;
    trace::Recorder trace;
    haptics::Haptics haptics_;
    Object& camera;
};

}  // namespace sudsy::test
