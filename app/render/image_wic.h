// The imaging component's factory, made afresh for each decode or conversion
// so that every call stays on its own thread's objects.
#pragma once

#include <wincodec.h>

#include "app/win/handle.h"

namespace icons::wic {

// Null when the imaging component cannot be created (COM not initialised).
win::ComPtr<IWICImagingFactory> factory();

}  // namespace icons::wic
