#pragma once

#include <functional>
#include <memory>

class TOscyloskopCore;

/// How a view reaches the program's oscilloscope, handed over by whoever builds the views.
/// The oscilloscope may come after the view or be replaced, so the view asks anew each time;
/// an empty source, or a null answer, means there is none.
using TOscilloscopeSource = std::function<std::shared_ptr<TOscyloskopCore>()>;
