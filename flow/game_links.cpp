/*
 * Holds one set of links, built from the defaults on first use and replaced whole by SetGameLinks;
 * references from GameLinks see the replacement.
 */
#include "flow/game_links.h"

namespace sudsy {

namespace {
web::Links& Current() {
    static web::Links links = web::Links::Defaults();
    return links;
}
}  // namespace

void SetGameLinks(web::Links links) {
    Current() = std::move(links);
}

const web::Links& GameLinks() {
    return Current();
}

}  // namespace sudsy
