#include "TOpiekunWykresuOBD.h"

#include "TAOscSeries.h"
#include "TAVirtualVarkScalarParam.h"

#include <algorithm>
#include <stdexcept>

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

void TOpiekunWykresuOBD::FillWithActivity(std::vector<double> ys, const std::vector<std::uint8_t>& activity) {
    const std::size_t covered = std::min(ys.size(), activity.size());
    const bool cut = covered < ys.size();
    ys.resize(covered);
    std::vector<std::uint8_t> gaps(covered);
    const double scale = Scale;
    const double offset = Offset;
    double* y = ys.data();
    std::uint8_t* gap = gaps.data();
    const std::uint8_t* active = activity.data();
    // Without branches, so that the loop runs in vector registers.
    for (std::size_t i = 0; i < covered; ++i) {
        const bool on = active[i] == 1;
        y[i] = on ? y[i] * scale + offset : 0.0;
        gap[i] = static_cast<std::uint8_t>(!on);
    }
    Series->Assign(std::move(ys), std::move(gaps));
    if (cut) {
        throw std::out_of_range("TOpiekunWykresuOBD: no activity flag for a sample");
    }
}

void TOpiekunWykresuOBD::FillFromDoublesWithActivity(std::vector<double> values,
                                                     const std::vector<std::uint8_t>& activity) {
    FillWithActivity(std::move(values), activity);
}

void TOpiekunWykresuOBD::FillFromBytesWithActivity(const std::vector<std::uint8_t>& values,
                                                   const std::vector<std::uint8_t>& activity) {
    FillWithActivity(std::vector<double>(values.begin(), values.end()), activity);
}
