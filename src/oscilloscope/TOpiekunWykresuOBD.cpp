#include "TOpiekunWykresuOBD.h"

#include "TAOscSeries.h"
#include "TAVirtualVarkScalarParam.h"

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
void TOpiekunWykresuOBD::FillWithActivity(const std::vector<TValue>& values,
                                          const std::vector<std::uint8_t>& activity) {
    Series->Clear();
    Series->Reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto x = static_cast<double>(i);
        if (activity.at(i) == 1) {
            Series->Add(x, static_cast<double>(values[i]) * Scale + Offset);
        } else {
            Series->AddGap(x, 0.0);
        }
    }
}

void TOpiekunWykresuOBD::FillFromDoublesWithActivity(const std::vector<double>& values,
                                                     const std::vector<std::uint8_t>& activity) {
    FillWithActivity(values, activity);
}

void TOpiekunWykresuOBD::FillFromBytesWithActivity(const std::vector<std::uint8_t>& values,
                                                   const std::vector<std::uint8_t>& activity) {
    FillWithActivity(values, activity);
}
