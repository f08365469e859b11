#include "LinkV2TestRig.h"
#include "TVVPar_templateMultiBitWithOffsetParam.h"

namespace {

// A write is pending when the count grows; its failure then brings back the rows of the
// old, smaller size, while the count stays at the new one.
TEST_F(LinkV2Test, MultiBitSetCountDropsThePendingWrite) {
    auto packet = MakePacket({0xF0, 0x07}, 0);
    TVVPar_templateMultiBitWithOffsetParam param(packet, 4, 0.0, 1.0, 0.0, 1.0);
    param.SetValueAt(0, 1.0); // queued, roll-back copy of 4 bits and 1 byte
    param.SetCount(16);
    EXPECT_FALSE(param.IsWritePending()) << "every flag is cleared by a new count";
    queue.ClearAll(); // the write fails: rows go back to 4 bits
    EXPECT_EQ(param.GetBitCount(), 16U);
    param.SetValueAt(15, 1.0); // ASan: heap-buffer-overflow writing Bits()[4..15]
}

} // namespace
