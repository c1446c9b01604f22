#pragma once
// A mediation over three small networks, in-memory prefs, and the trace and log it writes.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/prefs.h"

namespace sudsy::ads {

// Harbor has only interstitials, Meadow only rewarded videos, Quill both.
inline AdsSettings ThreeNetworks() {
    AdsSettings s;
    s.networks = {{"Harbor", true, false, 3}, {"Meadow", false, true, 2}, {"Quill", true, true, 1}};
    return s;
}

class AdsTest : public testing::Test {
protected:
    AdsTest() { SetLogToStderr(false); }
    ~AdsTest() override { SetLogToStderr(true); }

    Mediation& Make(AdsSettings settings = ThreeNetworks(), bool headless = true) {
        ads_.emplace(std::move(settings), prefs_);
        ads_->SetHeadless(headless);
        return *ads_;
    }
    // As the game's ad layer starts the package: consent, initialise, banner.
    Mediation& Started(AdsSettings settings = ThreeNetworks(), bool headless = true) {
        Mediation& m = Make(std::move(settings), headless);
        if (!m.IsConsentRecorded()) m.RecordConsent(true);
        m.Initialize();
        return m;
    }
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) ads_->Update(dt);
    }
    // Records each callback value.
    RewardCallback Into(std::vector<bool>& results) {
        return [&results](bool watched) { results.push_back(watched); };
    }
    std::vector<nlohmann::json> Ads() const { return trace_.Of("ad"); }
    nlohmann::json LastAd() const { return Ads().back(); }
    std::vector<nlohmann::json> AdsOf(const std::string& request) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : Ads())
            if (e["request"] == request) out.push_back(e);
        return out;
    }

    Prefs prefs_;
    std::optional<Mediation> ads_;
    trace::Recorder trace_;
    LogCapture log_;
};

}  // namespace sudsy::ads
