// Animator states played by name, their keys and their events.
#include <nlohmann/json.hpp>

#include "content_fixture.h"

namespace sudsy::test {
namespace {

// Receives animation events by name, like the props that remove their own object.
class EventProbe : public ComponentOf<EventProbe> {
    SUDSY_COMPONENT(EventProbe)
public:
    // Calls in the order they arrived, with the argument in the text where there is one.
    std::vector<std::string> calls;
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void Ping() { calls.push_back("Ping"); }
    // The call is recorded before the object is destroyed. Destruction waits for the end of the
    // frame, so this component is still alive when the function returns.
    void AnimationCallback_Destroy() {
        calls.push_back("Destroy");
        engine().Destroy(&object());
    }
};
// Events find their receiver through the operation names registered here, so a method without an
// Op entry cannot be called by an event.
const TypeInfo& EventProbe::Type() {
    static const TypeInfo t =
        TypeBuilder<EventProbe>("EventProbe")
            .Op("Hit", &EventProbe::Hit)
            .Op("Ping", &EventProbe::Ping)
            .Op("AnimationCallback_Destroy", &EventProbe::AnimationCallback_Destroy)
            .Build();
    return t;
}

// Reads a state from JSON through its field codec. Bad input throws FieldError, which is left to
// the caller because the refusal tests check its text.
AnimatorState State(const std::string& text) {
    // The reader requires a resolver, but these states name no objects or assets, so one that
    // finds nothing is enough.
    struct : SceneResolver {
        Object* FindObject(const std::string&) override { return nullptr; }
        std::shared_ptr<Asset> FindAsset(const std::string&) override { return nullptr; }
    } none;
    AnimatorState s;
    FieldCodec<AnimatorState>::Read(s, nlohmann::json::parse(text), none);
    return s;
}

// Each test starts with a looping one-second state already playing at time 0, and a second state
// of 0.4 s that ends by itself. Tests advance time with frames of 0.1 s.
class Animators : public ContentTest {
protected:
    Animators() {
        gun = &engine.CreateObject("soapgun");
        probe = &gun->AddComponent<EventProbe>();
        animator = &gun->AddComponent<Animator>();
        // The second state has no position keys, and its middle key has only a scale. Such gaps
        // let tests see that each property is sampled from the keys that carry it.
        animator->states = {
            State(R"({"name": "spongeanim", "duration": 1, "loop": true,
                      "keys": [{"t": 0, "position": [0, 0, 0]}, {"t": 1, "position": [0, 2, 0]}],
                      "events": [{"t": 0.5, "call": "Hit", "arg": 1}]})"),
            State(R"({"name": "spongeanim 1", "duration": 0.4,
                      "keys": [{"t": 0, "rotation": [0, 0, 0], "scale": [1, 1, 1]},
                               {"t": 0.2, "scale": [2, 2, 2]},
                               {"t": 0.4, "rotation": [0, 360, 0]}],
                      "events": [{"t": 0, "call": "Ping"}, {"t": 0.4, "call": "Hit", "arg": 2}]})"),
        };
        // The states above came after the animator woke: start the first one as a scene would.
        animator->Play("spongeanim", 0);
    }
    Object* gun = nullptr;
    // Owned by the engine through the object, like the two pointers beside it; they dangle once
    // the object is destroyed.
    EventProbe* probe = nullptr;
    Animator* animator = nullptr;
};

// At 0.3 s the height is 0.3 of the way from 0 to 2, which is 0.6. The second state leaves that
// height alone, as it has no position keys.
TEST_F(Animators, SampleTheKeysOfTheStatePlaying) {
    Frames(3);  // 0.3 s
    EXPECT_NEAR(gun->transform().localPosition().y, 0.6f, 1e-5);
    // Without a start time, changing to another state begins at its start, so the next frame
    // samples it at 0.1 s. The rotation runs from 0 to 360 degrees over 0.4 s, past the key
    // without rotation, giving 90.
    animator->Play("spongeanim 1");
    EXPECT_EQ(animator->currentState(), "spongeanim 1");
    Frames(1);
    // Rotation angles interpolate, so the state turns a whole way round over its length.
    EXPECT_NEAR(gun->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(gun->transform().localPosition().y, 0.6f, 1e-5) << "position is not this state's";
    // This reaches 0.4 s, the end of the state. The last scale key is at 0.2 s, so its value of 2
    // holds from there on.
    Frames(3);
    EXPECT_NEAR(gun->transform().localScale().x, 2, 1e-5);
    EXPECT_FALSE(animator->playing()) << "a state that does not loop ends";
    Frames(2);
    EXPECT_NEAR(gun->transform().localScale().x, 2, 1e-5) << "and holds its last pose";
}

// Naming the current state without a time is no restart, so callers may repeat it freely; an
// explicit time of 0 does rewind it.
TEST_F(Animators, PlayingTheStateAlreadyPlayingCarriesOn) {
    Frames(3);
    animator->Play("spongeanim");
    EXPECT_NEAR(animator->stateTime(), 0.3f, 1e-5);
    animator->Play("spongeanim", 0);
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
}

// The repeat of the same unknown name adds no second log line, and the state playing before goes
// on.
TEST_F(Animators, AnUnknownStateIsLoggedOnceAndChangesNothing) {
    animator->Play("jump");
    animator->Play("jump");
    EXPECT_EQ(log.Count("no state named 'jump'"), 1);
    EXPECT_EQ(animator->currentState(), "spongeanim");
}

TEST_F(Animators, EventsCallTheOperationOncePerPassAndEachLoop) {
    // Ends at 0.4 s, one frame short of the event at 0.5 s.
    Frames(4);
    EXPECT_EQ(probe->calls, std::vector<std::string>{});
    Frames(1);  // 0.5 s
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Hit 1"});
    // The second pass reaches the event at 1.5 s in total, and the third would do so only at 2.5
    // s.
    Frames(11);  // 1.6 s: one more loop
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit 1", "Hit 1"}));

    probe->calls.clear();
    animator->Play("spongeanim 1");
    // Six frames run 0.2 s past the end of the state, enough to show that the end event does not
    // fire again.
    Frames(6);
    // The start event fires with the state's first frame; the end one once.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Ping", "Hit 2"}));
}

TEST_F(Animators, AnEventCanDestroyTheAnimatorsObject) {
    // Replaces both events of the second state before it is played, so the only call is the one at
    // its end.
    animator->states[1].events = {AnimationEvent{0.4f, "AnimationCallback_Destroy", {}}};
    animator->Play("spongeanim 1");
    // A Ref turns false when its object goes, whereas the raw pointers of the fixture would dangle
    // and must not be used after the last frame.
    const Ref<Object> handle(gun);
    // At 0.3 s the event is still ahead; the fourth frame reaches 0.4 s.
    Frames(3);
    EXPECT_TRUE(handle);
    Frames(1);
    EXPECT_FALSE(handle) << "gone at the end of the frame of its event";
}

TEST_F(Animators, AnEventWithNoReceiverIsLoggedOnce) {
    animator->states[0].events = {AnimationEvent{0.1f, "Nobody", {}}};
    // 2.5 s of a one-second loop passes the event at 0.1, 1.1 and 2.1 s, so three failed calls
    // must share one log line.
    Frames(25);
    EXPECT_EQ(log.Count("the event 'Nobody' of state 'spongeanim' has no receiver"), 1);
}

// Switching on does not resume the earlier state: it starts the default state from time 0,
// whatever played before.
TEST_F(Animators, OffTheyHoldTheirPoseAndOnAgainTheyStartTheirDefaultState) {
    animator->defaultState = "spongeanim 1";
    Frames(2);
    animator->SetEnabled(false);
    const Vec3 held = gun->transform().localPosition();
    // Were it still playing, the height would have moved on from 0.4 during these frames.
    Frames(5);
    EXPECT_EQ(gun->transform().localPosition(), held);
    // Created after the fixture's own Play, so it holds only the start caused by switching on.
    trace::Recorder rec;
    animator->SetEnabled(true);
    EXPECT_EQ(animator->currentState(), "spongeanim 1");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
    const auto events = rec.Of("anim");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["object"], "soapgun");
    EXPECT_EQ(events[0]["state"], "spongeanim 1");
}

// Entry 0 of a key's blend list drives shape 0 of the skinned mesh on the same object. At 0.4 s
// the weight is 0.4 / 0.5 of the way to 40, which is 32.
TEST_F(Animators, BlendKeysDriveTheSkinnedMeshOnTheObject) {
    Object& protector = engine.CreateObject("Protector");
    auto& skin = protector.AddComponent<SkinnedMeshRenderer>();
    skin.SetMesh(ParseMeshAsset(nlohmann::json::parse(
        R"({"generator": "plane", "blend_shapes": [{"name": "peel", "offset": [0, 1, 0]}]})")));
    auto& a = protector.AddComponent<Animator>();
    a.states = {State(R"({"name": "hint", "duration": 1, "loop": true,
                          "keys": [{"t": 0, "blend": [0]}, {"t": 0.5, "blend": [40]},
                                   {"t": 1, "blend": [0]}]})")};
    a.Play("hint", 0);
    Frames(4);
    EXPECT_NEAR(skin.GetBlendShapeWeight(0), 32, 1e-3);
}

struct BadState {
    const char* json;
    // A part of the error text, not the whole: enough to pin down the field and, for lists, the
    // index.
    const char* message;
};

class BadStates : public ::testing::TestWithParam<BadState> {};

// Acceptance fails the test, and so does an exception of another type, which is not caught here.
TEST_P(BadStates, AreRefusedWithWhereAndWhy) {
    try {
        State(GetParam().json);
        FAIL() << "accepted " << GetParam().json;
    } catch (const FieldError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// For keys out of order, 0.5 then 0.2, the index named is 1, the later key. Unknown fields are
// refused both in the state itself and inside a key.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStates,
    ::testing::Values(
        BadState{R"({"duration": 1})", "\"name\""},
        BadState{R"({"name": "a", "duration": 0})", "\"duration\""},
        BadState{R"({"name": "a", "keys": [{"t": 2}]})", "\"keys\"[0]: \"t\""},
        BadState{R"({"name": "a", "keys": [{"t": 0.5}, {"t": 0.2}]})", "\"keys\"[1]: keys go in"},
        BadState{R"({"name": "a", "keys": [{"t": 0, "colour": 1}]})", "\"keys\"[0]: \"colour\""},
        BadState{R"({"name": "a", "events": [{"t": 0.5}]})", "\"events\"[0]"},
        BadState{R"({"name": "a", "events": [{"t": 0, "call": "X", "arg": [1]}]})", "\"arg\""},
        BadState{R"({"name": "a", "speed": 2})", "\"speed\""}));

}  // namespace
}  // namespace sudsy::test
