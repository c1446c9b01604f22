/*
 * Rewrites the text on its own object on every update from the sprite the payout picture shows at
 * that moment, so nothing has to tell the label when the bonus is claimed.
 */
#include "flow/payout_label.h"

#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& PayoutLabel::Type() {
    static const TypeInfo t = TypeBuilder<PayoutLabel>("PayoutLabel")
                                  .Field("picture", &PayoutLabel::picture)
                                  .Field("bonus", &PayoutLabel::bonus)
                                  .Field("normalText", &PayoutLabel::normalText)
                                  .Field("bonusText", &PayoutLabel::bonusText)
                                  .Build();
    return t;
}

void PayoutLabel::Update() {
    if (Text* label = object().GetComponent<Text>())
        label->text = picture->sprite == bonus ? bonusText : normalText;
}

}  // namespace sudsy
