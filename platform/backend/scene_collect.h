#pragma once
// The scene collector's parts.
#include "platform/backend/backend.h"

namespace sudsy::scene_collect {

// The canvases' images and labels, back to front, in screen pixels.
void CollectCanvases(Engine& engine, gfx::DrawList& list);

}  // namespace sudsy::scene_collect
