#pragma once

#include "TAVirtualVarkCommandHandler.h"
#include "TVirtualVarkInternalParam.h"

/// The common base of commands, so that a command is registered like a parameter and
/// handed out through the command interface.
class TVirtualVarkCommandHandler : public TVirtualVarkInternalParam, public TAVirtualVarkCommandHandler {};
