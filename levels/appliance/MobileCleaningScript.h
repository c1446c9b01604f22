#pragma once
// The mobile phone level: a toothpick scrapes the dirt blobs out of the phone's openings while
// the player holds a button, the player peels the old screen protector off, rubs the screen clean
// with a sponge, drags a new protector on and pushes the charging plug in; then the screen lights
// up, confetti flies, and the before/after reveal and the hand-off follow. Five tasks, a fifth of
// the bar each; most end on tween completions and on calls from the drag handles.
#include <memory>
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/type.h"

namespace sudsy {

class CoverageCounterComponent;
class Image;
class Material;
class ParticleSystem;
class PathFollower;
class PathTrack;
class SkinnedMeshRenderer;

class MobileCleaningScript : public ComponentOf<MobileCleaningScript> {
    SUDSY_COMPONENT(MobileCleaningScript)
public:
    static constexpr float kBlobGone = 100;
    static constexpr uint32_t kScreenDustBelow = 15200;
    static constexpr float kPlugInZ = -9.1f;

    Vec3 protectorStartPos{0};
    // Its child 0 is spun on entry.
    SUDSY_FIELD(Ref<Object>, Toothpick);
    // The hold button of the dirt stages.
    SUDSY_FIELD(Ref<Object>, mainButton);
    // Child i is the blob of stage i: blend shape 0 shrinks it, a Speed, its path as child 0.
    SUDSY_FIELD(Ref<Object>, DirtParent);
    SUDSY_FIELD(Ref<Object>, ProtectorDrag);
    SUDSY_FIELD(Ref<Object>, ProtectorDrag2);
    SUDSY_FIELD(Ref<Object>, Protector);
    SUDSY_FIELD(Ref<PathFollower>, pf);
    SkinnedMeshRenderer* currentBlend = nullptr;
    // One camera view per dirt stage.
    SUDSY_FIELD(std::vector<Ref<Object>>, views);
    SUDSY_FIELD(Ref<Object>, view5);
    SUDSY_FIELD(Ref<Object>, view6);
    SUDSY_FIELD(Ref<Object>, view7);
    PathTrack* currentPath = nullptr;
    // The sponge's brush; its painting is switched on for the screen.
    SUDSY_FIELD(Ref<Object>, Paint);
    // Child 1 holds its bubbles.
    SUDSY_FIELD(Ref<Object>, Sponge);
    // The screen dust's counter.
    SUDSY_FIELD(Ref<CoverageCounterComponent>, p);
    SUDSY_FIELD(Ref<Object>, ScreenDust);
    SUDSY_FIELD(Ref<Object>, USB);
    SUDSY_FIELD(Ref<Object>, screenOn);
    SUDSY_FIELD(Ref<Object>, Confetti);
    std::shared_ptr<Material> screenMat;
    SUDSY_FIELD(Ref<ParticleSystem>, shineFx);
    SUDSY_FIELD(Ref<ParticleSystem>, electricFx);
    SUDSY_FIELD(int, noOfTask) = 5;
    SUDSY_FIELD(Ref<Image>, fill);
    float incFactor = 0.2f;
    SUDSY_FIELD(frame::RevealFields, reveal);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Starts stage `counter`, or ends the first task after the last one.
    void SetRound();
    void MainButtonPressed();
    void MainButtonReleased();
    void MoveToNextTask();
    // The peel handle is done.
    void CleaningTask();
    // The new protector is on.
    void USBTask();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // The dirt stages: as many as there are both views and blobs.
    int stageCount() const;
    int stage() const { return counter; }
    bool holding() const { return isPressed; }
    bool screenLive() const { return isPaint; }
    bool plugLive() const { return usb; }

private:
    void Stages();
    void Screen();
    void Plug();
    // A camera move to a view: position and rotation, 1 s, the default ease.
    void ViewMove(Object& view, std::function<void()> onArrive, float delay = 0);
    Object& Blob() const;

    bool isPressed = false;
    bool usb = false;
    int counter = 0;
    int moveCounter = 0;
    bool isPaint = false;
};

void RegisterMobileCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
