/*
 * Keeps a run of neighbouring points in step with its bytes: one start byte places all X values,
 * and each Y has a byte of its own. DecodeBytes rebuilds both rows from changed bytes unless the
 * start byte says there is no run. SetX and SetY each write a single byte and request a transfer,
 * while EncodeValues rewrites the row when a re-encode is flagged.
 */
#include "TVVPar_templateMultiPointOffsetMapa.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

namespace {
// Far beyond any byte, yet exact in a double and in a 64-bit integer.
constexpr std::int64_t kWholeLimit = std::int64_t{1} << 52;

std::int64_t Whole(double value) {
    // The bound leaves room in 64 bits for SetX to subtract an index without overflow.
    return RawInRange(HalfUp(value), -kWholeLimit, kWholeLimit);
}
} // namespace

TVVPar_templateMultiPointOffsetMapa::TVVPar_templateMultiPointOffsetMapa(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned pointCount, double xResolution,
    double yResolution)
    : TVirtualVark2DParam(std::move(packet)), pointCount_(pointCount), xResolution_(xResolution),
      yResolution_(yResolution) {
    CheckResolution(xResolution, "TVVPar_templateMultiPointOffsetMapa");
    CheckResolution(yResolution, "TVVPar_templateMultiPointOffsetMapa");
    X().assign(pointCount, 0.0);
    Y().assign(pointCount, 0.0);
    SetRowSizes(pointCount + 1, 0);
}

TVVPar_templateMultiPointOffsetMapa::~TVVPar_templateMultiPointOffsetMapa() = default;

void TVVPar_templateMultiPointOffsetMapa::SetX(unsigned index, double value) {
    X().at(index) = value;
    BeginWrite();
    // With X resolution 50, index 2 and value 600 this is 12 - 2 = 10, which decodes to 500 for
    // point 0 and 600 for point 2.
    Bytes()[0] = LowByte(Whole(value / xResolution_) - static_cast<std::int64_t>(index));
    TVirtualVarkHardParameter::RequestTransfer();
}

void TVVPar_templateMultiPointOffsetMapa::SetY(unsigned index, double value) {
    Y().at(index) = value;
    BeginWrite();
    Bytes()[index + 1] = LowByte(Whole(value / yResolution_));
    TVirtualVarkHardParameter::RequestTransfer();
}

std::string TVVPar_templateMultiPointOffsetMapa::GetClassName() const {
    return "TVVPar_templateMultiPointOffsetMapa";
}

void TVVPar_templateMultiPointOffsetMapa::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    const unsigned offset = Bytes()[0];
    if (offset > kLastOffset) {
        // A reader that waits for a change must not see a run that is not there.
        SetBytesChanged(false);
        SetChanged(false);
        return;
    }
    for (unsigned i = 0; i < pointCount_; ++i) {
        X()[i] = (i + offset) * xResolution_;
        Y()[i] = Bytes()[i + 1] * yResolution_;
    }
    TVirtualVark2DParam::DecodeBytes();
}

void TVVPar_templateMultiPointOffsetMapa::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    if (pointCount_ > 0) {
        // Point 0 has index 0, so its rounded X is the start index itself. Without points X() is
        // empty and must not be read.
        Bytes()[0] = LowByte(Whole(X()[0] / xResolution_));
    }
    for (unsigned i = 0; i < pointCount_; ++i) {
        Bytes()[i + 1] = LowByte(Whole(Y()[i] / yResolution_));
    }
}
