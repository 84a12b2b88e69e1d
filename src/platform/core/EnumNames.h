#pragma once
// Enumerations written by name in data: KESTREL_ENUM(MyEnum, {"A", MyEnum::A}, ...) after the enum, at
// global scope. Kept apart from the field codecs so that a component header can declare one without
// pulling in the JSON library.
#include <span>

namespace kestrel {

template <class E> struct EnumEntry {
    const char* name;
    E value;
};
/// Specialise (see KESTREL_ENUM) to let an enumeration be written by name in data.
template <class E> struct EnumTraits;

} // namespace kestrel

#define KESTREL_ENUM(E, ...)                                                                                 \
    namespace kestrel {                                                                                      \
    template <> struct EnumTraits<E> {                                                                       \
        static std::span<const EnumEntry<E>> Entries() {                                                     \
            static const EnumEntry<E> entries[] = {__VA_ARGS__};                                             \
            return entries;                                                                                  \
        }                                                                                                    \
    };                                                                                                       \
    }
