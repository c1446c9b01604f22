#pragma once
// Text: a distance-field atlas of DejaVu Sans (regular and bold) made with stb_truetype, and
// the layout of a text box into glyph quads. CPU only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/procedural.h"

namespace sudsy::backend {

// Glyphs are rendered at this pixel height with a distance ramp of kFontRange texels.
inline constexpr float kFontPixelHeight = 48;
inline constexpr int kFontRange = 8;

struct Glyph {
    Vec4 uv{0};   // u0, v0 (the bitmap's top row), u1, v1
    Vec2 min{0};  // quad corners from the pen on the baseline, atlas pixels, y up
    Vec2 max{0};
    float advance = 0;  // atlas pixels
    bool visible = false;
};

class FontAtlas {
public:
    // The atlas made on first use and shared by every renderer of the process; when the font
    // files are missing it is empty and `error()` says why.
    static const FontAtlas& Shared();

    bool loaded() const { return !image_.pixels.empty(); }
    const std::string& error() const { return error_; }
    const GrayImage& image() const { return image_; }

    // The glyph for a code point ('?' stands in for ones the font lacks).
    const Glyph& Find(uint32_t codepoint, bool bold) const;
    float Kerning(uint32_t a, uint32_t b, bool bold) const;
    // Atlas pixels, per face.
    float ascent(bool bold) const { return faces_[bold].ascent; }
    float descent(bool bold) const { return faces_[bold].descent; }
    float lineHeight(bool bold) const { return faces_[bold].lineHeight; }
    float capHeight(bool bold) const { return faces_[bold].capHeight; }

    bool Load(const std::string& regularPath, const std::string& boldPath);

private:
    struct Face {
        std::vector<unsigned char> data;
        std::vector<unsigned char> info;  // stbtt_fontinfo, kept opaque here
        std::map<uint32_t, Glyph> glyphs;
        std::map<std::pair<uint32_t, uint32_t>, float> kerning;
        float scale = 1;
        float ascent = 0, descent = 0, lineHeight = 0, capHeight = 0;
    };
    bool LoadFace(Face& face, const std::string& path);
    Face faces_[2];
    GrayImage image_;
    std::string error_;
    Glyph missing_;
};

struct GlyphQuad {
    Vec2 min{0};  // pixels from the text box's bottom left
    Vec2 max{0};
    Vec4 uv{0};
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    float pixelsPerAtlasPixel = 1;
    int lines = 0;
};

// Lays out `style` in a box of `boxPixels`, its size given in pixels (fontSize * pixelsPerUnit).
TextLayout LayoutText(const FontAtlas& font, const TextStyle& style, float pixelsPerUnit,
                      Vec2 boxPixels);

// Code points of UTF-8 text; a broken sequence reads as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace sudsy::backend
