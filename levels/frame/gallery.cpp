/*
 * Gives the level controllers small gallery helpers: saved award flags switch on the matching
 * buttons, the event system's selected object supplies the chosen tool's name, and closing goes
 * through the level-complete screen.
 */
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

namespace sudsy::frame {

namespace {
// Which gallery button each award picture unlocks.
struct Unlock {
    const char* picture;
    int button;
};
constexpr Unlock kUnlocks[] = {{"FS1", 1}, {"FS2", 3}, {"FS3", 4}};
}  // namespace

bool Unlocked(const char* picture) {
    // The flag is stored as a float, and the picture counts as unlocked from 1 up: 0.5 is still
    // locked.
    return Prefs::Current().GetFloat(picture) >= 1;
}

// A locked picture's button is left as it was, not switched off.
void UnlockGallery(std::vector<Ref<Button>>& mygalleryButtons) {
    for (const Unlock& u : kUnlocks)
        if (Unlocked(u.picture))
            RequireItem(mygalleryButtons, u.button, "mygalleryButtons").interactable = true;
}

std::string ChosenTool() {
    // Nothing selected gives an empty name.
    const Object* selected = EventSystem::Current().currentSelectedGameObject();
    return selected != nullptr ? selected->name : std::string();
}

void CloseGallery() {
    LevelCompleteScript* screen = LevelCompleteScript::i.get();
    if (screen == nullptr) throw MissingReference("LevelCompleteScript.i");
    screen->CrossBtn();
}

Object& RequireChild(Object& object, int index, std::string_view field) {
    Transform* child = object.transform().GetChild(index);
    if (child == nullptr)
        throw MissingReference(std::string(field) + " (child " + std::to_string(index) + ")");
    return child->object();
}

}  // namespace sudsy::frame
