/*
 * Renders the regular and bold faces into one distance-field atlas and lays out text as quads that
 * sample it. FontAtlas::Shared builds the atlas once, on first use: it finds the files, renders
 * the glyphs, packs them and copies them into the image. LayoutText then decodes UTF-8, breaks
 * lines in atlas pixels and scales the result to screen pixels with y up. When loading fails the
 * atlas keeps an error message, and LayoutText returns no quads while loaded() is false.
 */
#include "platform/backend/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/backend/backend.h"

namespace sudsy::backend {
namespace {

constexpr const char* kSystemFontDirs[] = {"/usr/share/fonts/truetype/dejavu/",
                                           "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/"};

// A function-local static is constructed on first call, so the folder can be set even during
// another file's static initialisation.
std::string& GameFontDir() {
    static std::string dir;
    return dir;
}

// Searches for each file separately, so the regular and bold faces may come from different
// folders. Returns an empty string when no folder has a readable copy.
std::string FindFont(const char* file) {
    if (!GameFontDir().empty()) {
        const std::string path = GameFontDir() + "/" + file;
        if (std::ifstream(path).good()) return path;
    }
    for (const char* dir : kSystemFontDirs) {
        const std::string path = std::string(dir) + file;
        if (std::ifstream(path).good()) return path;
    }
    return "";
}

// A character outside this set, or one the face lacks, is drawn as '?' by Find. U+FFFD is in the
// set because DecodeUtf8 puts it in place of malformed bytes.
std::vector<uint32_t> AtlasCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                       0x20ACu, 0x2605u, 0x2713u, 0xFFFDu})
        cps.push_back(c);
    return cps;
}

// The face keeps its stbtt_fontinfo as raw bytes; LoadFace must have sized the vector before the
// pointer is used.
stbtt_fontinfo* Info(std::vector<unsigned char>& bytes) {
    return reinterpret_cast<stbtt_fontinfo*>(bytes.data());
}

// A rendered glyph waiting to be packed. Its pixels come from stb and must go back through
// stbtt_FreeSDF; they are null for a glyph with no outline, such as a space. The offsets run from
// the pen position on the baseline, with y down.
struct Bitmap {
    int face;
    uint32_t codepoint;
    int width, height, xoff, yoff;
    unsigned char* pixels;
};

}  // namespace

const FontAtlas& FontAtlas::Shared() {
    static const FontAtlas atlas = [] {
        FontAtlas a;
        const std::string regular = FindFont("DejaVuSans.ttf");
        const std::string bold = FindFont("DejaVuSans-Bold.ttf");
        // Both faces are required: if either is missing, neither is loaded.
        if (regular.empty() || bold.empty()) {
            a.error_ =
                "the DejaVu Sans fonts are missing (install fonts-dejavu-core); text is not drawn";
        } else {
            a.Load(regular, bold);
        }
        return a;
    }();
    return atlas;
}

bool FontAtlas::LoadFace(Face& face, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // stb keeps pointers into these bytes instead of copying them, so they must stay unchanged for
    // as long as the info is used.
    face.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    face.info.resize(sizeof(stbtt_fontinfo));
    if (face.data.empty() ||
        stbtt_InitFont(Info(face.info), face.data.data(),
                       stbtt_GetFontOffsetForIndex(face.data.data(), 0)) == 0) {
        error_ = "cannot read the font '" + path + "'; text is not drawn";
        return false;
    }
    stbtt_fontinfo* info = Info(face.info);
    // This scale turns font units into atlas pixels, the unit of every metric stored below.
    face.scale = stbtt_ScaleForPixelHeight(info, kFontPixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * face.scale;
    face.descent = static_cast<float>(descent) * face.scale;
    // The font's descent is negative below the baseline, so subtracting it adds to the height.
    face.lineHeight = static_cast<float>(ascent - descent + gap) * face.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(info, 'H', &x0, &y0, &x1, &y1);
    face.capHeight = static_cast<float>(y1) * face.scale;
    return true;
}

bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath) {
    if (!LoadFace(faces_[0], regularPath) || !LoadFace(faces_[1], boldPath)) return false;
    const std::vector<uint32_t> cps = AtlasCodepoints();
    std::vector<Bitmap> bitmaps;
    // The outline has value 128 and the field falls to 0 at kFontRange pixels outside it, just
    // where the padding ends. A range of 8, for example, would give 16 steps per pixel.
    const float distScale = 128.0f / kFontRange;
    for (int f = 0; f < 2; ++f) {
        stbtt_fontinfo* info = Info(faces_[f].info);
        for (uint32_t cp : cps) {
            // Index 0 means the face has no such glyph. U+FFFD is kept even then, and shows as the
            // face's missing-glyph shape.
            if (stbtt_FindGlyphIndex(info, static_cast<int>(cp)) == 0 && cp != 0xFFFDu) continue;
            Bitmap b{f, cp, 0, 0, 0, 0, nullptr};
            b.pixels =
                stbtt_GetCodepointSDF(info, faces_[f].scale, static_cast<int>(cp), kFontRange, 128,
                                      distScale, &b.width, &b.height, &b.xoff, &b.yoff);
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(info, static_cast<int>(cp), &advance, &lsb);
            // The entry is made even when there is no bitmap, so that a space still moves the pen.
            Glyph& g = faces_[f].glyphs[cp];
            g.advance = static_cast<float>(advance) * faces_[f].scale;
            bitmaps.push_back(b);
        }
        // Kerning between printable ASCII letters is what titles and numbers show.
        for (int a = 32; a < 127; ++a)
            for (int b = 32; b < 127; ++b)
                if (const int k = stbtt_GetCodepointKernAdvance(info, a, b); k != 0)
                    faces_[f].kerning[{static_cast<uint32_t>(a), static_cast<uint32_t>(b)}] =
                        static_cast<float>(k) * faces_[f].scale;
    }
    std::vector<stbrp_rect> rects;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        stbrp_rect r{};
        r.id = static_cast<int>(i);
        // The extra texel on the right and bottom separates neighbours, so filtered sampling at a
        // glyph's edge doesn't pick up the next one.
        r.w = bitmaps[i].pixels ? bitmaps[i].width + 1 : 0;
        r.h = bitmaps[i].pixels ? bitmaps[i].height + 1 : 0;
        rects.push_back(r);
    }
    int width = 1024, height = 512;
    // Each try starts again with an empty target of twice the height, from 512 up to 8192. One
    // node per texel of width lets the packer place rectangles without rounding their widths.
    for (;; height *= 2) {
        std::vector<stbrp_node> nodes(static_cast<size_t>(width));
        stbrp_context ctx;
        stbrp_init_target(&ctx, width, height, nodes.data(), static_cast<int>(nodes.size()));
        if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) != 0) break;
        if (height >= 8192) {
            error_ = "the font atlas does not fit; text is not drawn";
            for (Bitmap& b : bitmaps) stbtt_FreeSDF(b.pixels, nullptr);
            return false;
        }
    }
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (const stbrp_rect& r : rects) {
        Bitmap& b = bitmaps[static_cast<size_t>(r.id)];
        Glyph& g = faces_[b.face].glyphs[b.codepoint];
        if (b.pixels == nullptr) continue;
        for (int y = 0; y < b.height; ++y)
            std::copy_n(b.pixels + static_cast<size_t>(y) * b.width, b.width,
                        image_.pixels.begin() + static_cast<long>((r.y + y) * width + r.x));
        stbtt_FreeSDF(b.pixels, nullptr);
        g.visible = true;
        g.uv = {static_cast<float>(r.x) / static_cast<float>(width),
                static_cast<float>(r.y) / static_cast<float>(height),
                static_cast<float>(r.x + b.width) / static_cast<float>(width),
                static_cast<float>(r.y + b.height) / static_cast<float>(height)};
        // Flips stb's y-down offsets to y up: yoff -30 with height 40 spans from 10 below the
        // baseline to 30 above it. The first v in uv therefore belongs to the top edge, max.y.
        g.min = {static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.height))};
        g.max = {static_cast<float>(b.xoff + b.width), static_cast<float>(-b.yoff)};
    }
    return true;
}

const Glyph& FontAtlas::Find(uint32_t codepoint, bool bold) const {
    const auto& glyphs = faces_[bold ? 1 : 0].glyphs;
    auto it = glyphs.find(codepoint);
    if (it == glyphs.end()) it = glyphs.find('?');
    return it == glyphs.end() ? missing_ : it->second;
}

// Pairs without a stored value, including those beyond printable ASCII, get 0.
float FontAtlas::Kerning(uint32_t a, uint32_t b, bool bold) const {
    const auto& k = faces_[bold ? 1 : 0].kerning;
    const auto it = k.find({a, b});
    return it == k.end() ? 0 : it->second;
}

// A bad lead byte, a cut-off sequence or a wrong continuation byte gives one U+FFFD and skips a
// single byte, so decoding picks up again at the next valid lead byte.
std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Rejecting sequences that run past the end keeps the reads in the loop below within the
        // text.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2 82
        // AC starts as 2, becomes 0x82 and ends as 0x20AC.
        uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (n & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

// Kerning counts only between neighbours, just as LayoutText moves its pen, so the measured width
// matches the drawn line.
float Advance(const FontAtlas& font, const std::vector<uint32_t>& line, bool bold) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += font.Find(line[i], bold).advance;
        if (i + 1 < line.size()) w += font.Kerning(line[i], line[i + 1], bold);
    }
    return w;
}

// Breaks at newlines and, when wrapping, at the last space that keeps a line within `maxWidth`
// (atlas pixels); a word longer than the line stays whole.
std::vector<std::vector<uint32_t>> BreakLines(const FontAtlas& font,
                                              const std::vector<uint32_t>& cps, bool bold,
                                              bool wrap, float maxWidth) {
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(cp);
        // A space never triggers a break itself; the next visible character does, if the line is
        // then too wide.
        if (!wrap || cp == ' ' || Advance(font, lines.back(), bold) <= maxWidth) continue;
        auto& line = lines.back();
        const auto space = std::find(line.rbegin(), line.rend(), uint32_t(' '));
        if (space == line.rend()) continue;
        const auto cut = space.base();  // just after the space
        // The tail is copied before the erase, which also drops the space. If "big duck" overflows
        // at 'c', the lines become "big" and "duc", and 'k' joins the second. The push_back may
        // move the lines, so the reference must not be used after it.
        std::vector<uint32_t> rest(cut, line.end());
        line.erase(cut - 1, line.end());
        lines.push_back(std::move(rest));
    }
    return lines;
}

}  // namespace

TextLayout LayoutText(const FontAtlas& font, const TextStyle& style, float pixelsPerUnit,
                      Vec2 box) {
    TextLayout out;
    if (!font.loaded() || style.text.empty() || style.fontSize <= 0) return out;
    const bool bold = style.bold;
    const float k = style.fontSize * pixelsPerUnit / kFontPixelHeight;  // screen px per atlas px
    out.pixelsPerAtlasPixel = k;
    // Dividing the box width by k brings it into atlas pixels, the unit BreakLines measures in.
    const auto lines = BreakLines(font, DecodeUtf8(style.text), bold, style.wrap, box.x / k);
    out.lines = static_cast<int>(lines.size());
    const float lineH = font.lineHeight(bold) * k;
    const float n = static_cast<float>(lines.size());
    float baseline = 0;
    switch (style.valign) {
        case TextVAlign::Top:
            baseline = box.y - font.ascent(bold) * k;
            break;
        // Capitals sit centred: that reads as centred in buttons.
        case TextVAlign::Middle:
            // Finds the first line's baseline. With two lines, line height 40, capitals 20 and a
            // box 100 high, it is 50 + 20 - 10 = 60; the second is at 20, so the capitals span 20
            // to 80.
            baseline = box.y * 0.5f + (n - 1) * lineH * 0.5f - font.capHeight(bold) * k * 0.5f;
            break;
        case TextVAlign::Bottom:
            // Lifts the last baseline by the depth of the descenders, so they rest on the box's
            // bottom edge.
            baseline = (n - 1) * lineH - font.descent(bold) * k;
            break;
    }
    for (const auto& line : lines) {
        const float w = Advance(font, line, bold) * k;
        // Nothing is clipped: a centred line wider than the box starts at a negative x and sticks
        // out equally on both sides.
        float x = style.align == TextAlign::Left     ? 0
                  : style.align == TextAlign::Center ? (box.x - w) * 0.5f
                                                     : box.x - w;
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = font.Find(line[i], bold);
            if (g.visible)
                out.quads.push_back(
                    {Vec2(x, baseline) + g.min * k, Vec2(x, baseline) + g.max * k, g.uv});
            x += g.advance * k;
            if (i + 1 < line.size()) x += font.Kerning(line[i], line[i + 1], bold) * k;
        }
        baseline -= lineH;
    }
    return out;
}

}  // namespace sudsy::backend

namespace sudsy {

// Only stores the name, without checking the folder; FindFont falls back to the system folders for
// a file it can't open there.
void UseFontDirectory(const std::string& dir) {
    backend::GameFontDir() = dir;
}

}  // namespace sudsy
