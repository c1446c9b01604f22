#pragma once
// The game's web links (privacy policy, promotion store pages) as the app read them from the
// links settings: the one source the loading scene takes its addresses from.
#include "platform/web/web.h"

namespace sudsy {

void SetGameLinks(web::Links links);
// The built-in links until the app sets them.
const web::Links& GameLinks();

}  // namespace sudsy
