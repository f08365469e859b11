#pragma once

#include "CommandTableV2.h"

#include <vector>

class TVVTransmissionCombinedPacket_v2;
class TVark_v2;

/// Appends a layout's entries to a request in wire order: constant bytes and bits, own
/// bytes and bit entries of the model's parameters, the four bytes of a working-time
/// counter. Raises `Exception` for a parameter or counter the model lacks, and
/// "Error! TVVTransmissionCombinedPacket@AssignByte()" for a byte the parameter lacks.
void ApplyRequestLayoutV2(TVark_v2& model, TVVTransmissionCombinedPacket_v2& packet,
                          const std::vector<TRequestItemV2>& layout);

/// Fills and closes every request of a generation-2 model. Called once by the model's
/// constructor after every parameter exists; each request then holds its start byte and
/// command byte, and gets the data of its row of the command table after them, closed by
/// `FinishRequest`, which also builds its frame.
void FillRequestLayoutsV2(TVark_v2& model);
