/*
 * Holds the GLSL ES 3.00 sources for five passes: sky, lit meshes with their layers, shadow depth,
 * particles and UI shapes. Each pass is a vertex and fragment pair whose out and in variables must
 * agree in name and type. Attribute locations are fixed in the text, so the vertex data set up by
 * the renderer has to follow the same numbers, and uniforms are found by their spelling. The mesh
 * pass reads the depth that the shadow pass wrote, so that one must be drawn first. The version
 * directive has to open each string, because GLSL ES accepts nothing before it.
 */
#include "platform/backend/shaders.h"

namespace sudsy::backend::shaders {

// A full-screen triangle with the background's vertical gradient.
const char* const kSkyVertex = R"(#version 300 es
out float vT;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vT = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision mediump float;
uniform vec3 uTop;
uniform vec3 uBottom;
in float vT;
out vec4 outColor;
void main() {
    outColor = vec4(mix(uBottom, uTop, smoothstep(0.0, 1.0, vT)), 1.0);
}
)";

// Lighting works in world space, so position and normal leave here untransformed by the camera.
// The normal keeps its length; the fragment stage normalises it after interpolation. A mesh with
// zero normals gets no shadow offset instead of a division by zero. vShadow drops w without
// dividing by it, so uWorldToShadow must be an affine matrix, as for a directional light, and must
// map the lit area to 0 to 1, since the fragment stage treats points beyond that as lit. A pass
// that redraws a surface must use the same matrices, or its depths stop matching.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uWorldToShadow;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
// Layers redraw the same triangles over their surface: equal depths must come out equal.
invariant gl_Position;
void main() {
    vec4 world = uWorld * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    // Looked up a little off the surface, so a surface does not shadow itself in its own
    // depth's grain.
    float len = length(vNormal);
    vec3 offset = len > 0.0 ? vNormal / len * uShadowNormalOffset : vec3(0.0);
    vShadow = (uWorldToShadow * vec4(world.xyz + offset, 1.0)).xyz;
    gl_Position = uViewProjection * world;
}
)";

// Draws a surface when uLayerLook is -1, otherwise one layer over it, whose colour comes from
// uLayer. Colours leave with straight alpha except liquid and wet layers, which leave
// premultiplied, so the blend mode must follow the layer's look. A wet texel packs its tick plus
// one into RGB: (0, 1, 5) is 256 + 5 - 1 = 260. At uWetNow 300 its age is 40; with a drying time
// of 100 it stays fully wet until 50 and then fades. Blending such bytes would give false ticks,
// hence texelFetch. Foam divides by uLayerOpacity only because the shared multiplication follows.
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
uniform vec3 uCamera;
uniform vec3 uKeyDir;
uniform vec3 uKeyColor;
uniform vec3 uFillDir;
uniform vec3 uFillColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uBgTop;
uniform vec3 uBgBottom;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLook;        // 0 plastic, 1 metal, 2 glass, 3 cloth, 4 unlit
uniform float uSmooth;
uniform int uPattern;     // SurfacePattern: 0 none, 1 tiles, 2 checker, 3 stripes, 4 speckle,
                          // 5 grime, 6 bubbles, 7 weave
uniform vec4 uPatternColor;
uniform float uPatternScale;
uniform int uLayerLook;   // -1: the surface itself; 0 plain, 1 dirt, 2 foam, 3 liquid, 4 grime,
                          // 5 wet
uniform float uLayerOpacity;
uniform vec4 uLayerTint;  // the layer's starting colour
uniform float uDetailScale;
uniform float uWetNow;    // wet: the layer's tick now
uniform float uWetDry;    // wet: ticks from wet to dry
uniform sampler2D uLayer;
uniform sampler2D uDetail;
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform float uShadowRadius;  // the filter's reach in the map's [0, 1]
uniform float uShadowBias;
out vec4 outColor;

vec3 Sky(vec3 dir) {
    float t = clamp(dir.y * 0.5 + 0.5, 0.0, 1.0);
    vec3 above = mix(uBgBottom, uBgTop, smoothstep(0.5, 1.0, t));
    return mix(uGroundAmbient * 1.2, above, smoothstep(0.42, 0.52, t));
}

// The share of the key light that reaches here: filtered taps over a disc, turned a
// different way at each pixel, so the shadow's edge is a soft ramp rather than stairs or
// ghost copies.
const vec2 kDisc[12] = vec2[12](
    vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
    vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
    vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));
float KeyLight() {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float turn = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    mat2 r = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    float sum = 0.0;
    for (int i = 0; i < 12; ++i) {
        vec2 at = p.xy + r * kDisc[i] * uShadowRadius;
        sum += texture(uShadowMap, vec3(at, p.z - uShadowBias));
    }
    return sum / 12.0;
}

float PatternWeight(vec2 uv) {
    vec2 p = uv * uPatternScale;
    if (uPattern == 1) {
        vec2 f = abs(fract(p) - 0.5);
        float edge = 0.5 - max(f.x, f.y);
        float w = fwidth(p.x) + fwidth(p.y);
        return 1.0 - smoothstep(0.03, 0.03 + w, edge);
    }
    if (uPattern == 2) return mod(floor(p.x) + floor(p.y), 2.0);
    if (uPattern == 3) {
        float w = fwidth(p.x);
        float f = fract(p.x);
        return smoothstep(0.5 - w, 0.5 + w, f) * (1.0 - smoothstep(1.0 - w, 1.0, f));
    }
    if (uPattern == 4) return smoothstep(0.6, 0.72, texture(uDetail, p * 0.25).r);
    if (uPattern == 5) return smoothstep(0.42, 0.62, texture(uDetail, p * 0.2).r);
    if (uPattern == 6) return smoothstep(0.5, 0.8, texture(uDetail, p * 0.2).g);
    if (uPattern == 7) {
        vec2 s = abs(sin(p * 6.2831853 * 4.0));
        return 0.35 * max(s.x, s.y) * (1.0 - 0.5 * min(s.x, s.y));
    }
    return 0.0;
}

// Detail laid on in world space from three sides, so its grain keeps one size however the
// UVs stretch.
vec4 Detail(vec3 p, vec3 n) {
    vec3 w = pow(abs(n), vec3(4.0));
    w /= w.x + w.y + w.z;
    return texture(uDetail, p.yz) * w.x + texture(uDetail, p.xz) * w.y +
           texture(uDetail, p.xy) * w.z;
}

// The normal of a surface raised by `height` (world units) here, from the height's change
// across the pixel: relief without a normal map.
vec3 Raised(vec3 n, float height) {
    vec3 dx = dFdx(vWorld), dy = dFdy(vWorld);
    vec3 r1 = cross(dy, n), r2 = cross(n, dx);
    float det = dot(dx, r1);
    if (abs(det) < 1e-12) return n;
    vec3 grad = sign(det) * (dFdx(height) * r1 + dFdy(height) * r2);
    return normalize(abs(det) * n - grad);
}

// How wet a texel of a wet layer still is, its stamp read whole (stamps do not filter).
float WetTexel(ivec2 at, ivec2 size, float dryAt) {
    vec4 s = texelFetch(uLayer, clamp(at, ivec2(0), size - 1), 0);
    if (s.a < 0.5) return 0.0;
    vec3 b = floor(s.rgb * 255.0 + 0.5);
    float age = uWetNow - (b.r * 65536.0 + b.g * 256.0 + b.b - 1.0);
    if (age < 0.0) return 0.0;
    return 1.0 - smoothstep(dryAt * 0.5, dryAt, age);
}

// The wetness here: each of the four nearest texels dried on its own, then blended, so the
// film's edge is as soft as a filtered layer's.
float Wetness(vec2 uv, float dryAt) {
    ivec2 size = textureSize(uLayer, 0);
    vec2 t = uv * vec2(size) - 0.5;
    ivec2 i = ivec2(floor(t));
    vec2 f = t - floor(t);
    float a = mix(WetTexel(i, size, dryAt), WetTexel(i + ivec2(1, 0), size, dryAt), f.x);
    float b = mix(WetTexel(i + ivec2(0, 1), size, dryAt), WetTexel(i + ivec2(1, 1), size, dryAt),
                  f.x);
    return mix(a, b, f.y);
}

// Lifts highlights toward white without a hard clip, so bright surfaces keep their shading.
vec3 SoftClip(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + over / (1.0 + over / 0.2);
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCamera - vWorld);
    vec4 base = uColor;
    int look = uLook;
    float smoothness = uSmooth;
    float specular = 1.0;
    float occlusion = 1.0;  // crevices between bubbles and grain keep less of the light
    float wet = 0.0;        // a water film's extra sheen
    if (uLayerLook >= 0) {
        base = texture(uLayer, vUv);
        // Most of a wet layer has never been wetted: leave before any of the work below.
        if (uLayerLook == 5 && base.a <= 0.0) discard;
        vec3 p = vWorld * uDetailScale;
        vec4 d = Detail(p, n);
        look = 0;
        if (uLayerLook == 5) {
            // Patches a few grains across dry before the rest, whichever way the surface faces.
            float spots = Detail(p * 0.31 + 0.37, n).r;
            base = vec4(uLayerTint.rgb, Wetness(vUv, uWetDry * (0.55 + 0.45 * spots)));
        }
        if (uLayerLook == 1 || uLayerLook == 4) {
            // Grime in blotches several grains across: darker, browner patches and lighter,
            // dustier ones, so a coat reads as dirt that built up, not a flat paint.
            // Two scales that never line up, so the blotches do not repeat in a grid.
            float blotch = smoothstep(0.25, 0.75, Detail(p * 0.23 + 0.37, n).r * 0.6 +
                                                      Detail(p.zxy * 0.097 + 0.61, n).r * 0.4);
            vec3 tint = uLayerLook == 4 ? uLayerTint.rgb : base.rgb;
            vec3 dark = tint * vec3(0.66, 0.6, 0.54);
            vec3 dusty = mix(tint, vec3(dot(tint, vec3(0.333))), 0.15) * 1.05;
            vec3 grime = mix(dark, dusty, blotch) * (0.9 + 0.2 * d.r);
            if (uLayerLook == 4) {
                // Red says how much of the heavy coat is left; without it a thin film remains.
                float heavy = clamp(base.r / max(uLayerTint.r, 0.01), 0.0, 1.0);
                base.a *= mix(0.3, 1.0, heavy);
            }
            base.rgb = grime;
            base.a *= clamp(0.78 + 0.3 * (1.0 - blotch) + 0.3 * d.r, 0.0, 1.0);
            n = Raised(n, d.r * 0.003 / uDetailScale);
            occlusion = 0.9 + 0.1 * d.r;
            smoothness = 0.1;
            specular = 0.15;
        } else if (uLayerLook == 2) {
            // Foam is bubbles: a height that catches the light, and where the foam is thin
            // only its tallest bubbles are left.
            float h = d.g;
            float cover = base.a * uLayerOpacity;
            float keep = smoothstep(-0.06, 0.06, cover - (1.0 - h) * 0.75) * min(cover * 3.0, 1.0);
            base.rgb = mix(base.rgb, vec3(1.0), 0.4) * 1.1;
            base.a = keep / max(uLayerOpacity, 0.001);
            n = Raised(n, h * 0.05 / uDetailScale);
            occlusion = mix(0.75, 1.05, smoothstep(0.35, 0.85, h));
            smoothness = 0.62;
            specular = 0.7;
        } else if (uLayerLook == 3 || uLayerLook == 5) {
            // Water runs in streaks and ripples, darkens what it wets and shines; soaked in, it
            // lies flat and only faintly rippled.
            if (uLayerLook == 3) {
                n = Raised(n, d.b * 0.012 / uDetailScale);
                base.a *= clamp(0.6 + 0.5 * d.b, 0.0, 1.0);
            } else {
                n = Raised(n, d.g * 0.002 / uDetailScale);
            }
            smoothness = 0.95;
            specular = 1.4;
            wet = 1.0;
        } else {
            smoothness = 0.3;
            specular = 0.3;
        }
        // A wet layer's opacity says how far the water soaks in and darkens, not how much of
        // it there is.
        if (uLayerLook != 5) base.a *= uLayerOpacity;
        if (base.a < 0.004) discard;
    } else if (uPattern != 0) {
        float weight = PatternWeight(vUv);
        base.rgb = mix(base.rgb, uPatternColor.rgb, weight * uPatternColor.a);
        if (uPattern == 6) {
            n = Raised(n, weight * 0.01);
            occlusion = mix(0.8, 1.0, weight);
        }
    }
    if (look == 4) {
        outColor = base;
        return;
    }
    vec3 l1 = normalize(-uKeyDir);
    vec3 l2 = normalize(-uFillDir);
    float nv = max(dot(n, v), 0.0);
    float wrap = look == 3 ? 0.5 : 0.0;
    float key = dot(n, l1) > -wrap ? KeyLight() : 1.0;
    float d1 = max((dot(n, l1) + wrap) / (1.0 + wrap), 0.0) * key;
    float d2 = max((dot(n, l2) + wrap) / (1.0 + wrap), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = (ambient + uKeyColor * d1 + uFillColor * d2) * occlusion;
    float shininess = exp2(2.0 + 9.0 * smoothness);
    vec3 h1 = normalize(l1 + v);
    float s1 = pow(max(dot(n, h1), 0.0), shininess) * step(0.0, dot(n, l1)) * key;
    float s2 = pow(max(dot(n, normalize(l2 + v)), 0.0), shininess) * step(0.0, dot(n, l2));
    vec3 highlight = uKeyColor * s1 + uFillColor * s2 * 0.5;
    float fresnel = 0.04 + 0.96 * pow(1.0 - nv, 5.0);
    vec3 reflection = Sky(reflect(-v, n));
    vec3 color;
    float alpha = base.a;
    if (look == 1) {
        color = base.rgb * light * 0.35 + base.rgb * reflection * 0.6 * mix(0.6, 1.0, key) +
                mix(base.rgb, vec3(1.0), 0.4) * highlight * (0.4 + smoothness);
    } else if (look == 2) {
        color = base.rgb * light * 0.45 + reflection * (0.2 + 0.8 * fresnel) + highlight * 1.5;
        alpha = clamp(base.a + fresnel * 0.6 + s1 * 0.8, 0.0, 1.0);
    } else if (look == 3) {
        color = base.rgb * light + base.rgb * pow(1.0 - nv, 3.0) * 0.35;
    } else {
        color = base.rgb * light + highlight * specular * (0.15 + 0.6 * smoothness) +
                reflection * fresnel * smoothness * 0.3;
    }
    if (wet > 0.0) {
        // Drawn premultiplied: the film darkens what it lies on by its alpha and adds its
        // own tint, a broad sheen under the sharp glint and the sky at grazing angles on top.
        float sheen = pow(max(dot(n, h1), 0.0), 28.0) * key * 0.45;
        // A soaked surface mirrors the sky less than a film standing on it.
        float mirror = uLayerLook == 5 ? 0.35 : 0.8;
        vec3 shine = uKeyColor * sheen + reflection * fresnel * mirror +
                     highlight * specular * (0.15 + 0.6 * smoothness);
        // Only a coloured liquid (a cleaner) shows its colour; clear water just darkens.
        float tinted = max(base.r, max(base.g, base.b)) - min(base.r, min(base.g, base.b));
        // Cloth soaks water up and darkens a lot; glaze and glass hardly do.
        float darken = uLayerLook == 5 ? 0.55 * uLayerOpacity : 0.45;
        outColor = vec4(SoftClip(base.rgb * light * base.a * tinted * 0.5 + shine * base.a),
                        base.a * darken);
        return;
    }
    if (uLayerLook == 2) alpha = clamp(alpha + s1 * 0.3, 0.0, 1.0);
    if (uLayerLook < 0) color += uEmission;
    outColor = vec4(SoftClip(color), alpha);
}
)";

// The key light's depth, for the shadow map.
const char* const kShadowDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uWorld;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (uWorld * vec4(aPosition, 1.0));
}
)";

// Writes no colour: the rasteriser stores the depth, and main exists because an ES program needs a
// fragment stage. That depth is what KeyLight in the mesh shader compares against through
// sampler2DShadow, so the map needs depth comparison switched on. uLightViewProjection here and
// uWorldToShadow there must describe the same light view. They differ only in range: clip space
// runs from -1 to 1 and the lookup from 0 to 1, so a point at clip 0 is looked up at 0.5.
const char* const kShadowDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Billboards: six corners per particle, the particle's data per instance.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aCenter;
layout(location = 1) in float aSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aRotation;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
    const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1),
                                    vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
    vec2 c = corners[gl_VertexID];
    float r = radians(aRotation);
    vec2 rc = vec2(c.x * cos(r) - c.y * sin(r), c.x * sin(r) + c.y * cos(r));
    vec3 world = aCenter + (uRight * rc.x + uUp * rc.y) * (aSize * 0.5);
    vLocal = c;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Each shape computes a coverage a over the square from -1 to 1, which then scales the particle's
// own alpha. vLocal holds the corner before rotation, so the shape turns with its billboard,
// highlights included. A dot is solid to radius 0.25 and gone at 1, so at 0.625 it is half
// covered. w is about one pixel in local units and softens hard edges at whatever size the
// particle has; the added 0.001 keeps the smoothstep ranges from collapsing to zero width. A
// uShape outside 0 to 4 draws the star. Nearly clear pixels are discarded.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in vec4 vColor;
uniform int uShape;  // 0 dot, 1 bubble, 2 droplet, 3 spark, 4 confetti, 5 star
out vec4 outColor;

float Star(vec2 p, float r, float n, float m) {
    float an = 3.141593 / n;
    float en = 3.141593 / m;
    vec2 acs = vec2(cos(an), sin(an));
    vec2 ecs = vec2(cos(en), sin(en));
    float bn = mod(atan(p.x, p.y), 2.0 * an) - an;
    p = length(p) * vec2(cos(bn), abs(sin(bn)));
    p -= r * acs;
    p += ecs * clamp(-dot(p, ecs), 0.0, r * acs.y / ecs.y);
    return length(p) * sign(p.x);
}

void main() {
    vec2 p = vLocal;
    float r = length(p);
    float w = fwidth(r) + 0.001;
    vec3 color = vColor.rgb;
    float a;
    if (uShape == 0) {
        a = 1.0 - smoothstep(0.25, 1.0, r);
    } else if (uShape == 1) {
        float rim = smoothstep(0.62, 0.9, r) * (1.0 - smoothstep(0.95 - w, 0.95, r));
        float spot = 1.0 - smoothstep(0.0, 0.22, length(p - vec2(-0.35, 0.38)));
        a = max(max(rim * 0.85, 0.12 * step(r, 0.95)), spot);
        color = mix(color, vec3(1.0), max(spot, rim * 0.4));
    } else if (uShape == 2) {
        vec2 q = vec2(p.x, p.y + 0.25);
        float body = length(q) - 0.62;
        float tip = max(abs(p.x) * 1.6 + (p.y - 0.95) * 0.9, -q.y);
        float d = min(body, max(tip, -p.y - 0.2));
        a = 1.0 - smoothstep(-w, w, d);
        float shade = 0.75 + 0.35 * clamp(dot(normalize(q + 0.001), vec2(-0.5, 0.7)), -1.0, 1.0);
        color *= shade;
        color = mix(color, vec3(1.0), 1.0 - smoothstep(0.0, 0.18, length(p - vec2(-0.2, -0.05))));
    } else if (uShape == 3) {
        float glow = exp(-r * r * 9.0);
        float rays = exp(-abs(p.x) * 14.0) * (1.0 - abs(p.y)) + exp(-abs(p.y) * 14.0) * (1.0 - abs(p.x));
        a = clamp(glow + rays, 0.0, 1.0);
        color = mix(color, vec3(1.0), glow * 0.6);
    } else if (uShape == 4) {
        vec2 q = abs(p) - vec2(0.7, 0.45);
        float d = max(q.x, q.y);
        a = 1.0 - smoothstep(-w * 2.0, 0.0, d);
    } else {
        float d = Star(p, 0.95, 5.0, 2.6);
        a = 1.0 - smoothstep(-w, w, d);
        color = mix(color, vec3(1.0), 0.35 * (1.0 - smoothstep(0.0, 0.5, r)));
    }
    outColor = vec4(color, vColor.a * a);
    if (outColor.a < 0.003) discard;
}
)";

// Positions come in pixels from the bottom left, with no flip of y: on a screen 800 wide, x of 200
// becomes 200 / 800 * 2 - 1, which is -0.5. The flat outputs are not interpolated; a triangle
// takes them from one of its vertices, so all vertices of a quad must carry the same half size,
// outline, shape and extra values. The two colours, the local position and the UV do vary across
// it. Depth is constant, so overlapping quads are ordered by the order they are drawn in.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aColor2;
layout(location = 6) in vec4 aOutline;
layout(location = 7) in vec4 aShape;
layout(location = 8) in vec4 aExtra;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
flat out vec2 vHalf;
out vec4 vColor;
out vec4 vColor2;
flat out vec4 vOutline;
flat out vec4 vShape;
flat out vec4 vExtra;
void main() {
    vLocal = aLocal;
    vUv = aUv;
    vHalf = aHalf;
    vColor = aColor;
    vColor2 = aColor2;
    vOutline = aOutline;
    vShape = aShape;
    vExtra = aExtra;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Every kind yields d, a distance in pixels that is negative inside, and one shared tail turns it
// into coverage. With soft 1 and an outline of 2, d of 1 gives full coverage and inner 0, so pure
// outline colour; d of 2 gives half coverage. vShape.y changes meaning with the kind: corner
// radius, ring thickness as a share of the radius, star points, or the scale from texture to
// pixels for icons and glyphs. vExtra cuts a pie: z is the start angle, y the share kept, the sign
// of w the direction, and w of 0 means no cut.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vUv;
flat in vec2 vHalf;
in vec4 vColor;
in vec4 vColor2;
flat in vec4 vOutline;
flat in vec4 vShape;
flat in vec4 vExtra;
uniform sampler2D uFont;
uniform sampler2D uIcons;
out vec4 outColor;

float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float Ellipse(vec2 p, vec2 ab) {
    float k0 = length(p / ab);
    float k1 = length(p / (ab * ab));
    return k1 > 0.0 ? k0 * (k0 - 1.0) / k1 : -min(ab.x, ab.y);
}

float Star(vec2 p, float r, float n, float m) {
    float an = 3.141593 / n;
    float en = 3.141593 / m;
    vec2 acs = vec2(cos(an), sin(an));
    vec2 ecs = vec2(cos(en), sin(en));
    float bn = mod(atan(p.x, p.y), 2.0 * an) - an;
    p = length(p) * vec2(cos(bn), abs(sin(bn)));
    p -= r * acs;
    p += ecs * clamp(-dot(p, ecs), 0.0, r * acs.y / ecs.y);
    return length(p) * sign(p.x);
}

// A cut gem: flat table on top, crown facets, a pavilion down to the point.
float Gem(vec2 q) {
    float top = q.y - 0.55;
    float crown = dot(vec2(abs(q.x), q.y), normalize(vec2(0.4, 0.45))) - dot(vec2(0.5, 0.55), normalize(vec2(0.4, 0.45)));
    float side = abs(q.x) - 0.95;
    float pavilion = dot(vec2(abs(q.x), q.y), normalize(vec2(1.1, -0.95))) - dot(vec2(0.95, 0.15), normalize(vec2(1.1, -0.95)));
    return max(max(top, crown), max(side, pavilion));
}

float GemShade(vec2 q) {
    if (q.y > 0.15) return abs(q.x) < 0.5 - (0.55 - q.y) * 0.3 ? 1.15 : 0.92;
    float t = q.x / max(0.95 - (0.15 - q.y) * 1.0, 0.01);
    if (t < -0.33) return 0.72;
    if (t < 0.33) return 1.0;
    return 0.55;
}

void main() {
    int kind = int(vShape.x + 0.5);
    vec2 p = vLocal;
    vec2 h = vHalf;
    float soft = max(vShape.w, 0.5);
    float d;
    vec4 fill = mix(vColor2, vColor, clamp(p.y / max(h.y, 1.0) * 0.5 + 0.5, 0.0, 1.0));
    if (kind == 0) {
        d = RoundBox(p, h, 0.0);
    } else if (kind == 1) {
        d = RoundBox(p, h, vShape.y);
    } else if (kind == 2) {
        d = Ellipse(p, h);
    } else if (kind == 3) {
        float r = min(h.x, h.y);
        d = abs(length(p) - r * (1.0 - vShape.y * 0.5)) - r * vShape.y * 0.5;
    } else if (kind == 4) {
        float r = min(h.x, h.y);
        d = Star(p, r, vShape.y, mix(2.0, vShape.y, vShape.z));
    } else if (kind == 5) {
        float r = min(h.x, h.y);
        d = length(p) - r;
        float t = length(p) / r;
        vec3 gold = fill.rgb;
        float face = 0.95 + 0.25 * clamp(-p.y / r, -1.0, 1.0);
        float rim = smoothstep(0.78, 0.82, t);
        float stamp = 1.0 - smoothstep(-1.0, 1.0, Star(p, r * 0.45, 5.0, 2.8));
        float shine = 1.0 - smoothstep(0.0, r * 0.35, length(p - vec2(-0.35, 0.4) * r));
        vec3 c = gold * mix(face, 0.78, rim) * mix(1.0, 1.18, stamp);
        c = mix(c, vec3(1.0, 0.97, 0.85), shine * 0.55);
        fill = vec4(c, fill.a);
    } else if (kind == 6) {
        vec2 q = p / h;
        d = Gem(q) * min(h.x, h.y);
        vec3 gem = fill.rgb;
        fill = vec4(min(gem * GemShade(q), vec3(1.0)), fill.a);
    } else if (kind == 7) {
        d = -(texture(uIcons, vUv).r - 0.5) * 20.0 * vShape.y;
    } else {
        d = -(texture(uFont, vUv).r - 0.5) * 16.0 * vShape.y;
    }
    if (vExtra.w != 0.0) {
        float turn = mod((atan(p.y, p.x) - vExtra.z) * vExtra.w, 6.2831853);
        if (turn > vExtra.y * 6.2831853) discard;
    }
    // The outline rings the shape from outside, so thin strokes keep their fill.
    float outline = vExtra.x;
    float coverage = clamp(0.5 - (d - outline) / soft, 0.0, 1.0);
    float inner = outline > 0.0 ? clamp(0.5 - d / soft, 0.0, 1.0) : 1.0;
    vec4 c = mix(vOutline, fill, inner);
    outColor = vec4(c.rgb, c.a * coverage);
    if (outColor.a < 0.002) discard;
}
)";

}  // namespace sudsy::backend::shaders
