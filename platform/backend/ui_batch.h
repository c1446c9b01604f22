#pragma once
// The canvas as one stream of quads for the UI shader: shapes are distance functions of each
// quad's local pixel coordinates, icons and glyphs sample their atlases, horizontal and
// vertical fills cut the quad, radial fills are cut per pixel. CPU only.
#include <cstdint>
#include <vector>

#include "platform/backend/font.h"
#include "platform/backend/procedural.h"

namespace sudsy::backend {

// The shader's shape numbers.
enum class UiKind : int { Rect, RoundedRect, Circle, Ring, Star, Coin, Diamond, Icon, Text };

struct UiVertex {
    Vec2 position{0};  // pixels, origin bottom left
    Vec2 local{0};     // pixels from the shape's centre, before rotation
    Vec2 halfSize{0};  // the shape's, in pixels
    Vec2 uv{0};        // atlas (icons, glyphs)
    uint8_t color[4] = {};
    uint8_t color2[4] = {};  // gradient bottom
    uint8_t outlineColor[4] = {};
    Vec4 shape{0};  // kind, a, b, edge softness in pixels
    Vec4 extra{0};  // outline pixels, radial amount, radial start (radians), radial turn (0: none)
};

// A run of vertices that belongs to one UiDraw.
struct UiSpan {
    int first = 0;
    int count = 0;
};

class UiBatch {
public:
    void Build(const std::vector<UiDraw>& draws, const CanvasScaler& canvas, Vec2 screen,
               const FontAtlas& font, const IconAtlas& icons);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    // One span per draw, in order.
    const std::vector<UiSpan>& spans() const { return spans_; }
    float scale() const { return scale_; }

private:
    struct Quad;
    void AddImage(const UiDraw& draw, const IconAtlas& icons);
    void AddText(const UiDraw& draw, const FontAtlas& font);
    static UiVertex Base(const Quad& q);
    void Emit(const Quad& q);
    void EmitCover(const Quad& q, const std::vector<Vec2>& cover);

    std::vector<UiVertex> vertices_;
    std::vector<UiSpan> spans_;
    float scale_ = 1;
};

}  // namespace sudsy::backend
