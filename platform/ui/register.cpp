/*
 * Adds the UI component types to a given registry and the "sprite" kind, built by MakeSprite, to
 * the global asset kinds.
 */
#include "platform/io/scene_file.h"
#include "platform/ui/ui.h"

namespace sudsy {

void RegisterUiTypes(TypeRegistry& registry) {
    registry.Add(Canvas::Type());
    registry.Add(RectTransform::Type());
    registry.Add(Image::Type());
    registry.Add(Text::Type());
    registry.Add(Button::Type());
    registry.Add(EventTrigger::Type());
    AssetKinds::Global().Add(
        "sprite", [](const nlohmann::json& d) -> std::shared_ptr<Asset> { return MakeSprite(d); });
}

}  // namespace sudsy
