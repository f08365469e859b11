// The requests that the auto-calibration queues, looked up in the request table.

#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v2::StartCalibrationPacket() const {
    // Without a sub-command byte the lookup goes by command alone; the result is empty when the
    // generation lacks the request.
    return GetRequest({0x25, std::nullopt});
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v2::AbortCalibrationPacket() const {
    // The same object whose answer the model decodes as a settings image.
    return calibrationAbortPacket_;
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v2::CalibrationValuesPacket() const {
    return GetRequest({0x19, std::nullopt});
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v2::EndCalibrationPacket() const {
    return GetRequest({0x02, std::nullopt});
}
