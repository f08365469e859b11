#pragma once

#include "OscFieldTable.h"

#include <cstdint>
#include <vector>

/// What every second-generation version from 4 on does with its own fields: it reads, writes,
/// reserves and empties the channels of its table (`TSelf::OwnFields`) after its base has done
/// the same with all the fields before them, so a record runs from version 2's fields up to
/// the layout's own version. Channels are members of `TSelf`, which reserves them itself.
template <class TSelf, class TBase> class TOscV2Level : public TBase {
public:
    [[nodiscard]] bool ReadSample(TSerializacjaDanych& in) override {
        return TBase::ReadSample(in) && osc::ReadFields<TSelf>(Self(), in, TSelf::OwnFields());
    }
    [[nodiscard]] bool WriteSample(TSerializacjaDanych& out, std::uint32_t index) override {
        if (!TBase::WriteSample(out, index)) {
            return false;
        }
        osc::WriteFields<TSelf>(Self(), out, index, TSelf::OwnFields());
        return true;
    }
    [[nodiscard]] std::size_t GetRecordLength() const override {
        return osc::PartEnd<TSelf>(TSelf::OwnFields());
    }
    void ReserveChannels(std::size_t count) override {
        TBase::ReserveChannels(count);
        osc::ReserveChannels<TSelf>(Self(), TSelf::OwnFields(), count);
    }
    [[nodiscard]] std::size_t ChannelBytesPerSample() const override {
        return TBase::ChannelBytesPerSample() + osc::ChannelBytes<TSelf>(TSelf::OwnFields());
    }
    void ClearChannels() override {
        TBase::ClearChannels();
        osc::ClearChannels<TSelf>(Self(), TSelf::OwnFields());
    }

protected:
    void BindRecordFields(std::vector<TOscBoundField>& fields) override {
        TBase::BindRecordFields(fields);
        osc::BindFields<TSelf>(Self(), TSelf::OwnFields(), fields);
    }

private:
    TSelf& Self() { return static_cast<TSelf&>(*this); }
};
