/*
 * Declares the shader texts as extern constant pointers, a vertex and a fragment stage for each of
 * five programs, so including it adds no copy of the strings.
 */
#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
namespace sudsy::backend::shaders {

extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowDepthVertex;
extern const char* const kShadowDepthFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace sudsy::backend::shaders
