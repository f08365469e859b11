#pragma once

#include <functional>
#include <memory>

class TAVirtualVark;

/// The live model: the application controller's current model, to which the views return
/// when the oscilloscope stops showing a recording. Null while no application controller
/// exists.
[[nodiscard]] std::shared_ptr<TAVirtualVark> ApplicationModel();

/// Puts another source of the live model in place (a test's model); an empty function
/// returns to the application controller's.
void SetApplicationModelSource(std::function<std::shared_ptr<TAVirtualVark>()> source);
