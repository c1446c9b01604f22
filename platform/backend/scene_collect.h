#pragma once
// The scene collector's parts.
#include "platform/backend/backend.h"

namespace sudsy::scene_collect {

// The canvases' images and labels, back to front, in screen pixels.
// The UI is laid out on the game's screen (the input's size); a picture of another size (an
// offscreen screenshot) scales it to fit.
void CollectCanvases(Engine& engine, Vec2 screenSize, gfx::DrawList& list);

// The ads package's banner, cards and consent prompt, in front of everything.
void CollectAdOverlay(Vec2 screenSize, gfx::DrawList& list);

}  // namespace sudsy::scene_collect
