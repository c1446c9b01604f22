/*
 * Turns the drag of a handle into the blend weight of its parent's mesh. Start finds the mesh, a
 * press switches on the handle's drag and clamp, and each physics step maps local z to a weight
 * until the end value is reached. Finish then passes control to the level.
 */
#include "levels/appliance/OnMouseClick.h"

#include "levels/appliance/MobileCleaningScript.h"
#include "levels/frame/frame.h"
#include "platform/core/engine.h"
#include "platform/render/animator.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

Object& ParentOf(Object& handle) {
    Transform* parent = handle.transform().parent();
    if (parent == nullptr) throw MissingReference("the parent of '" + handle.name + "'");
    return parent->object();
}

}  // namespace

const TypeInfo& OnMouseClick::Type() {
    static const TypeInfo t = Fields<OnMouseClick>("OnMouseClick").Build();
    return t;
}

void OnMouseClick::Start() {
    blend = &frame::Require<SkinnedMeshRenderer>(ParentOf(object()), "blend");
}

void OnMouseClick::OnMouseDown() {
    // A press that lands on a button is the button's.
    if (EventSystem::Current().IsPointerOverGameObject() || blend == nullptr) return;
    if (peels()) {
        Object& parent = ParentOf(object());
        Animator* hint = parent.GetComponent<Animator>();
        // The hint animator also marks the first press: once it is gone, later presses return here
        // and do not reset the weight to 0.
        if (hint == nullptr) return;
        engine().Destroy(hint);
        blend->SetBlendShapeWeight(0, 0);
    } else {
        blend->SetBlendShapeWeight(0, kFull);
    }
    frame::Require<LocalPosClamp>(object(), "OnMouseClick").SetEnabled(true);
    frame::Require<DragTranslate>(object(), "OnMouseClick").SetEnabled(true);
}

void OnMouseClick::FixedUpdate() {
    if (blend == nullptr) return;
    const float w = blend->GetBlendShapeWeight(0);
    const float z = transform().localPosition().z;
    if (peels()) {
        // The weight read is the one set a step earlier: z 2.5 gives 50, z 5 gives 100, and the
        // next step finishes.
        if (w < kFull)
            blend->SetBlendShapeWeight(0, z * kWeightPerUnit);
        else
            Finish(kFull);
    } else {
        if (w > 0)
            blend->SetBlendShapeWeight(0, z * kWeightPerUnit);
        else
            Finish(0);
    }
}

void OnMouseClick::Finish(float weight) {
    // Pins the end value, since a handle pulled to z 5.2 asks for 104.
    blend->SetBlendShapeWeight(0, weight);
    SetEnabled(false);
    if (peels())
        h->CleaningTask();
    else
        h->USBTask();
    engine().Destroy(&object());
}

}  // namespace sudsy
