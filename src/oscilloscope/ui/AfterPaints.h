#pragma once

#include <functional>

class QObject;

/// Runs `work` once the paints the program has already asked for are done and on screen: Qt
/// asks each window's repaint as an event of low priority, and `work` comes as one more, after
/// them, before any later repaint. Nothing runs when `context` is destroyed first. `work` must
/// not throw.
void RunAfterPaints(QObject* context, std::function<void()> work);
