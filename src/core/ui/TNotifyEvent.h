#pragma once

#include <functional>

class QObject;

/// A notification handler of a control (its click handler, for example); it receives the
/// control that sent it.
using TNotifyEvent = std::function<void(QObject* sender)>;
