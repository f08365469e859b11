#pragma once

// The oscilloscope bound as the program binds it around a shown recording: its window binder,
// told by the oscilloscope, binds the view to a shown recorder file's own model and to the live
// model again once it is left, and the search window to the shown recording and to no model
// again, each for a recording.

#include "TBindReason.h"
#include "TOscyloskopCore.h"

#include <functional>
#include <memory>
#include <utility>

namespace osctest {

using TBindView = std::function<void(const std::shared_ptr<TAVirtualVark>&, TBindReason)>;

inline void BindAsTheProgram(TOscyloskopCore& view, std::shared_ptr<TAVirtualVark> live, TBindView bindView,
                             TBindView bindSearch = {}) {
    auto recorderBound = std::make_shared<bool>(false);
    view.SetRecordingBinder({[&view, recorderBound, bindView, bindSearch] {
                                 if (const std::shared_ptr<TAVirtualVark> recorder =
                                         view.GetRecorderModel()) {
                                     bindView(recorder, TBindReason::Recording);
                                     *recorderBound = true;
                                 }
                                 if (bindSearch) {
                                     bindSearch(view.GetFileModel(), TBindReason::Recording);
                                 }
                             },
                             [live = std::move(live), recorderBound, bindView, bindSearch] {
                                 if (std::exchange(*recorderBound, false)) {
                                     bindView(live, TBindReason::Recording);
                                 }
                                 if (bindSearch) {
                                     bindSearch(nullptr, TBindReason::Recording);
                                 }
                             }});
}

} // namespace osctest
