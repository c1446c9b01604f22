/*
 * Fills the image named "bar" a little each frame, holds it once near three quarters, and then
 * loads the scene whose name was handed over. Start arms the flags; Update fills until the hold
 * and calls play_it, which releases the bar and later changes scene. SetSceneName has to run
 * before play_it ends, or no scene is loaded. The fades work apart from this and touch just the
 * two loading pictures.
 */
#include "flow/fade_overlay.h"

#include "flow/flow_platform.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

std::string FadeScreenLodingScreen::sceneName;

const TypeInfo& FadeScreenLodingScreen::Type() {
    using F = FadeScreenLodingScreen;
    // Update starts play_it by its registered name, so the string here and the one there must stay
    // equal.
    static const TypeInfo t = TypeBuilder<F>("FadeScreenLodingScreen")
                                  .Field("fillbar", &F::fillbar)
                                  .Field("speed", &F::speed)
                                  .Op("SetSceneName", &F::SetSceneName)
                                  .Op("NextScene", &F::NextScene)
                                  .Op("FadeOutLoadingScreen", &F::FadeOutLoadingScreen)
                                  .Op("FadeInLoadingScreen", &F::FadeInLoadingScreen)
                                  .Op("play_it", &F::play_it)
                                  .Build();
    return t;
}

void FadeScreenLodingScreen::Start() {
    isFilling = true;
    show_it = true;
    go_next = true;
    fill_bar = true;
}

void FadeScreenLodingScreen::Update() {
    Object* barObject = engine().Find("bar");
    Image* bar = barObject != nullptr ? barObject->GetComponent<Image>() : nullptr;
    if (bar == nullptr || bar->fillAmount() >= 1 || !fill_bar) return;
    Log("testing");
    // A step per frame, not per second: the fill speed follows the frame rate.
    bar->SetFillAmount(bar->fillAmount() + 0.01f);
    // From an empty bar this is reached after about 75 frames. Clearing fill_bar makes Update
    // return early until play_it sets it again, and clearing show_it keeps the rest of the fill,
    // still above 0.74, from starting play_it a second time.
    if (bar->fillAmount() > 0.74f && show_it) {
        fill_bar = false;
        show_it = false;
        engine().Call(*this, "play_it");
    }
    if (bar->fillAmount() > 0.99f && go_next) go_next = false;
}

Sequence FadeScreenLodingScreen::play_it() {
    co_await Wait(1);
    fill_bar = true;
    co_await Wait(1);
    NextScene();
    Log("enter");
}

void FadeScreenLodingScreen::SetSceneName(std::string SceneName) {
    sceneName = std::move(SceneName);
}

void FadeScreenLodingScreen::NextScene() {
    // An empty name means none was handed over, and the current scene stays. The name is static,
    // so it is shared by all instances and outlives them.
    if (!sceneName.empty()) engine().LoadScene(sceneName);
}

// Both pictures must exist with an Image on them; a missing one raises MissingReference naming its
// path.
void FadeScreenLodingScreen::FadeTo(float alpha, float time) {
    for (const char* path : {"Panel/LoadingImg", "Panel/LoadingImg/Image"}) {
        Transform* t = transform().Find(path);
        if (t == nullptr) throw MissingReference(path);
        tween::Fade(flow::ComponentOn<Image>(t->object(), path), alpha, time);
    }
}

void FadeScreenLodingScreen::FadeOutLoadingScreen(float time) {
    FadeTo(0, time);
}
void FadeScreenLodingScreen::FadeInLoadingScreen(float time) {
    FadeTo(1, time);
}

}  // namespace sudsy
