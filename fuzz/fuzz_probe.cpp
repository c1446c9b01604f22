/*
 * Gives scene text a component and an asset whose only purpose is to be filled in. Once
 * RegisterProbe has run, a scene can name the probe and set its fields, and each value goes
 * through the codec for that field's type. The types stay local to this code, so the registries
 * are the way to reach them.
 */
#include "fuzz/fuzz_probe.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/io/scene_file.h"

namespace sudsy::fuzz {
namespace {

// The smallest asset that still carries a value to parse; kind() returns the same word its maker
// is registered under.
struct FuzzColour : Asset {
    Color value;
    const char* kind() const override { return "fuzzcolour"; }
};

enum class Mood { kCalm, kBusy, kDone };

class FuzzProbe : public ComponentOf<FuzzProbe> {
    SUDSY_COMPONENT(FuzzProbe)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    Mood mood = Mood::kCalm;
    std::vector<float> weights;
    // A list of references combines two readers, one for the list and one for each element.
    std::vector<Ref<Object>> targets;
    Ref<Object> target;
    // A reference to a component rather than to an object; it can name another probe or this one.
    Ref<FuzzProbe> peer;
    std::shared_ptr<FuzzColour> colour;
};

const TypeInfo& FuzzProbe::Type() {
    static const TypeInfo t = TypeBuilder<FuzzProbe>("FuzzProbe")
                                  .Field("flag", &FuzzProbe::flag)
                                  .Field("count", &FuzzProbe::count)
                                  .Field("speed", &FuzzProbe::speed)
                                  .Field("label", &FuzzProbe::label)
                                  .Field("v2", &FuzzProbe::v2)
                                  .Field("v3", &FuzzProbe::v3)
                                  .Field("v4", &FuzzProbe::v4)
                                  .Field("turn", &FuzzProbe::turn)
                                  .Field("tint", &FuzzProbe::tint)
                                  .Field("mood", &FuzzProbe::mood)
                                  .Field("weights", &FuzzProbe::weights)
                                  .Field("targets", &FuzzProbe::targets)
                                  .Field("target", &FuzzProbe::target)
                                  .Field("peer", &FuzzProbe::peer)
                                  .Field("colour", &FuzzProbe::colour)
                                  .Build();
    return t;
}

// A resolver that finds nothing: the codec's Read takes one, though a colour refers to no object
// or asset.
struct NoScene : SceneResolver {
    Object* FindObject(const std::string&) override { return nullptr; }
    std::shared_ptr<Asset> FindAsset(const std::string&) override { return nullptr; }
};

}  // namespace

void RegisterProbe(TypeRegistry& registry) {
    registry.Add(FuzzProbe::Type());
    AssetKinds::Global().Add("fuzzcolour", [](const nlohmann::json& d) {
        auto c = std::make_shared<FuzzColour>();
        // Data without a value still makes an asset, with the colour left at its default.
        if (d.contains("value")) {
            NoScene none;
            FieldCodec<Color>::Read(c->value, d["value"], none);
        }
        return c;
    });
}

}  // namespace sudsy::fuzz
