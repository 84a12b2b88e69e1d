#pragma once
// GPU resources are named by small handles (slot index plus generation) so that game code never holds
// a pointer into a backend, and a stale handle after a destroy is caught instead of aliasing a new one.
#include "platform/core/Handle.h"

namespace kestrel {

struct MeshTag;
struct MaterialTag;
struct TextureTag;
struct RenderTargetTag;

using MeshHandle = Handle<MeshTag>;
using MaterialHandle = Handle<MaterialTag>;
using TextureHandle = Handle<TextureTag>;
using RenderTargetHandle = Handle<RenderTargetTag>;

} // namespace kestrel
