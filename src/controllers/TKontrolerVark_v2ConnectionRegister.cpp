// The connection register kept in the controller's information area and the write
// permission that depends on it. Only the permission flag works yet; the register itself
// (start code, connection record, modification stamps, time areas) is still to be built on
// these handlers, which the logic already subscribes where they belong.

#include "TKontrolerVark_v2.h"

void TKontrolerVark_v2::RememberStartConnectionCode() {}

void TKontrolerVark_v2::CheckConnectionCode() {}

void TKontrolerVark_v2::ValidateTimeAreas() {}

void TKontrolerVark_v2::UpdateConnectionRecord() {}

void TKontrolerVark_v2::RecordSettingsModification() {}

bool TKontrolerVark_v2::IsTimeAreaSet(int /*number*/) {
    return false;
}

// Until the register tells whether another PC changed the controller last, the gate stays
// closed: only `AllowWriting` opens it.
void TKontrolerVark_v2::CheckForeignPcModification() {}

void TKontrolerVark_v2::ResetInfoArea() {}

void TKontrolerVark_v2::GetPetrolTimeSinceLastConnection(std::int32_t& hours, std::int32_t& minutes,
                                                         std::int32_t& seconds) {
    hours = 0;
    minutes = 0;
    seconds = 0;
}

void TKontrolerVark_v2::GetGasTimeSinceLastConnection(std::int32_t& hours, std::int32_t& minutes,
                                                      std::int32_t& seconds) {
    hours = 0;
    minutes = 0;
    seconds = 0;
}
