#pragma once

#include <functional>
#include <memory>

class TAVirtualVark;
class TOscyloskopCore;

/// How a window reaches the program's oscilloscope, handed over by whoever builds the windows.
/// The oscilloscope may come after the window or be replaced, so the window asks anew each time;
/// an empty source, or a null answer, means there is none.
using TOscilloscopeSource = std::function<std::shared_ptr<TOscyloskopCore>()>;

/// The model is the recording that the source's oscilloscope shows: a window bound to it shows
/// a recording, not live data.
[[nodiscard]] bool IsShownRecording(const TOscilloscopeSource& source, const TAVirtualVark* model);
