/*
 * Finds the RectTransform on the control's own object, for controls that need their area.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

RectTransform* Selectable::rect() const { return GetComponent<RectTransform>(); }

} // namespace kestrel
