#pragma once
#include <string>
#include <vector>

namespace kestrel {

class GameObject;

enum class LoadSceneMode { Single, Additive };

/// A set of root objects loaded together from one scene file.
class Scene {
public:
    const std::string& name() const { return name_; }
    /// Position in the scene list, or -1 for scenes loaded by path or made at run time.
    int buildIndex() const { return buildIndex_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    /// The scene that holds objects kept across loads.
    bool isPersistent() const { return persistent_; }

private:
    friend class World;
    std::string name_;
    int buildIndex_ = -1;
    bool persistent_ = false;
    std::vector<GameObject*> roots_;
};

} // namespace kestrel
