#pragma once

/// What the generation-4 model and the windows reach of a generation-4 controller logic
/// beyond the generation-2 face. The model keeps a typed pointer to its logic through this
/// interface; the logic object is owned by the model as its generation-2 logic.
class TAKontrolerVark_v4 {
public:
    virtual ~TAKontrolerVark_v4() = default;

protected:
    TAKontrolerVark_v4() = default;
    TAKontrolerVark_v4(const TAKontrolerVark_v4&) = default;
    TAKontrolerVark_v4& operator=(const TAKontrolerVark_v4&) = default;
};
