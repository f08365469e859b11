#pragma once

#include "TAKontrolerVark_v9.h"
#include "TKontrolerVark_v8.h"

#include <cstdint>

class TVark_v9;

/// The controller logic of a generation-9 controller: the generation-8 logic that asks the
/// controller once per connection for its highest injector-type index and offers only the
/// injector types up to it, replaces an injector type from a settings file that is not offered
/// by the placeholder type 27, presets the timing of injector types 31 to 34, and knows the
/// built-in injector characteristics 40 to 63.
class TKontrolerVark_v9 : public TKontrolerVark_v8, public TAKontrolerVark_v9 {
public:
    using TBase = TKontrolerVark_v8;

    TKontrolerVark_v9();
    ~TKontrolerVark_v9() override;

    /// Makes generation-9 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited attachment, then the generation-9 model kept.
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;
    /// The inherited change of identity, then the injector types pruned.
    void NotifyIdentityChanged() override;
    /// The generation-8 step; then, once per connection, the read of the highest
    /// injector-type index is queued. Called from the completion of the settings read, so it
    /// never runs the queue itself: the next processing tick sends the read. Nothing is asked
    /// of a controller that is only to be updated.
    void AfterConnect() override;
    /// An unanswered read of the highest injector-type index leaves the link up.
    void OnTransmissionFailed() override;
    /// The generation-8 step; a model found disconnected lets the next connection ask for the
    /// highest injector-type index again.
    void Process() override;
    /// The inherited presets, then the timing of injector types 31 to 34 when the user chose one.
    void ApplyInjectorTypeDefaults() override;
    /// The inherited factory settings, then the highest injector-type index 0, changing the
    /// model only.
    void ApplyFactoryDefaults() override;
    /// The inherited sections, then an injector type that this controller is not offered
    /// becomes the placeholder type 27, or, where 27 is not offered either, stays the type the
    /// controller held. The byte changes in the model only: no preset runs and nothing is sent
    /// until the file's settings go out together.
    void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                          const THardwareIdentityRecord& record) override;
    /// Characteristics 40 to 63 from the generation-9 sets; the others as generation 8 has them.
    [[nodiscard]] bool HasInjectorCharacteristic(int n) override;
    /// Removes from the injector-type choice the types whose code lies above the highest
    /// index (2301); nothing while it is 0.
    void PruneInjectorTypes() override;

    /// The attached generation-9 model; none before attaching or for an older model.
    [[nodiscard]] TVark_v9* GetModelV9() const { return modelV9_; }
    /// Whether the read of the highest injector-type index was queued for this connection.
    [[nodiscard]] bool IsMaxInjectorIndexAsked() const { return maxIndexAsked_; }

protected:
    /// None: every type this controller is not offered, the withdrawn ones included, becomes
    /// the placeholder once the file has been read.
    [[nodiscard]] std::optional<std::uint8_t> FileInjectorTypeReplacement(std::uint8_t /*code*/) const override {
        return std::nullopt;
    }

private:
    TVark_v9* modelV9_ = nullptr;
    bool maxIndexAsked_ = false;
};
