#pragma once

#include "TOpiekunWykresu.h"

/// A keeper gated by a second parameter: a live sample is drawn only while that parameter
/// is exactly 1; otherwise, or without it, the series gets a gap.
///
/// While bound to a recording the gate is read from the recording's model, as the value is:
/// a rebind of the view to the live model does not make a shown recording's samples follow
/// the live gate.
class TOpiekunWykresuOBD : public TOpiekunWykresu {
public:
    /// The base's look-up, then the gate's, whatever the numbers.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void BindFile(std::shared_ptr<TAVirtualVark> model) override;
    void UnbindFile() override;
    /// As the base's, and 0.0 at a gap.
    [[nodiscard]] double GetValueAt(double x) const override;
    void AddSample(int index) override;
    virtual void SetSecondParameterNumber(int number) { SecondParameterNumber = number; }

    /// Fills as `FillFromDoubles` (taking the values' storage), with a gap where the activity
    /// is not 1. Raises std::out_of_range when the activity is shorter than the values; the
    /// points before the first missing flag stay.
    void FillFromDoublesWithActivity(std::vector<double> values, const std::vector<std::uint8_t>& activity);
    void FillFromBytesWithActivity(std::vector<std::uint8_t> values, const std::vector<std::uint8_t>& activity);
    void FillFromStoredWithActivity(TOscStoredColumn values, const std::vector<std::uint8_t>& activity);

    int SecondParameterNumber = 0;
    TAVirtualVarkScalarParam* LiveSecondParam = nullptr;
    /// The gate of the shown recording's model.
    TAVirtualVarkScalarParam* FileSecondParam = nullptr;

private:
    /// Hands the values to the series with a gap where the activity is not 1; raises as
    /// `FillFromDoublesWithActivity`.
    template <class TValues> void FillWithActivity(TValues values, const std::vector<std::uint8_t>& activity);
};
