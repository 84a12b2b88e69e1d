#pragma once
// Everything one frame draws, as plain values. The component layer fills it after the simulation
// step; a backend only reads it. Vectors are cleared, not freed, between frames.
#include <string>
#include <vector>

#include "platform/math/Geometry.h"
#include "platform/render/CameraDesc.h"
#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/render/Particles.h"

namespace kestrel {

struct DrawItem {
    MeshHandle mesh;
    MaterialHandle material;
    Matrix4 world;
    Bounds bounds;          ///< world-space box for culling; a zero box is never culled
    uint32_t layer = 0;     ///< 0..31, tested against each camera's culling mask
    bool castShadows = true;
};

/// A strip of points drawn as a camera-facing ribbon (lasers, ropes, wires, tracers).
struct LineItem {
    uint32_t firstPoint = 0; ///< into RenderFrame::linePoints
    uint32_t pointCount = 0;
    float startWidth = 0.05f, endWidth = 0.05f; ///< metres
    Color startColor = Color::White(), endColor = Color::White();
    BlendMode blend = BlendMode::Transparent;
    bool loop = false;
    uint32_t layer = 0;
};

struct ParticleBatch {
    uint32_t firstVertex = 0; ///< into RenderFrame::particleVertices
    uint32_t count = 0;
    BlendMode blend = BlendMode::Additive;
    TextureHandle texture;    ///< none: a soft round dot
    uint32_t layer = 0;
};

enum class TextAnchor : uint8_t { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, LowerCenter };

/// World-space text for signs and labels; its plane is the object's xy plane, readable from -z.
struct TextItem {
    std::string text;
    Matrix4 world;
    float characterSize = 0.1f; ///< metres per line of text
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    uint32_t layer = 0;
};

struct DebugLine {
    Vec3 from, to;
    Color color = Color::Green();
    bool depthTest = false; ///< false: drawn over everything
};

struct RenderFrame {
    std::vector<CameraView> cameras;
    std::vector<DrawItem> draws;
    std::vector<LightDesc> lights;
    Environment environment;
    std::vector<Vec3> linePoints;
    std::vector<LineItem> lines;
    std::vector<ParticleVertex> particleVertices;
    std::vector<ParticleBatch> particles;
    std::vector<TextItem> texts;
    std::vector<DebugLine> debugLines;
    float time = 0.0f; ///< seconds, drives animated effects (glitch, twinkling stars)

    void Clear() {
        cameras.clear();
        draws.clear();
        lights.clear();
        linePoints.clear();
        lines.clear();
        particleVertices.clear();
        particles.clear();
        texts.clear();
        debugLines.clear();
    }
    void AddLine(std::span<const Vec3> points, const LineItem& style) {
        LineItem item = style;
        item.firstPoint = uint32_t(linePoints.size());
        item.pointCount = uint32_t(points.size());
        linePoints.insert(linePoints.end(), points.begin(), points.end());
        lines.push_back(item);
    }
    void AddParticles(const ParticleSimulation& sim, const Matrix4& emitterToWorld, uint32_t layer,
                      TextureHandle texture = {}) {
        ParticleBatch b;
        b.firstVertex = uint32_t(particleVertices.size());
        sim.AppendVertices(particleVertices, emitterToWorld);
        b.count = uint32_t(particleVertices.size()) - b.firstVertex;
        b.blend = sim.settings.blend;
        b.texture = texture;
        b.layer = layer;
        if (b.count) particles.push_back(b);
    }
};

} // namespace kestrel
