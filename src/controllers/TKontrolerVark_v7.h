#pragma once

#include "TAKontrolerVark_v7.h"
#include "TKontrolerVark_v6.h"

class TVark_v7;

/// The controller logic of a generation-7 controller. For now it serves a generation-7
/// controller as the logic of the generation before does, and keeps the model as a
/// generation-7 model.
class TKontrolerVark_v7 : public TKontrolerVark_v6, public TAKontrolerVark_v7 {
public:
    using TBase = TKontrolerVark_v6;

    TKontrolerVark_v7();
    ~TKontrolerVark_v7() override;

    /// Makes generation-7 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited attachment; the model is kept as a generation-7 model too.
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;

    /// The attached generation-7 model; none before attaching or for an older model.
    [[nodiscard]] TVark_v7* GetModelV7() const { return modelV7_; }

private:
    TVark_v7* modelV7_ = nullptr;
};
