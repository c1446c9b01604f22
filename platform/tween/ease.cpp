// The ease curves. The standard ones come from glm's easing functions.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/easing.hpp>

#include <algorithm>
#include <cmath>

#include "platform/tween/tween.h"

namespace sudsy {

namespace {

// Overshoot for the three Back eases when the caller passes NaN as param.
constexpr float kBackOvershoot = 1.70158f;
// Leg count for Flash when param is NaN.
constexpr int kFlashLegs = 3;

// Legs alternate start -> end -> start ...; an odd count ends on the end.
float FlashValue(float t, float param) {
    // param is rounded to the nearest whole number and raised to at least 1, so 0 or a negative
    // value gives a single leg, which is the same as linear.
    int legs = std::isnan(param) ? kFlashLegs : std::max(1, static_cast<int>(std::lround(param)));
    // An even count would finish back at the start, so 2 becomes 3 and 4 becomes 5.
    if (legs % 2 == 0) ++legs;
    const float u = t * static_cast<float>(legs);
    // With 3 legs and t = 0.4, u is 1.2: leg 1, a fifth of the way through, running backward, so
    // the result is 0.8. The min keeps u inside the last leg should rounding bring it up to legs.
    const int leg = std::min(static_cast<int>(u), legs - 1);
    const float f = u - static_cast<float>(leg);
    return leg % 2 == 0 ? f : 1.0f - f;
}

}  // namespace

// Maps progress t to eased progress. param is the overshoot for the Back eases and the leg count
// for Flash, with NaN meaning the default; the other eases ignore it. A NaN t gives 0, because the
// first test is written as a negation. Results between the ends may leave the 0 to 1 range, as
// with Back and Elastic.
float EaseValue(Ease ease, float t, float param) {
    // Every ease starts exactly at 0 and ends exactly at 1.
    if (!(t > 0.0f)) return 0.0f;
    // Returning here also spares the curves from rounding that could stop a tween just short of
    // its end value.
    if (t >= 1.0f) return 1.0f;
    const float o = std::isnan(param) ? kBackOvershoot : param;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return glm::sineEaseIn(t);
        case Ease::OutSine:
            return glm::sineEaseOut(t);
        case Ease::InOutSine:
            return glm::sineEaseInOut(t);
        case Ease::InQuad:
            return glm::quadraticEaseIn(t);
        case Ease::OutQuad:
            return glm::quadraticEaseOut(t);
        case Ease::InOutQuad:
            return glm::quadraticEaseInOut(t);
        case Ease::InCubic:
            return glm::cubicEaseIn(t);
        case Ease::OutCubic:
            return glm::cubicEaseOut(t);
        case Ease::InOutCubic:
            return glm::cubicEaseInOut(t);
        case Ease::InQuart:
            return glm::quarticEaseIn(t);
        case Ease::OutQuart:
            return glm::quarticEaseOut(t);
        case Ease::InOutQuart:
            return glm::quarticEaseInOut(t);
        case Ease::InQuint:
            return glm::quinticEaseIn(t);
        case Ease::OutQuint:
            return glm::quinticEaseOut(t);
        case Ease::InOutQuint:
            return glm::quinticEaseInOut(t);
        case Ease::InExpo:
            return glm::exponentialEaseIn(t);
        case Ease::OutExpo:
            return glm::exponentialEaseOut(t);
        case Ease::InOutExpo:
            return glm::exponentialEaseInOut(t);
        case Ease::InCirc:
            return glm::circularEaseIn(t);
        case Ease::OutCirc:
            return glm::circularEaseOut(t);
        case Ease::InOutCirc:
            return glm::circularEaseInOut(t);
        case Ease::InElastic:
            return glm::elasticEaseIn(t);
        case Ease::OutElastic:
            return glm::elasticEaseOut(t);
        case Ease::InOutElastic:
            return glm::elasticEaseInOut(t);
        case Ease::InBack:
            return glm::backEaseIn(t, o);
        case Ease::OutBack:
            return glm::backEaseOut(t, o);
        case Ease::InOutBack:
            return glm::backEaseInOut(t, o);
        case Ease::InBounce:
            return glm::bounceEaseIn(t);
        case Ease::OutBounce:
            return glm::bounceEaseOut(t);
        // The halves meet at 0.5: at t = 0.5 the second gives 0.5 * 0 + 0.5, and the first
        // approaches 0.5 * (1 - 0) from below.
        case Ease::InOutBounce:
            // NOTE: glm's own in-out bounce starts its first half at 0.5; built from its out
            // bounce instead.
            return t < 0.5f ? 0.5f * (1.0f - glm::bounceEaseOut(1.0f - 2.0f * t))
                            : 0.5f * glm::bounceEaseOut(2.0f * t - 1.0f) + 0.5f;
        case Ease::Flash:
            // Takes the raw param, not o, so that NaN selects the default leg count rather than
            // the overshoot.
            return FlashValue(t, param);
    }
    // Reached only by a value outside the cases above, such as one cast from a number; it behaves
    // as linear.
    return t;
}

}  // namespace sudsy
