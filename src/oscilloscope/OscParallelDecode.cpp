#include "OscParallelDecode.h"

#include "TScopeGuard.h"
#include "WholePages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace osc {
namespace {

/// A thread that waits for another's step of a fraction of a millisecond spins a little before
/// it sleeps: waking a sleeping thread costs about as much as the step.
constexpr std::chrono::microseconds kSpin{200};

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/// Waits until `ready` says so, or `failed` is set.
template <class TReady> void WaitFor(TReady ready, const std::atomic<bool>& failed) {
    const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    for (unsigned i = 1; !ready() && !failed.load(std::memory_order_relaxed); ++i) {
        Pause();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > spinUntil) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

/// The whole pages of the room at data are given back to the system, their bytes lost; the room
/// itself stays the program's. Room that was only decoded into for a while would otherwise stay
/// in the process, freed but not given back, most of it in pieces too small to go back alone.
void GiveBackPages(const void* data, std::size_t bytes) {
    AdviseWholePages(data, bytes, MADV_DONTNEED);
}

bool SameForm(const TOscFieldFormat& a, const TOscFieldFormat& b) {
    return a.width == b.width && a.storage == b.storage && a.scale == b.scale;
}

/// One thread's block: its records as the file stores them and each field's values decoded
/// from them into room of the thread's own, made once for every block it takes. The room is
/// one piece, so that giving its pages back leaves nothing behind.
class TBlockOfThread {
public:
    TBlockOfThread(std::span<const TOscBoundField> fields, std::size_t length, std::size_t perBlock)
        : at_(fields.size()), fits_(fields.size()), used_(fields.size()), values_(fields.size()) {
        std::size_t bytes = perBlock * length;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            at_[f] = bytes;
            if (fields[f].stored != nullptr) {
                // Room for the widest form.
                bytes += perBlock * std::max<std::size_t>(fields[f].format.width, sizeof(double));
            } else if (fields[f].bytes != nullptr) {
                bytes += perBlock;
            } else {
                values_[f].reserve(perBlock);
            }
        }
        room_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        roomBytes_ = bytes;
    }

    [[nodiscard]] std::uint8_t* Bytes() { return room_.get(); }

    /// Decodes the block's records into the thread's room, slice by slice as one thread reading
    /// the whole file does; a stored column's values in the form `forms` gives it, as long as
    /// that form holds them.
    void Decode(std::span<const TOscBoundField> fields, std::span<const TOscFieldFormat> forms, std::size_t count,
                std::size_t length, std::size_t perSlice) {
        forms_ = forms;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            fits_[f] = true;
            used_[f] = 0;
            values_[f].clear();
        }
        for (std::size_t at = 0; at < count;) {
            const std::size_t n = std::min(perSlice, count - at);
            const std::uint8_t* records = room_.get() + at * length;
            for (std::size_t f = 0; f < fields.size(); ++f) {
                const TOscBoundField& field = fields[f];
                if (field.values != nullptr && field.stored == nullptr) {
                    DecodeField({field.format, &values_[f]}, records, n, length);
                    continue;
                }
                // A byte channel's bytes are kept as the file stores them, as a column is.
                const TOscFieldFormat& form = field.stored != nullptr ? forms[f] : field.format;
                if (fits_[f]) {
                    const std::size_t stored = StoreFitting(field.format, form, room_.get() + at_[f] + used_[f],
                                                            records + field.format.offset, n, length);
                    used_[f] += stored * form.width;
                    fits_[f] = stored == n;
                }
            }
            at += n;
        }
    }

    /// Appends field f's values of the block to the field's channel, exactly as decoding the
    /// block into the channel itself would: a stored column that the form of the block's values
    /// does not fit is given the block's records as the file stores them.
    void Append(const TOscBoundField& field, std::size_t f, std::size_t count, std::size_t length) const {
        const std::uint8_t* own = room_.get() + at_[f];
        if (field.stored != nullptr) {
            if (fits_[f] && SameForm(forms_[f], field.stored->format)) {
                field.stored->stored.insert(field.stored->stored.end(), own, own + used_[f]);
            } else {
                DecodeField(field, room_.get(), count, length);
            }
        } else if (field.bytes != nullptr) {
            field.bytes->insert(field.bytes->end(), own, own + used_[f]);
        } else {
            field.values->insert(field.values->end(), values_[f].begin(), values_[f].end());
        }
    }

    /// Gives the pages of the thread's room back; it is not decoded into again.
    void GiveBack() const {
        GiveBackPages(room_.get(), roomBytes_);
        for (const std::vector<double>& values : values_) {
            GiveBackPages(values.data(), values.capacity() * sizeof(double));
        }
    }

    /// The first block, straight into the channels, as one thread reading the whole file does.
    void DecodeIntoChannels(std::span<const TOscBoundField> fields, std::size_t count, std::size_t length,
                            std::size_t perSlice) const {
        for (std::size_t at = 0; at < count;) {
            const std::size_t n = std::min(perSlice, count - at);
            DecodeRecords(fields, room_.get() + at * length, n, length);
            at += n;
        }
    }

private:
    /// The records, then each field's values.
    std::unique_ptr<std::uint8_t[]> room_;
    std::size_t roomBytes_ = 0;
    /// Where each field's values start in the room.
    std::vector<std::size_t> at_;
    /// The forms the block's values were decoded in.
    std::span<const TOscFieldFormat> forms_;
    /// Whether every value of the block so far is in its form; the room each field has used.
    std::vector<bool> fits_;
    std::vector<std::size_t> used_;
    /// The values of a channel of values, decoded as doubles.
    std::vector<std::vector<double>> values_;
};

class TDecoding {
public:
    TDecoding(std::span<const TOscBoundField> fields, std::size_t length, std::size_t count, std::size_t perBlock,
              std::size_t perSlice, const TBlockReader& read)
        : fields_(fields), length_(length), count_(count), perBlock_(perBlock), perSlice_(perSlice), read_(read),
          forms_(fields.size()), appended_(std::make_unique<std::atomic<std::size_t>[]>(fields.size())) {}

    void Run(unsigned threads) {
        // Every thread's room is made here, on this thread, and given back here: none stays
        // with a thread that has ended.
        std::vector<TBlockOfThread> blocks;
        blocks.reserve(threads);
        for (unsigned k = 0; k < threads; ++k) {
            blocks.emplace_back(fields_, length_, std::min(perBlock_, count_));
        }
        // The first block, on this thread before any other starts, chooses the form of each
        // stored column, in which the other blocks decode their values.
        Start(blocks[0]);
        if (failed_ || readRecords_ == count_) {
            blocks[0].GiveBack();
            return Finish();
        }
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(threads - 1);
            for (unsigned k = 1; k < threads; ++k) {
                try {
                    helpers.emplace_back([this, &block = blocks[k]] { Work(block); });
                } catch (const std::system_error&) {
                    // No thread to spare: the others take its blocks.
                    break;
                }
            }
            Work(blocks[0]);
            // Joined here, every block done or the decoding failed.
        }
        Finish();
    }

private:
    void Start(TBlockOfThread& block) noexcept {
        try {
            const std::size_t count = std::min(perBlock_, count_);
            read_(block.Bytes(), count);
            readRecords_ = count;
            blocks_ = 1;
            block.DecodeIntoChannels(fields_, count, length_, perSlice_);
            for (std::size_t f = 0; f < fields_.size(); ++f) {
                forms_[f] = fields_[f].stored != nullptr ? fields_[f].stored->format : fields_[f].format;
                appended_[f].store(1, std::memory_order_relaxed);
            }
        } catch (...) {
            Fail();
        }
    }

    void Finish() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

    /// Takes the next block, reads and decodes it, and appends it to each channel after the
    /// block before it; again until every block is taken.
    void Work(TBlockOfThread& block) noexcept {
        const TScopeGuard giveBack([&block] { block.GiveBack(); });
        try {
            for (;;) {
                std::size_t index = 0;
                std::size_t count = 0;
                {
                    // The stream is read by one thread at a time, block after block.
                    const std::lock_guard lock(readMutex_);
                    if (failed_ || readRecords_ == count_) {
                        return;
                    }
                    index = blocks_++;
                    count = std::min(perBlock_, count_ - readRecords_);
                    try {
                        read_(block.Bytes(), count);
                    } catch (...) {
                        // Failed before the next thread may read.
                        Fail();
                        return;
                    }
                    readRecords_ += count;
                }
                block.Decode(fields_, forms_, count, length_, perSlice_);
                AppendInOrder(block, index, count);
            }
        } catch (...) {
            Fail();
        }
    }

    /// Appends each field's values once the block before this one has appended its own, a
    /// field whose turn it is first.
    void AppendInOrder(const TBlockOfThread& block, std::size_t index, std::size_t count) {
        std::vector<std::size_t> waiting(fields_.size());
        for (std::size_t f = 0; f < waiting.size(); ++f) {
            waiting[f] = f;
        }
        const auto due = [&](std::size_t f) { return appended_[f].load(std::memory_order_acquire) == index; };
        while (!waiting.empty()) {
            WaitFor([&] { return std::any_of(waiting.begin(), waiting.end(), due); }, failed_);
            if (failed_) {
                return;
            }
            std::erase_if(waiting, [&](std::size_t f) {
                if (!due(f)) {
                    return false;
                }
                block.Append(fields_[f], f, count, length_);
                appended_[f].store(index + 1, std::memory_order_release);
                return true;
            });
        }
    }

    /// Keeps the first failure; no block is read, decoded or appended after it.
    void Fail() noexcept {
        const std::lock_guard lock(failureMutex_);
        if (!failure_) {
            failure_ = std::current_exception();
        }
        failed_ = true;
    }

    std::span<const TOscBoundField> fields_;
    std::size_t length_;
    std::size_t count_;
    std::size_t perBlock_;
    std::size_t perSlice_;
    const TBlockReader& read_;
    std::mutex readMutex_;
    /// Blocks taken and records read, under `readMutex_`.
    std::size_t blocks_ = 0;
    std::size_t readRecords_ = 0;
    /// The form of each field's channel after the first block.
    std::vector<TOscFieldFormat> forms_;
    /// For each field, the blocks appended to its channel so far.
    std::unique_ptr<std::atomic<std::size_t>[]> appended_;
    std::atomic<bool> failed_{false};
    std::mutex failureMutex_;
    std::exception_ptr failure_;
};

} // namespace

void DecodeBlocksInParallel(std::span<const TOscBoundField> fields, std::size_t length, std::size_t count,
                            std::size_t perBlock, std::size_t perSlice, unsigned threads,
                            const TBlockReader& read) {
    if (count == 0 || fields.empty()) {
        return;
    }
    // A block or a slice holds one record at least.
    const std::size_t records = std::max<std::size_t>(perBlock, 1);
    TDecoding decoding(fields, length, count, records, std::max<std::size_t>(perSlice, 1), read);
    // More threads than blocks would find nothing to take.
    const std::size_t blocks = (count + records - 1) / records;
    decoding.Run(static_cast<unsigned>(std::min<std::size_t>(blocks, std::max(threads, 1U))));
}

} // namespace osc
