#pragma once
// A self-contained loading overlay: fills the active "bar" by a step per frame, pauses near
// three quarters, loads the scene handed to it, and fades its loading pictures.
#include <string>

#include "platform/core/type.h"

namespace sudsy {

class FadeScreenLodingScreen : public ComponentOf<FadeScreenLodingScreen> {
    SUDSY_COMPONENT(FadeScreenLodingScreen)
public:
    Ref<Object> fillbar;  // not read: the bar is found by name
    float speed = 0;      // not read
    static std::string sceneName;

    void Start() override;
    void Update() override;

    void SetSceneName(std::string SceneName);
    void NextScene();
    void FadeOutLoadingScreen(float time);
    void FadeInLoadingScreen(float time);
    Sequence play_it();

private:
    void FadeTo(float alpha, float time);

    bool show_it = false;
    bool go_next = false;
    bool fill_bar = false;
    bool isFilling = false;
    int isStep = 0;
};

}  // namespace sudsy
