#pragma once

#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <string>

/// A view without bytes of its own that shows a seconds counter held by another parameter
/// (the source) as four values: 0 total seconds, 1 seconds, 2 minutes, 3 hours. Writes go
/// through the source, which limits, encodes and sends them; the view then shows what the
/// source accepted. Cycles, attaching, sending and settings records are the source's.
///
/// The view holds a share of its source, so that the source outlives the subscription
/// the view keeps on its value-changed event.
class TVVParConv_SekNaHHMMSS : public TVirtualVarkScalarParam {
public:
    /// index: the source's value that holds the counter. Raises `Exception` without a
    /// source or for an index outside its values.
    TVVParConv_SekNaHHMMSS(std::shared_ptr<TVirtualVarkScalarParam> source, int index);
    ~TVVParConv_SekNaHHMMSS() override;

    /// Value index, 0 ... 3; std::out_of_range beyond.
    [[nodiscard]] double GetValueAt(unsigned index) const override;
    [[nodiscard]] double GetValue() const override;
    /// Limits the value by its index (total up to 2^32, seconds and minutes up to 60, hours
    /// up to 1193046, none below 0), recomputes the total from hours, minutes and seconds
    /// unless the total itself is written, hands the total to the source and splits what
    /// the source kept. A total beyond `GetLargestTotal` is refused and changes nothing.
    /// Fires nothing: the view announces at the source's next decode.
    void SetValueAt(unsigned index, double value) override;
    /// The most seconds the source's counter can hold: its 32-bit raw count times its
    /// resolution, and no more than its upper limit.
    [[nodiscard]] double GetLargestTotal() const;
    /// Settled together with the counter it shows.
    [[nodiscard]] bool IsSettled() const override;
    /// Its own change state, then the source's cycle.
    void BeginCycle() override;
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    void RequestTransfer() override;
    /// Decodes the source; when the source changed, splits its counter and announces the
    /// view. Also runs whenever the source announces a new value.
    void DecodeBytes() override;
    void EncodeValues() override;
    void SaveToStream(TSerializacjaDanych& stream) const override;
    void LoadFromStream(TSerializacjaDanych& stream) override;

private:
    void Split(std::uint32_t total);
    [[nodiscard]] std::uint32_t SourceSeconds() const;

    std::shared_ptr<TVirtualVarkScalarParam> source_;
    unsigned index_;
    bool decoding_ = false;
};
