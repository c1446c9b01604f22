/*
 * Shows one picture of a list at each start and opens the link with the same index on a click.
 * LoadAD reads the saved index, moves it on, saves it again and keeps it in numberAD, from which
 * ClickADs picks the link.
 */
#include "ads/local_ads_shuffler.h"

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"

namespace sudsy {

namespace {
constexpr const char* kAdsNumberKey = "AdsNumber";
}

const TypeInfo& LocalAdsShuffler::Type() {
    static const TypeInfo t = TypeBuilder<LocalAdsShuffler>("LocalAdsShuffler")
                                  .Field("AdsImages", &LocalAdsShuffler::AdsImages)
                                  .Field("linksAndroid", &LocalAdsShuffler::linksAndroid)
                                  .Field("linkIOS", &LocalAdsShuffler::linkIOS)
                                  .Op("LoadAD", &LocalAdsShuffler::LoadAD)
                                  .Op("ClickADs", &LocalAdsShuffler::ClickADs)
                                  .Build();
    return t;
}

const TypeInfo& AdsShufflingScript::Type() {
    static const TypeInfo t = TypeBuilder<AdsShufflingScript>("AdsShufflingScript").Build();
    return t;
}

void LocalAdsShuffler::Start() {
    LoadAD();
}

void LocalAdsShuffler::LoadAD() {
    // Leaving before the prefs are read keeps the saved position, and index 0 would not exist in
    // an empty list.
    if (AdsImages.empty()) {
        Log("LocalAdsShuffler on '" + object().name + "' has no pictures to show");
        return;
    }
    Prefs& prefs = Prefs::Current();
    const int n = prefs.GetInt(kAdsNumberKey);
    // With three pictures this is 2: a stored 0 leads to 1, 1 leads to 2, and 2 or more leads back
    // to 0.
    const int last = static_cast<int>(AdsImages.size()) - 1;
    // NOTE: a negative stored index (a hand-edited or damaged save) starts over like one past
    // the end, instead of indexing before the list.
    const int next = n >= 0 && n < last ? n + 1 : 0;
    prefs.SetInt(kAdsNumberKey, next);
    numberAD = prefs.GetInt(kAdsNumberKey);
    Image* image = object().GetComponent<Image>();
    if (image == nullptr) throw MissingReference("Image on the promotion picture");
    image->sprite = AdsImages[numberAD];
}

void LocalAdsShuffler::ClickADs() {
    // The link list is filled separately from the pictures and may be shorter, so its own size is
    // checked.
    if (numberAD < 0 || numberAD >= static_cast<int>(linksAndroid.size())) {
        Log("LocalAdsShuffler on '" + object().name + "' has no store page for picture " +
            std::to_string(numberAD));
        return;
    }
    web::OpenUrl(linksAndroid[numberAD]);
}

}  // namespace sudsy
