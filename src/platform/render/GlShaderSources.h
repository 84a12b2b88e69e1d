#pragma once
// GLSL written once for both GLSL 330 core and GLSL 300 es: the backend prefixes the version line
// (and default precisions on ES), so every source keeps to the features the two share.
namespace kestrel::glsl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kFullscreenVertex;
extern const char* const kBrightFragment;
extern const char* const kBlurFragment;
extern const char* const kCompositeFragment;

} // namespace kestrel::glsl
