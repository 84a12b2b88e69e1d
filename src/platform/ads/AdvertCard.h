#pragma once
// The local backend's advert on screen: a full-screen card over everything, counting down to its
// reward; then its close button shows, and pressing it ends the advert. The backend reads what
// happened at the next frame's start, as a network SDK would call back.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GameObject;
class RectTransform;
class UiText;
template <class T> class TypeInfo;

namespace ads {

class AdvertCard final : public Component {
public:
    /// "Reward in 4", then what became of the advert.
    Ref<UiText> countdownText;
    /// Hidden until the reward is earned.
    Ref<GameObject> closeButton;
    /// Filled from the left as the advert plays (its right anchor moves from 0 to 1).
    Ref<RectTransform> progressBar;

    static void Reflect(TypeInfo<AdvertCard>& t);

    /// Starts the countdown of `watchSeconds`; `closesEarly` has the viewer close it halfway.
    void Begin(float watchSeconds, bool closesEarly);
    void Update() override;
    /// The close button: ends the advert once its reward is in.
    void Close();

    bool rewarded() const { return rewarded_; }
    bool closed() const { return closed_; }

private:
    void ShowLeft();

    double watch_ = 0.0, left_ = 0.0;
    double closeEarlyLeft_ = -1.0;
    int shown_ = -1;
    bool rewarded_ = false, closed_ = false;
};

} // namespace ads
} // namespace kestrel
