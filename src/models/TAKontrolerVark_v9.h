#pragma once

/// What the generation-9 model reaches of a generation-9 (or later) controller logic: the
/// pruning of the injector types once the controller's highest injector-type index has been
/// decoded. The model keeps a typed pointer to its logic through this interface; the logic
/// object is owned by the model as its generation-2 logic.
class TAKontrolerVark_v9 {
public:
    virtual ~TAKontrolerVark_v9() = default;

    /// Removes from the injector-type choice every type whose code lies above the
    /// controller's highest index; nothing while that index is 0 (not read yet).
    virtual void PruneInjectorTypes() = 0;

protected:
    TAKontrolerVark_v9() = default;
    TAKontrolerVark_v9(const TAKontrolerVark_v9&) = delete;
    TAKontrolerVark_v9& operator=(const TAKontrolerVark_v9&) = delete;
};
