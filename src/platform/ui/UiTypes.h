#pragma once

namespace kestrel {

class TypeRegistry;

/// Registers the UI components and records (Canvas, RectTransform, UiText, UiImage, Button, Toggle,
/// Slider, Dropdown, InputField, UiCall, TouchHud, TouchButtonAnimator) for scene data.
void RegisterUiTypes(TypeRegistry& types);

} // namespace kestrel
