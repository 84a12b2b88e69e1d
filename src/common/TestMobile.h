#pragma once
// A marker some scenes carry on their touch-control test objects; it does nothing.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class TestMobile final : public Component {
public:
    static void Reflect(TypeInfo<TestMobile>& t);
};

} // namespace kestrel
