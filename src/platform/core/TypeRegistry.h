#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace kestrel {

/// The component and record types data files may name. The app builds one and hands it to its worlds;
/// each feature folder offers a `Register...Types(TypeRegistry&)` function.
class TypeRegistry {
public:
    template <class T> void Register() { Add(TypeOf<T>()); }
    void Add(const TypeInfoBase& type) { types_[type.name()] = &type; }
    const TypeInfoBase* Find(std::string_view name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : it->second;
    }
    /// Every registered type, by name.
    std::vector<const TypeInfoBase*> All() const {
        std::vector<const TypeInfoBase*> v;
        for (const auto& [n, t] : types_) v.push_back(t);
        return v;
    }

private:
    std::map<std::string, const TypeInfoBase*, std::less<>> types_;
};

} // namespace kestrel
