/*
 * Links a chart series to a controller parameter in both directions. Live samples and recorded
 * channels go into the series as raw value x `Scale` + `Offset`; a cursor position is turned into
 * a point index through `TimeBaseSeries`, and the raw value is worked back out of `Series` and
 * written to the recording's parameter. `FileBound` decides which model supplies the current
 * value. The parameter and series pointers are not owned: the models are held by shared pointers,
 * while whoever sets the series must keep them alive.
 */
#include "TOpiekunWykresu.h"

#include "TAOscSeries.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TVirtualVarkScalarParam.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands for the distance to a neighbour that does not exist, so that the existing one wins the
// comparison.
constexpr double kNoNeighbour = 999999.0;
/// The cursor search starts this many points before the expected one, so that a long
/// recording is not scanned from its first point at every move of the cursor.
constexpr double kSearchLead = 100.0;

// Limits are read from the concrete class; a null or a parameter of another class gives null, and
// the getters then use their defaults.
const TVirtualVarkScalarParam* Concrete(const TAVirtualVarkScalarParam* param) {
    return dynamic_cast<const TVirtualVarkScalarParam*>(param);
}

/// The live parameter when it is a concrete one, else the file parameter when that is.
const TVirtualVarkScalarParam* LimitsSource(const TAVirtualVarkScalarParam* live,
                                            const TAVirtualVarkScalarParam* file) {
    // The live parameter comes first even while a recording is bound, unlike in `GetRawValue`,
    // where the binding decides.
    if (const TVirtualVarkScalarParam* param = Concrete(live)) {
        return param;
    }
    return Concrete(file);
}

} // namespace

TOpiekunWykresu::TOpiekunWykresu() = default;
TOpiekunWykresu::~TOpiekunWykresu() = default;

TAVirtualVarkScalarParam* TOpiekunWykresu::Lookup(const std::shared_ptr<TAVirtualVark>& model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    if (!model || !model->GetScalarParam(number, param)) {
        return nullptr;
    }
    return param;
}

void TOpiekunWykresu::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    VirtualVark = std::move(model);
    if (ParameterNumber > 0) {
        LiveParam = Lookup(VirtualVark, ParameterNumber);
    }
}

void TOpiekunWykresu::SetActive(bool active) {
    if (Series != nullptr) {
        Series->SetActive(active);
    }
}

void TOpiekunWykresu::BindFile(std::shared_ptr<TAVirtualVark> model) {
    FileBound = true;
    FileVark = std::move(model);
    if (ParameterNumber > 0) {
        FileParam = Lookup(FileVark, ParameterNumber);
    }
}

void TOpiekunWykresu::UnbindFile() {
    FileBound = false;
    // The value is reset while `FileVark` still holds the model, because this may be the last
    // reference to it. The pointer is cleared before the model is released, so it never outlives
    // what it points into.
    if (FileParam != nullptr) {
        FileParam->SetValue(0.0);
    }
    FileParam = nullptr;
    FileVark.reset();
}

void TOpiekunWykresu::WriteValueAt(double x) {
    if (FileBound && FileParam != nullptr) {
        // The recorded value is no user's edit: the controller logic's rules for edits (a
        // resultant OBD correction worked out again from the trims, by switches the
        // recording does not carry) would replace values the recording holds.
        TVirtualVarkEvent& edited = FileParam->OnTransferRequested;
        // An event that was already disabled must stay so; the guard enables it again only if it
        // was enabled on entry, and does so on leaving the scope.
        const bool wasEnabled = edited.IsEnabled();
        edited.Disable();
        const TScopeGuard restore([&edited, wasEnabled] {
            if (wasEnabled) {
                edited.Enable();
            }
        });
        // `GetValueAt` is virtual, so a derived keeper decides what is written. A cursor outside
        // the points writes 0.0.
        FileParam->SetValue(GetValueAt(x));
    }
}

int TOpiekunWykresu::PointAt(double x) const {
    if (Series == nullptr || Series->Count() == 0) {
        return -1;
    }
    const int index = FindNearestIndex(x);
    // The index was found in the time base, and this series may hold fewer points. The two must
    // run in step, since the same index is used in both.
    if (index < 0 || static_cast<std::size_t>(index) >= Series->Count()) {
        return -1;
    }
    return index;
}

double TOpiekunWykresu::GetValueAt(double x) const {
    const int index = PointAt(x);
    if (index < 0) {
        return 0.0;
    }
    // Undoes the drawing scale: with `Scale` 0.5 and `Offset` 10, a raw 40 is drawn at 30, and (30
    // - 10) / 0.5 gives 40 again.
    return (Series->GetY(static_cast<std::size_t>(index)) - Offset) / Scale;
}

double TOpiekunWykresu::GetRawValue() const {
    // While bound, a parameter missing from the recording's model gives 0.0; the live value does
    // not step in for it.
    const TAVirtualVarkScalarParam* param = FileBound ? FileParam : LiveParam;
    return param != nullptr ? param->GetValue() : 0.0;
}

double TOpiekunWykresu::GetParameterMin() const {
    const TVirtualVarkScalarParam* param = LimitsSource(LiveParam, FileParam);
    return param != nullptr ? param->GetMin() : 0.0;
}

double TOpiekunWykresu::GetParameterMax() const {
    const TVirtualVarkScalarParam* param = LimitsSource(LiveParam, FileParam);
    return param != nullptr ? param->GetMax() : 1.0;
}

double TOpiekunWykresu::GetParameterResolution() const {
    const TVirtualVarkScalarParam* param = LimitsSource(LiveParam, FileParam);
    return param != nullptr ? param->GetResolution() : 1.0;
}

void TOpiekunWykresu::FillFromDoubles(std::vector<double> values) {
    Series->Assign(std::move(values), {}, Scale, Offset);
}

void TOpiekunWykresu::FillFromBytes(std::vector<std::uint8_t> values) {
    Series->AssignBytes(std::move(values), {}, Scale, Offset);
}

void TOpiekunWykresu::FillFromStored(TOscStoredColumn values) {
    Series->AssignStored(std::move(values), {}, Scale, Offset);
}

void TOpiekunWykresu::AddSample(int index) {
    Series->Add(static_cast<double>(index), GetScaledValue());
}

int TOpiekunWykresu::FindNearestIndex(double x) const {
    if (TimeBaseSeries == nullptr || TimeBaseSeries->Count() == 0) {
        return -1;
    }
    const std::size_t count = TimeBaseSeries->Count();
    const double first = TimeBaseSeries->GetX(0);
    if (x < first || x > TimeBaseSeries->GetX(count - 1)) {
        return -1;
    }
    // The start index takes the points to be about one x unit apart. With points at 0, 1, 2, ...
    // and x = 250.4 the walk starts at 150 and stops at 251, the first point beyond x. Points
    // spaced much wider would put the start past x and spoil the result.
    auto i = std::min(count, static_cast<std::size_t>(std::max(0.0, x - first - kSearchLead)));
    while (i < count && TimeBaseSeries->GetX(i) <= x) {
        ++i;
    }
    // After the walk i - 1 is the last point not beyond x. For 250.4 the distances are 0.4 and
    // 0.6, so 250 is returned; for 250.7 it is 251. On the last point i equals count and the left
    // one wins.
    const double left = i >= 1 ? std::fabs(x - TimeBaseSeries->GetX(i - 1)) : kNoNeighbour;
    const double right = i < count ? std::fabs(x - TimeBaseSeries->GetX(i)) : kNoNeighbour;
    // Midway between two points the left one is taken.
    return static_cast<int>(right < left ? i : i - 1);
}
