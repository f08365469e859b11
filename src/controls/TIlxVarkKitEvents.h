#pragma once

#include "TNotifyEvent.h"

#include <functional>

class QObject;

/// Asked before a control writes a value the user caused: the handler may set
/// `allowChange` false to veto the write, or replace `newValue`.
using TVarkValueSetEvent = std::function<void(QObject* sender, bool& allowChange, double& newValue)>;
