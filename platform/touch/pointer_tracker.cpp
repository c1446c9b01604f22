#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/touch/touch.h"
#include "platform/ui/ui.h"

namespace sudsy::touch_detail {

bool PointerTracker::Update(Vec2& previous, Vec2& current) {
    const Input& input = Input::Current();
    // A hold that began on a button belongs to the UI, not to the tool.
    const EventSystem* ui = Engine::Current().FindService<EventSystem>();
    if (!input.GetMouseButton(0) || (ui != nullptr && ui->holdBeganOverUi())) {
        tracking_ = false;
        return false;
    }
    current = input.mousePosition();
    // A new press, or a drag picked up halfway, starts from where the pointer is now.
    if (!tracking_ || input.GetMouseButtonDown(0)) {
        tracking_ = true;
        last_ = current;
        return false;
    }
    previous = last_;
    last_ = current;
    return true;
}

}  // namespace sudsy::touch_detail
