#pragma once
// An engine with in-memory prefs, a headless ads package over two networks, the haptics
// package, and the trace and log they write.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/ads_handler.h"
#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"

namespace sudsy::test {

inline ads::AdsSettings TwoNetworks() {
    ads::AdsSettings s;
    s.networks = {{"Harbor", true, true, 1}, {"Meadow", true, true, 1}};
    s.headlessConsent = ads::HeadlessConsent::Prompt;
    return s;
}

class GameTest : public ::testing::Test {
protected:
    explicit GameTest(ads::AdsSettings settings = TwoNetworks())
        : ads_(std::move(settings), prefs_) {
        SetLogToStderr(false);
        ads_.SetHeadless(true);
        Prefs::SetCurrent(&prefs_);
        ads::Mediation::SetCurrent(&ads_);
        haptics::Haptics::SetCurrent(&haptics_);
        AdsHandler::timeStore = 0;
        input_.input().BeginFramesOf(engine);
        // As the app does: the packages deliver after the frame handlers.
        engine.AddPhaseHandler(Phase::Tweens, phase_order::kOutsideCallbacks, [this] {
            ads_.Update(engine.time.unscaledDeltaTime);
            haptics_.Update(engine.time.unscaledDeltaTime);
        });
    }
    ~GameTest() override {
        ads::Mediation::SetCurrent(nullptr);
        haptics::Haptics::SetCurrent(nullptr);
        Prefs::SetCurrent(nullptr);
        SetLogToStderr(true);
    }

    // A handler that stopped on a missing reference or an error would only have logged it.
    void TearDown() override {
        for (const auto& line : log_.lines()) {
            EXPECT_EQ(line.find("MissingReference"), std::string::npos) << line;
            EXPECT_EQ(line.find("Error in"), std::string::npos) << line;
        }
    }

    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int k = 0; k < n; ++k) engine.Frame(dt);
    }
    std::vector<nlohmann::json> Of(const std::string& event) const { return trace_.Of(event); }
    // The `ad` events of one request kind ("banner-show", "interstitial", ...).
    std::vector<nlohmann::json> Ads(const std::string& request) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : trace_.Of("ad"))
            if (e["request"] == request) out.push_back(e);
        return out;
    }
    // The `haptic` events' pattern or request names, in order.
    std::vector<std::string> Haptics() const {
        std::vector<std::string> out;
        for (const auto& e : trace_.Of("haptic"))
            out.push_back(e.contains("pattern") ? e["pattern"].get<std::string>()
                                                : e["request"].get<std::string>());
        return out;
    }

    Prefs prefs_;
    ads::Mediation ads_;
    haptics::Haptics haptics_;
    trace::Recorder trace_;
    LogCapture log_;
    ScopedInput input_;
    Engine engine;
};

}  // namespace sudsy::test
