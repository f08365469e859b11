#include "TOpiekunWykresuOBD.h"

#include "TAOscSeries.h"
#include "TAVirtualVarkScalarParam.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

void TOpiekunWykresuOBD::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TOpiekunWykresu::SetVirtualVark(std::move(model));
    LiveSecondParam = Lookup(VirtualVark, SecondParameterNumber);
}

void TOpiekunWykresuOBD::BindFile(std::shared_ptr<TAVirtualVark> model) {
    TOpiekunWykresu::BindFile(std::move(model));
    FileSecondParam = Lookup(FileVark, SecondParameterNumber);
}

void TOpiekunWykresuOBD::UnbindFile() {
    FileSecondParam = nullptr;
    TOpiekunWykresu::UnbindFile();
}

double TOpiekunWykresuOBD::GetValueAt(double x) const {
    const int index = PointAt(x);
    if (index < 0 || Series->IsGap(static_cast<std::size_t>(index))) {
        return 0.0;
    }
    return TOpiekunWykresu::GetValueAt(x);
}

void TOpiekunWykresuOBD::AddSample(int index) {
    const TAVirtualVarkScalarParam* gate = FileBound ? FileSecondParam : LiveSecondParam;
    const auto x = static_cast<double>(index);
    if (gate != nullptr && gate->GetValue() == 1.0) {
        Series->Add(x, GetScaledValue());
    } else {
        Series->AddGap(x, 0.0);
    }
}

template <class TValue>
void TOpiekunWykresuOBD::FillWithActivity(std::vector<TValue> values, const std::vector<std::uint8_t>& activity) {
    const std::size_t covered = std::min(values.size(), activity.size());
    const bool cut = covered < values.size();
    values.resize(covered);
    std::vector<std::uint8_t> gaps(covered);
    std::transform(activity.begin(), activity.begin() + static_cast<std::ptrdiff_t>(covered), gaps.begin(),
                   [](std::uint8_t active) { return static_cast<std::uint8_t>(active != 1); });
    if constexpr (std::is_same_v<TValue, double>) {
        Series->Assign(std::move(values), std::move(gaps), Scale, Offset);
    } else {
        Series->AssignBytes(std::move(values), std::move(gaps), Scale, Offset);
    }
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
