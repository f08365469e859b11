#pragma once

#include "TMemberClosure.h"

/// A notify handler of the window level: an object together with one of its operations
/// that takes the sender (the sibling of `TVirtualVarkClosure`).
using TNotifyClosure = TMemberClosure<void*>;
