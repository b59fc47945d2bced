// Compiled by CTest with the include folders the core layer sees: a feature header is not among
// them, so this upward include must not build.
#include "core/framework/EventDispatcher.h"
#include "blending/SmoothieView.h"
