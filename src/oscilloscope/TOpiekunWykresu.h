#pragma once

#include "OscFieldTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAOscSeries;
class TAVirtualVark;
class TAVirtualVarkScalarParam;

/// A series keeper: binds one chart series to one numbered controller parameter. It draws
/// the parameter as raw value x `Scale` + `Offset`, one point per live sample, fills its
/// series from a recorded channel, reads the value under the chart cursor back out of the
/// series and, while a recording is shown, writes that value into the parameter of the
/// recording's model, so that every window bound to that model shows it.
///
/// A parameter the model lacks leaves the keeper without one: it then reads 0.0 and its
/// limits are 0.0, 1.0 and 1.0. Nothing here raises on a missing parameter.
class TOpiekunWykresu {
public:
    TOpiekunWykresu();
    TOpiekunWykresu(const TOpiekunWykresu&) = delete;
    TOpiekunWykresu& operator=(const TOpiekunWykresu&) = delete;
    virtual ~TOpiekunWykresu();

    virtual void EmptyHook() {}
    /// Keeps the live model and looks `ParameterNumber` up in it (when there is one).
    virtual void SetVirtualVark(std::shared_ptr<TAVirtualVark> model);
    /// Nothing is looked up until the next `SetVirtualVark` or `BindFile`.
    virtual void SetParameterNumber(int number) { ParameterNumber = number; }
    [[nodiscard]] virtual int GetParameterNumber() const { return ParameterNumber; }
    virtual void SetActive(bool active);
    /// Back to live data: the file parameter is set to 0.0 before it is forgotten.
    virtual void UnbindFile();
    /// From now on the keeper reads its parameter from the shown recording's model.
    virtual void BindFile(std::shared_ptr<TAVirtualVark> model);
    /// While bound to a recording: the recording's parameter takes the value at x, as
    /// recorded: no rule that follows a user's edit of the parameter runs.
    virtual void WriteValueAt(double x);
    /// The raw value of the series point nearest to x; 0.0 when there is none.
    [[nodiscard]] virtual double GetValueAt(double x) const;
    /// The parameter's value (of the recording's model while bound to one), 0.0 without one.
    [[nodiscard]] virtual double GetRawValue() const;
    [[nodiscard]] virtual double GetScaledValue() const { return GetRawValue() * Scale + Offset; }
    // The live parameter's limits when it has them, else the file parameter's.
    [[nodiscard]] virtual double GetParameterMin() const;
    [[nodiscard]] virtual double GetParameterMax() const;
    [[nodiscard]] virtual double GetParameterResolution() const;
    /// Replaces the series' points by the values at x = 0, 1, 2, ...; the values' storage
    /// becomes the series', so a caller that is done with them moves them in.
    virtual void FillFromDoubles(std::vector<double> values);
    /// As `FillFromDoubles`, from byte values.
    virtual void FillFromBytes(std::vector<std::uint8_t> values);
    /// As `FillFromDoubles`, from values kept as the recording's file stores them.
    virtual void FillFromStored(TOscStoredColumn values);
    /// Appends the current value at x = index.
    virtual void AddSample(int index);

    /// The index of the time-base point nearest to x, or -1 when x lies outside its points.
    [[nodiscard]] int FindNearestIndex(double x) const;

    bool FileBound = false;
    std::shared_ptr<TAVirtualVark> VirtualVark;
    std::shared_ptr<TAVirtualVark> FileVark;
    int ParameterNumber = 0;
    TAVirtualVarkScalarParam* LiveParam = nullptr;
    TAVirtualVarkScalarParam* FileParam = nullptr;
    double Scale = 1.0;
    double Offset = 0.0;
    bool Searchable = true;
    std::string Caption;
    TAOscSeries* Series = nullptr;
    /// The hidden series whose x values the cursor search walks.
    TAOscSeries* TimeBaseSeries = nullptr;

protected:
    /// The model's scalar parameter of that number, or null (also for an empty model).
    [[nodiscard]] static TAVirtualVarkScalarParam* Lookup(const std::shared_ptr<TAVirtualVark>& model,
                                                          int number);
    /// The series point at index, or -1 when there is none.
    [[nodiscard]] int PointAt(double x) const;
};
