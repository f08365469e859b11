/*
 * Lists the OBD adapter images found in update packages: the inherited tagged walk passes each
 * decoded object to Accept, which filters on one hardware byte.
 */
#include "TCzytnikAktualizacjiAdapteraOBD.h"

#include "TFirmwareObject.h"

int TCzytnikAktualizacjiAdapteraOBD::GetModel(unsigned /*index*/) const {
    return 0;
}

bool TCzytnikAktualizacjiAdapteraOBD::ReadMembers(TAVirtualVark* model) {
    if (model == nullptr) {
        // True with nothing read: false would make LoadAll drop the package.
        return true;
    }
    return ReadTaggedMembers(kTag);
}

bool TCzytnikAktualizacjiAdapteraOBD::Accept(const TFirmwareObject& object, int& model,
                                             std::string& hardwareText) {
    const std::uint8_t hardware = object.hardware[2];
    const int deviceType = hardware >> 6;
    // Byte 0x05 gives type 0 and text "0.5"; 0x45 gives type 1 and is refused.
    if (deviceType != 0) {
        return false;
    }
    model = 0;
    hardwareText = std::to_string(deviceType) + "." + std::to_string(hardware & 0x3F);
    return true;
}
