#pragma once

#include "TAVirtualVark.h"
#include "TOscyloskopCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// Records `samples` samples of the model's values as they stand and saves them at `path`;
/// called inside ASSERT_NO_FATAL_FAILURE.
inline void SaveSteadyRecording(const std::shared_ptr<TAVirtualVark>& model, int samples,
                                const std::string& path) {
    TOscyloskopCore recorder;
    ASSERT_TRUE(recorder.Bind(model));
    for (int i = 0; i < samples; ++i) {
        recorder.AddSample();
    }
    ASSERT_TRUE(recorder.LiveRecording.SaveToFile(path));
}
