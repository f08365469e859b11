/*
 * Takes a snapshot of chosen model parameters as raw bytes and later loads those bytes back where
 * they differ. Hold fills two separate groups, so the injector switches and the calibration values
 * can be restored independently. Both directions go through the same lookup and the same
 * serialisation, which makes a plain byte comparison enough to detect a change. Restoring touches
 * the model only; the returned flag tells the caller whether anything was different.
 */
#include "TSettingsBeforeCalibration.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TSerializacjaDanych.h"
#include "TVirtualVarkHardParameter.h"

namespace {

const std::vector<int> kCalibrationValues = {180, 181, 183};
const std::vector<int> kCylinders = {1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068};

} // namespace

void TSettingsBeforeCalibration::Hold(TAVirtualVark& model) {
    calibrationValues_ = HoldRows(model, kCalibrationValues);
    cylinders_ = HoldRows(model, kCylinders);
    held_ = true;
    // A fresh snapshot starts with nothing sent, even when an earlier run had set the flag.
    calibrationValuesSent_ = false;
}

void TSettingsBeforeCalibration::Clear() {
    calibrationValues_.clear();
    cylinders_.clear();
    held_ = false;
    calibrationValuesSent_ = false;
}

bool TSettingsBeforeCalibration::RestoreCylinders(TAVirtualVark& model) const {
    return Restore(model, cylinders_);
}

bool TSettingsBeforeCalibration::RestoreCalibrationValues(TAVirtualVark& model) const {
    return Restore(model, calibrationValues_);
}

std::vector<TSettingsBeforeCalibration::THeldRows>
TSettingsBeforeCalibration::HoldRows(TAVirtualVark& model, const std::vector<int>& numbers) {
    std::vector<THeldRows> held;
    for (const int number : numbers) {
        if (const TVirtualVarkHardParameter* param = HardParam(model, number)) {
            // The number is stored beside the rows because positions shift when a parameter is
            // left out: without 181 the list holds 180 and 183.
            held.push_back({number, RowsOf(*param)});
        }
    }
    return held;
}

bool TSettingsBeforeCalibration::Restore(TAVirtualVark& model, const std::vector<THeldRows>& held) {
    bool differed = false;
    for (const THeldRows& rows : held) {
        TVirtualVarkHardParameter* param = HardParam(model, rows.number);
        // Equal rows are skipped, so the result stays false when the model already holds the
        // snapshot.
        if (param == nullptr || RowsOf(*param) == rows.rows) {
            continue;
        }
        differed = true;
        // Loading the rows puts the bytes back as they were and keeps the values from being
        // encoded over them when the request is built.
        TSerializacjaDanych body;
        body.WriteBuffer(rows.rows.data(), static_cast<int>(rows.rows.size()));
        // Writing leaves the position behind the last byte; loading has to begin at the first.
        body.SetPosition(0);
        param->LoadFromStream(body);
    }
    return differed;
}

TVirtualVarkHardParameter* TSettingsBeforeCalibration::HardParam(TAVirtualVark& model, int number) {
    TAVirtualVarkScalarParam* scalar = nullptr;
    if (!model.GetScalarParam(number, scalar) || scalar == nullptr) {
        return nullptr;
    }
    // A scalar of another kind gives null here, so it is neither held nor restored.
    return dynamic_cast<TVirtualVarkHardParameter*>(scalar);
}

std::vector<std::uint8_t> TSettingsBeforeCalibration::RowsOf(const TVirtualVarkHardParameter& param) {
    TSerializacjaDanych body;
    param.SaveToStream(body);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(body.GetSize()));
    body.SetPosition(0);
    // An empty body skips the read and yields an empty vector.
    if (!rows.empty()) {
        body.ReadBuffer(rows.data(), static_cast<int>(rows.size()));
    }
    return rows;
}
