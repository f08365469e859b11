#pragma once

#include "OscFieldTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace osc {

/// Reads the next `count` records into `to` (room for `count` records); raises when it cannot.
using TBlockReader = std::function<void(std::uint8_t* to, std::size_t count)>;

/// Decodes `count` records of `length` bytes into their bound fields, as `DecodeRecords` over
/// all of them in slices of `perSlice` records would, on up to `threads` threads (this one
/// among them). Each thread takes the next block of at most `perBlock` records, reads it with
/// `read` (one thread at a time, block after block), decodes it into storage of its own and
/// appends each field's values to the field's channel once the block before has appended its
/// own: every channel comes out exactly, bit for bit and in the same form, as one thread
/// decoding record after record leaves it, whatever the number of threads and however they
/// are scheduled. Every thread it starts has ended when it returns or raises; they touch
/// nothing but the fields and their own blocks. Raises what `read` or a decoding raised first,
/// once every thread has ended; the fields then hold part of the records. Starts fewer
/// threads (none) when the system gives no more.
void DecodeBlocksInParallel(std::span<const TOscBoundField> fields, std::size_t length, std::size_t count,
                            std::size_t perBlock, std::size_t perSlice, unsigned threads,
                            const TBlockReader& read);

} // namespace osc
