#pragma once
// Small helpers for the references a component keeps to scene objects, which may have gone since the
// scene was built (destroyed, or never set in the data).
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

/// Shows or hides the object, if it is still there.
inline void Show(const Ref<GameObject>& object, bool on) {
    if (GameObject* go = object.get()) go->SetActive(on);
}

/// Entry `index` of a list of references: null when the index is outside the list or the entry is gone.
template <class T> T* At(const std::vector<Ref<T>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

} // namespace kestrel
