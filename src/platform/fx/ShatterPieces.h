#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/fx/Shatter.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

/// The flying pieces of a broken mesh; removes its object when they are gone.
class ShatterPieces final : public RenderComponent {
public:
    ShatterSimulation simulation;
    std::string material = "wall";
    Color color{0, 0, 0, 0};

    void SetPieces(std::vector<ShatterPiece> pieces);
    void Update() override;
    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<ShatterPieces>& t);

private:
    std::vector<std::shared_ptr<const MeshData>> meshes_;
};

} // namespace kestrel
