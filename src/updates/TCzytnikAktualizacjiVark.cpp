/*
 * Picks out of the packages the controller images that fit the connected device. ReadMembers first
 * takes the device's three identity numbers from the model, then starts the inherited walk, which
 * calls Accept for each decoded object; controller_ carries the numbers between the two.
 */
#include "TCzytnikAktualizacjiVark.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TFirmwareObject.h"

#include <cmath>

namespace {

constexpr std::array<int, 3> kHardwareParams = {45, 46, 47};

} // namespace

TCzytnikAktualizacjiVark::TCzytnikAktualizacjiVark(std::uint32_t highestVersion)
    : highestVersion_(highestVersion) {}

bool TCzytnikAktualizacjiVark::ReadMembers(TAVirtualVark* model) {
    if (model == nullptr) {
        return true;
    }
    std::array<long, 3> hardware{};
    controller_ = hardware;
    for (std::size_t i = 0; i < kHardwareParams.size(); ++i) {
        TAVirtualVarkScalarParam* param = nullptr;
        if (!model->GetScalarParam(kHardwareParams[i], param) || param == nullptr) {
            controller_.reset();
            // The loop has to stop here, since another pass would write into the emptied optional.
            // The walk still runs and returns its own result, but Accept refuses every image.
            break;
        }
        (*controller_)[i] = std::lround(param->GetValue());
    }
    return ReadTaggedMembers(kTag);
}

bool TCzytnikAktualizacjiVark::Accept(const TFirmwareObject& object, int& model, std::string& hardwareText) {
    // The empty check must stay first, because the loop below dereferences controller_.
    if (!controller_ || object.major > highestVersion_) {
        return false;
    }
    for (std::size_t i = 0; i < object.hardware.size(); ++i) {
        if ((*controller_)[i] != object.hardware[i]) {
            return false;
        }
    }
    model = object.hardware[0];
    // Hardware numbers 3, 1 and 2 give "3.1.2".
    hardwareText = std::to_string(object.hardware[0]) + "." + std::to_string(object.hardware[1]) + "." +
                   std::to_string(object.hardware[2]);
    return true;
}
