/*
 * Decodes a record whose engine speed has another scale than in the base versions. The base tables
 * are copied into one combined table, the speed row is altered in the copy, and each override here
 * works on that table instead of calling its base.
 */
#include "TStrukturaPlikuOscyloskopu_v1_15.h"

#include <vector>

namespace {

using T = TStrukturaPlikuOscyloskopu_v1_15;

/// A field of a base version as a field of version 15.
template <class TBase> TOscField<T> Widened(const TOscField<TBase>& field) {
    // A pointer to a member of a base class converts to one of the derived class, so the copied
    // row still fills the inherited channel.
    return {field.format, field.values, field.bytes};
}

// Position of the engine speed in version 10's table; it must follow any reordering there.
constexpr std::size_t kSpeedField = 1;

const TOscField<T> kHeating{{21, 1, TOscStorage::UInt, 1, TOscWriteRule::HalfUp}, &T::PodgrzewanieWlaczone};

/// The whole record: the fields of versions 10 and 11, the engine speed with scale 1 (stored
/// directly, not in hundreds), then the heating flag.
const std::vector<TOscField<T>>& Fields() {
    static const std::vector<TOscField<T>> fields = [] {
        std::vector<TOscField<T>> all;
        for (const auto& field : TStrukturaPlikuOscyloskopu_v1_10::OwnFields()) {
            all.push_back(Widened(field));
        }
        // The index holds because version 10's rows are the first in the list. With the old scale
        // of 100, a stored 3500 would read as 350000.
        all[kSpeedField].format.scale = 1.0;
        for (const auto& field : TStrukturaPlikuOscyloskopu_v1_11::OwnFields()) {
            all.push_back(Widened(field));
        }
        all.push_back(kHeating);
        return all;
    }();
    // Built on the first call and shared by all objects of this class.
    return fields;
}

} // namespace

TStrukturaPlikuOscyloskopu_v1_15::TStrukturaPlikuOscyloskopu_v1_15() {
    // The base constructors have already reserved the inherited channels.
    PodgrzewanieWlaczone.reserve(ReserveCount);
}

TStrukturaPlikuOscyloskopu_v1_15::~TStrukturaPlikuOscyloskopu_v1_15() = default;

bool TStrukturaPlikuOscyloskopu_v1_15::ReadSample(TSerializacjaDanych& in) {
    return osc::ReadFields<T>(*this, in, Fields());
}

std::size_t TStrukturaPlikuOscyloskopu_v1_15::GetRecordLength() const {
    return osc::PartEnd<T>(Fields());
}

void TStrukturaPlikuOscyloskopu_v1_15::ReserveChannels(std::size_t count) {
    osc::ReserveChannels<T>(*this, Fields(), count);
}

std::size_t TStrukturaPlikuOscyloskopu_v1_15::ChannelBytesPerSample() const {
    return osc::ChannelBytes<T>(Fields());
}

void TStrukturaPlikuOscyloskopu_v1_15::ClearChannels() {
    osc::ClearChannels<T>(*this, Fields());
}
