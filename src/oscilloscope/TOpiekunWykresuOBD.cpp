/*
 * Extends the keeper with a second parameter that says whether the first one is active; where it
 * is not, the line has a gap. Live samples test the second parameter of the model in use, while
 * recorded channels bring one activity flag per value. Reading under the cursor gives 0.0 on a
 * gap, and through the base class's `WriteValueAt` this is also what the recording's parameter
 * receives.
 */
#include "TOpiekunWykresuOBD.h"

#include "TAOscSeries.h"
#include "TAVirtualVarkScalarParam.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <type_traits>

void TOpiekunWykresuOBD::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TOpiekunWykresu::SetVirtualVark(std::move(model));
    // The base call comes first because it stores the model that this lookup uses.
    LiveSecondParam = Lookup(VirtualVark, SecondParameterNumber);
}

void TOpiekunWykresuOBD::BindFile(std::shared_ptr<TAVirtualVark> model) {
    TOpiekunWykresu::BindFile(std::move(model));
    FileSecondParam = Lookup(FileVark, SecondParameterNumber);
}

void TOpiekunWykresuOBD::UnbindFile() {
    // Cleared before the base class releases the model this pointer leads into.
    FileSecondParam = nullptr;
    TOpiekunWykresu::UnbindFile();
}

double TOpiekunWykresuOBD::GetValueAt(double x) const {
    const int index = PointAt(x);
    // A gap still has a y value, which the base would convert: y 0.0 with `Scale` 0.5 and `Offset`
    // 10 would read as -20.
    if (index < 0 || Series->IsGap(static_cast<std::size_t>(index))) {
        return 0.0;
    }
    return TOpiekunWykresu::GetValueAt(x);
}

void TOpiekunWykresuOBD::AddSample(int index) {
    const TAVirtualVarkScalarParam* gate = FileBound ? FileSecondParam : LiveSecondParam;
    const auto x = static_cast<double>(index);
    // Only exactly 1.0 counts as active; a model without the second parameter gives gaps
    // throughout.
    if (gate != nullptr && gate->GetValue() == 1.0) {
        Series->Add(x, GetScaledValue());
    } else {
        Series->AddGap(x, 0.0);
    }
}

// One body for the three value types, which differ in how they are counted and shortened and in
// the series method that takes them.
template <class TValues>
void TOpiekunWykresuOBD::FillWithActivity(TValues values, const std::vector<std::uint8_t>& activity) {
    std::size_t count = 0;
    if constexpr (std::is_same_v<TValues, TOscStoredColumn>) {
        count = values.Count();
    } else {
        count = values.size();
    }
    // The series needs one flag per value, so values beyond the flags are cut off; surplus flags
    // are ignored.
    const std::size_t covered = std::min(count, activity.size());
    const bool cut = covered < count;
    const std::span<const std::uint8_t> flags(activity.data(), covered);
    if constexpr (std::is_same_v<TValues, std::vector<double>>) {
        values.resize(covered);
        Series->AssignGated(std::move(values), flags, Scale, Offset);
    } else if constexpr (std::is_same_v<TValues, std::vector<std::uint8_t>>) {
        values.resize(covered);
        Series->AssignBytesGated(std::move(values), flags, Scale, Offset);
    } else {
        values.Truncate(covered);
        Series->AssignStoredGated(std::move(values), flags, Scale, Offset);
    }
    // Thrown after the assignment, so the covered part is already in the series: 5 values with 3
    // flags leave 3 points and then raise.
    if (cut) {
        throw std::out_of_range("TOpiekunWykresuOBD: no activity flag for a sample");
    }
}

void TOpiekunWykresuOBD::FillFromDoublesWithActivity(std::vector<double> values,
                                                     const std::vector<std::uint8_t>& activity) {
    FillWithActivity(std::move(values), activity);
}

void TOpiekunWykresuOBD::FillFromBytesWithActivity(std::vector<std::uint8_t> values,
                                                   const std::vector<std::uint8_t>& activity) {
    FillWithActivity(std::move(values), activity);
}

void TOpiekunWykresuOBD::FillFromStoredWithActivity(TOscStoredColumn values,
                                                    const std::vector<std::uint8_t>& activity) {
    FillWithActivity(std::move(values), activity);
}
