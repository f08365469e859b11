#pragma once

#include "TAKontrolerVark_v2.h"
#include "TVark_v2.h"

#include <memory>
#include <string>

/// The model of a generation-3 controller: the generation-2 model with two more injector
/// types. It speaks the generation-2 protocol unchanged and creates the generation-3 logic
/// through its own creator hook.
class TVark_v3 : public TVark_v2 {
public:
    /// The port may be empty (an offline model).
    TVark_v3(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v3() override;

    /// Creates the generation-3 logic when the model owns none yet, then initialises as
    /// generation 2 does. Without a generation-3 creator the generation-2 hook decides.
    void Initialize(TInicjalizatorWersji* initialiser) override;
};

/// The creator that generation-3 models use; an empty one restores "none set".
void SetKontrolerVark_v3Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v3Creator();
