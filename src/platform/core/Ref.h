#pragma once
#include <type_traits>

#include "platform/core/Object.h"

namespace kestrel {

/// A checked handle to a game object or component, safe to keep across frames: `get()` returns null
/// once the target has been destroyed, however long the handle was kept.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// From a live object (null gives an empty handle).
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>> Ref(const Ref<U>& other) {
        table_ = other.table_;
        handle_ = other.handle_;
    }

    void Reset(T* object = nullptr);
    /// The target, or null when it is gone or the handle is empty.
    T* get() const {
        if (!table_) return nullptr;
        return static_cast<T*>(table_->Resolve(handle_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const {
        return table_ == o.table_ && handle_ == o.handle_;
    }
    bool operator==(const T* p) const { return get() == p; }
    /// True when the handle was never set (as opposed to set and since destroyed).
    bool empty() const { return table_ == nullptr; }

private:
    template <class U> friend class Ref;
    const ObjectTable* table_ = nullptr;
    ObjectHandle handle_;
};

const ObjectTable& TableOf(const Object& object);

template <class T> void Ref<T>::Reset(T* object) {
    if (!object) {
        table_ = nullptr;
        handle_ = {};
        return;
    }
    const Object& o = *object;
    table_ = &TableOf(o);
    handle_ = o.handle();
}

} // namespace kestrel
