#pragma once
// The roller layers level: the player drags a paint roller away from its anchor and the coat
// under it rolls out with the farthest distance reached. A coat rolled out to 94 % settles, the
// roller slides back for the second coat, and after that one the colour for the next play moves
// on, the camera pulls back and the before/after reveal and the level-complete screen follow.
#include <memory>
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Canvas;
class Image;
class Material;

class RollerController : public ComponentOf<RollerController> {
    SUDSY_COMPONENT(RollerController)
public:
    static constexpr int kLayers = 2;
    // Object 3 carries the roller's colour, and the last object is never coloured.
    static constexpr int kColourObjects = 5;
    static constexpr float kBlendPerUnit = 75;
    static constexpr float kLayerDoneAt = 94;
    static constexpr float kUnitsPerPixel = 0.0035f;

    // The box the roller's position is kept in.
    SUDSY_FIELD(float, xMin) = 0;
    SUDSY_FIELD(float, xMax) = 0;
    SUDSY_FIELD(float, yMin) = 0;
    SUDSY_FIELD(float, yMax) = 0;
    SUDSY_FIELD(float, zMin) = 0;
    SUDSY_FIELD(float, zMax) = 0;
    // The two coats, each a skinned mesh whose blend shape 0 rolls it out, with a kinematic body.
    SUDSY_FIELD(std::vector<Ref<Object>>, Layers);
    // The anchor the roll-out is measured from.
    SUDSY_FIELD(Ref<Object>, distanceobj);
    // Carries the preset tween played at each layer change.
    SUDSY_FIELD(Ref<Object>, roler);
    SUDSY_FIELD(std::vector<Ref<Object>>, colorschangeableobjects);
    SUDSY_FIELD(std::vector<std::shared_ptr<Material>>, paintmaterials);
    SUDSY_FIELD(std::vector<std::shared_ptr<Material>>, rollermaterials);
    SUDSY_FIELD(std::shared_ptr<Material>, rolermetalmaterial);
    SUDSY_FIELD(Ref<AudioSource>, paintsound);
    SUDSY_FIELD(int, noOfTask) = 3;
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(frame::RevealFields, reveal);
    SUDSY_FIELD(Ref<Object>, RollerForColor);
    // The canvas whose reference pixels drags are measured in, so a drag moves the roller as
    // far on every screen.
    SUDSY_FIELD(Ref<Canvas>, referenceCanvas);

    float incFactor = 1;

    void Start() override;
    void Update() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

    void zoomInCam();
    Sequence SceneComplete();
    void BeforeAfterFun();

    // The number of colours: the shortest of the three colour lists.
    int ColourCount() const;
    // The saved colour index, read as 0 when it is out of range.
    int ColourIndex() const;

    float blend() const { return blendvalue; }
    float farthest() const { return newDist; }
    int layer() const { return counter; }

private:
    void Colour(int k);
    void CompleteLayer(int layerIndex);
    void EndLayerChange();
    void AdvanceColour();

    float blendvalue = 0;
    float dis = 0;
    float newDist = 0;
    Vec3 lastMousePos{0};
    int counter = 0;
    bool layerDone[kLayers] = {};
    bool is_SceneComplete = false;
    bool pressOnUi_ = false;
};

void RegisterRollerControllerTypes(TypeRegistry& registry);

}  // namespace sudsy
