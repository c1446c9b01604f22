#pragma once
// The amount written on the payout picture: sprites carry no text, so the label follows which
// picture the level-complete screen shows (the 300 one, or the 900 one after a claimed bonus).
#include <memory>
#include <string>

#include "platform/core/type.h"

namespace sudsy {

class Image;
class Sprite;

class PayoutLabel : public ComponentOf<PayoutLabel> {
    SUDSY_COMPONENT(PayoutLabel)
public:
    Ref<Image> picture;
    std::shared_ptr<Sprite> bonus;  // the picture's sprite once the bonus is claimed
    std::string normalText = "+300";
    std::string bonusText = "+900";

    void Update() override;
};

}  // namespace sudsy
