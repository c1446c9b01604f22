/*
 * Strict threshold tests on a ratio, which reach Once only after their other conditions hold, and
 * two setup helpers for level controllers.
 */
#include "levels/frame/frame.h"

namespace sudsy::frame {

bool PassBelow(float ratio, float threshold, bool paintEnabled, bool& onceFlag) {
    return paintEnabled && ratio < threshold && Once(onceFlag);
}

bool PassBelowNonZero(float ratio, float threshold, bool& onceFlag) {
    // Zero is turned away because a counter reads 0 until its first count.
    return ratio != 0 && ratio < threshold && Once(onceFlag);
}

bool PassAbove(float ratio, float threshold, bool& onceFlag) {
    return ratio > threshold && Once(onceFlag);
}

float IncFactor(int noOfTask) {
    // Two tasks give 0.5 each; the count must not be 0.
    return 1.0f / static_cast<float>(noOfTask);
}

void SchedulePaintEnabler(Component& controller, const std::string& enablerOp, float delay) {
    controller.engine().Invoke(controller, enablerOp, delay);
}

}  // namespace sudsy::frame
