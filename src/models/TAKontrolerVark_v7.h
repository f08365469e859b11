#pragma once

/// What the generation-7 model reaches of a generation-7 controller logic beyond the
/// generation-4 face. The model keeps a typed pointer to its logic through this interface;
/// the logic object is owned by the model as its generation-2 logic.
class TAKontrolerVark_v7 {
public:
    virtual ~TAKontrolerVark_v7() = default;

protected:
    TAKontrolerVark_v7() = default;
    TAKontrolerVark_v7(const TAKontrolerVark_v7&) = default;
    TAKontrolerVark_v7& operator=(const TAKontrolerVark_v7&) = default;
};
