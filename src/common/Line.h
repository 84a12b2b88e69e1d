#pragma once
// A fixed line between two points (a tripwire, a rope anchor): drawn from this object to `linerend2`
// as they stand on creation.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class LineRenderer;
template <class T> class TypeInfo;

class Line final : public Component {
public:
    Ref<LineRenderer> linerend1;
    /// The far end.
    Ref<GameObject> linerend2;

    void Start() override;
    static void Reflect(TypeInfo<Line>& t);
};

} // namespace kestrel
