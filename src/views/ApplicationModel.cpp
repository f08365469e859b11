/*
 * Hands out the model the views work on: a source that was put in place wins, even when it returns
 * null, otherwise the application controller is asked.
 */
#include "ApplicationModel.h"

#include "TKontrolerAplikacji.h"
#include "TVark_v2.h"

namespace {

// A local static is built at first use, so a call during static initialisation finds it ready.
std::function<std::shared_ptr<TAVirtualVark>()>& Source() {
    static std::function<std::shared_ptr<TAVirtualVark>()> source;
    return source;
}

} // namespace

std::shared_ptr<TAVirtualVark> ApplicationModel() {
    if (Source()) {
        return Source()();
    }
    const TKontrolerAplikacji* application = GetKontrolerAplikacji();
    return application != nullptr ? application->GetModel() : nullptr;
}

void SetApplicationModelSource(std::function<std::shared_ptr<TAVirtualVark>()> source) {
    Source() = std::move(source);
}
