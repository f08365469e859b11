#pragma once

#include <functional>
#include <memory>

class TOscyloskopCore;

/// How a window reaches the program's oscilloscope, handed over by whoever builds the windows.
/// The oscilloscope may come after the window or be replaced, so the window asks anew each time;
/// an empty source, or a null answer, means there is none.
using TOscilloscopeSource = std::function<std::shared_ptr<TOscyloskopCore>()>;
