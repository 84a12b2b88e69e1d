/*
 * Hands the UI's component and record types to the type registry in one call, one Register per
 * type, keeping no state of its own. Register is a template instantiated here for each type, so
 * each type's own header is included rather than a forward declaration.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SoundCheckBoard.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void RegisterUiTypes(TypeRegistry& types) {
    types.Register<Canvas>();
    types.Register<RectTransform>();
    types.Register<UiText>();
    types.Register<UiImage>();
    types.Register<Button>();
    types.Register<Toggle>();
    types.Register<Slider>();
    types.Register<Dropdown>();
    types.Register<InputField>();
    types.Register<UiCall>();
    types.Register<TouchHud>();
    types.Register<TouchButtonAnimator>();
    // Registered with the others, in addition to the types the header's comment lists.
    types.Register<SoundCheckBoard>();
}

} // namespace kestrel
