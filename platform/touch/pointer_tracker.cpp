#include "platform/input/input.h"
#include "platform/touch/touch.h"

namespace sudsy::touch_detail {

bool PointerTracker::Update(Vec2& previous, Vec2& current) {
    const Input& input = Input::Current();
    if (!input.GetMouseButton(0)) {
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
