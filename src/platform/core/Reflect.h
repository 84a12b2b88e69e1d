#pragma once
// What a .cpp that defines `Reflect` includes.
#include "platform/core/FieldCodec.h"
#include "platform/core/TypeInfo.h"
