// The fading loading overlay, built in code: it is driven by whatever scene carries it.
#include "tests/flow/flow_fixture.h"

namespace sudsy::test {
namespace {

// Builds a scene with a fill bar, an overlay and its two pictures. The overlay component is given
// nothing but the name of the scene to load, so it has to find the bar and the pictures by itself.
class FadeOverlayTest : public FlowTest {
protected:
    FadeOverlayTest() {
        StandInScene("After Overlay");
        StandInScene("Overlay");
        // Loaded before anything is created, so that the objects below belong to the running
        // scene.
        engine->LoadSceneNow("Overlay");
        Object& canvas = engine->CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& barObject = engine->CreateObject("bar", &canvas.transform());
        barObject.AddComponent<RectTransform>();
        bar = &barObject.AddComponent<Image>();
        bar->SetFillAmount(0);
        Object& o = engine->CreateObject("Overlay", &canvas.transform());
        o.AddComponent<RectTransform>();
        Object& panel = engine->CreateObject("Panel", &o.transform());
        Object& img = engine->CreateObject("LoadingImg", &panel.transform());
        Object& inner = engine->CreateObject("Image", &img.transform());
        picture = &img.AddComponent<Image>();
        innerPicture = &inner.AddComponent<Image>();
        overlay = &o.AddComponent<FadeScreenLodingScreen>();
        overlay->SetSceneName("After Overlay");
    }
    // The engine owns these components. They go with the Overlay scene, so tests read them only
    // before the next scene loads.
    Image* bar = nullptr;
    Image* picture = nullptr;
    Image* innerPicture = nullptr;
    FadeScreenLodingScreen* overlay = nullptr;
};

TEST_F(FadeOverlayTest, FillsAFramePacedBarPausesAtThreeQuartersAndLoadsTwoSecondsLater) {
    // The bar gains about 0.01 a frame whatever the clock says, so it reaches three quarters at
    // frame 75 and no sequence runs before that.
    Frames(74);
    EXPECT_EQ(engine->RunningSequences(*overlay), 0);
    Frames(1);
    EXPECT_GT(bar->fillAmount(), 0.74f);
    EXPECT_EQ(engine->RunningSequences(*overlay), 1);
    const float paused = bar->fillAmount();
    // The bar stands still for one second: 59 frames fall inside it, and the next two carry the
    // bar past its end.
    Frames(59);
    EXPECT_FLOAT_EQ(bar->fillAmount(), paused);
    Frames(2);
    EXPECT_GT(bar->fillAmount(), paused);
    EXPECT_EQ(engine->sceneName(), "Overlay");
    // By now 61 frames of the two seconds have passed. The remaining 59 fit into 1.1 s, about 66
    // frames.
    EXPECT_TRUE(RunUntilScene("After Overlay", 1.1f));
    EXPECT_TRUE(log.Contains("enter"));
}

TEST_F(FadeOverlayTest, AFullBarNeverStartsThePause) {
    bar->SetFillAmount(1);
    // If a full bar did start the pause, the load would follow after about two seconds, so three
    // are enough to see it.
    Seconds(3);
    EXPECT_EQ(engine->sceneName(), "Overlay");
    EXPECT_FALSE(log.Contains("testing"));
}

TEST_F(FadeOverlayTest, WithoutASceneNameNothingLoads) {
    overlay->SetSceneName("");
    // The load would be due at about 3.25 s: 1.25 s to fill the bar to three quarters, then two
    // more.
    Seconds(4);
    EXPECT_EQ(engine->sceneName(), "Overlay");
}

TEST_F(FadeOverlayTest, FadesBothPictures) {
    // Both fades together take 72 frames, fewer than the 75 at which the bar starts its pause, so
    // the scene stays in place.
    overlay->FadeOutLoadingScreen(0.5f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(picture->alpha(), 0);
    EXPECT_FLOAT_EQ(innerPicture->alpha(), 0);
    overlay->FadeInLoadingScreen(0.5f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(picture->alpha(), 1);
    EXPECT_FLOAT_EQ(innerPicture->alpha(), 1);
}

}  // namespace
}  // namespace sudsy::test
