#pragma once

#include "TVirtualVark2DParam.h"

#include <memory>
#include <string>

/// A short run of consecutive map points in n + 1 bytes: byte 0 is the index of the first
/// point, bytes 1 ... n the points' values. X of point i = (i + byte 0) x X resolution,
/// Y of point i = byte i + 1 x Y resolution. A byte 0 above 250 means the bytes hold no
/// run: the decode then keeps X and Y and announces nothing.
class TVVPar_templateMultiPointOffsetMapa : public TVirtualVark2DParam {
public:
    /// packet may be none (the run only comes in with live data). Raises `Exception` for a
    /// resolution of 0.
    TVVPar_templateMultiPointOffsetMapa(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                        unsigned pointCount, double xResolution, double yResolution);
    ~TVVPar_templateMultiPointOffsetMapa() override;

    /// Moves the whole run so that point index lands on value: byte 0 = round(value / X
    /// resolution) - index. Then a transfer of the hard part.
    void SetX(unsigned index, double value) override;
    /// Writes byte index + 1, then a transfer of the hard part.
    void SetY(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    void EncodeValues() override;

    /// Byte 0 above this: no run.
    static constexpr unsigned kLastOffset = 250;

private:
    unsigned pointCount_;
    double xResolution_;
    double yResolution_;
};
