/*
 * Compiles table rows into a sorted list of copy steps once, then replays that list for each
 * answer. The constructor hands Plan every mapping that reads from the chosen answer; Plan checks
 * it against its target and widens the extent. Store tests the payload against that extent before
 * it writes anything, and Narrow gives it a shorter list to walk. Steps hold plain pointers, so
 * the targets must outlive the decoder.
 */
#include "AnswerDecoderV2.h"

#include "Exception.h"
#include "TVirtualVarkHardParameter.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Counter index 0 arrives as -1 and reads as counter 1, index 2 as -3 and counter 3.
std::string Describe(int number) {
    return number > 0 ? "parameter " + std::to_string(number)
                      : "working-time counter " + std::to_string(-number);
}

} // namespace

TAnswerDecoderV2::TAnswerDecoderV2(TAnswerV2 answer, const std::vector<TParamRowV2>& rows,
                                   const std::vector<TCounterRowV2>& counterRows,
                                   const TFindNumbered& findNumbered, const TFindCounter& findCounter)
    : answer_(answer) {
    for (const TParamRowV2& row : rows) {
        for (const TReadFromV2& from : row.readFrom) {
            if (from.answer == answer_) {
                Plan(findNumbered(row.number), from, row.number);
            }
        }
    }
    for (std::size_t i = 0; i < counterRows.size(); ++i) {
        for (const TReadFromV2& from : counterRows[i].readFrom) {
            if (from.answer == answer_) {
                // Counters carry no number; a negative one names them in messages.
                Plan(findCounter(i), from, -static_cast<int>(i) - 1);
            }
        }
    }
    // Mask 0x80 sorts before 0x01 within a byte. The stable sort keeps planning order for equal
    // keys, so numbered rows come before counters.
    std::stable_sort(steps_.begin(), steps_.end(), [](const TStep& a, const TStep& b) {
        return a.answerByte != b.answerByte ? a.answerByte < b.answerByte : a.mask > b.mask;
    });
}

void TAnswerDecoderV2::Plan(TVirtualVarkHardParameter* target, const TReadFromV2& from, int number) {
    // This always throws, so each test below may rely on the earlier ones, such as a target that
    // is not null.
    const auto fail = [number](const char* what) {
        throw Exception("Error! TAnswerDecoderV2: " + Describe(number) + ": " + what);
    };
    if (target == nullptr) {
        fail("the model has no controller bytes for it");
    }
    // Negative values must be stopped before the casts to unsigned types, where they would wrap to
    // huge positions.
    if (from.answerByte < 0 || from.count < 1 || from.entry < 0) {
        fail("a mapping with a negative position or no bytes");
    }
    TStep step;
    step.target = target;
    step.store = from.store;
    step.answerByte = static_cast<std::size_t>(from.answerByte);
    step.count = static_cast<unsigned>(from.count);
    step.entry = static_cast<unsigned>(from.entry);
    step.mask = from.mask;
    // Byte mappings are measured in bytes, both bit kinds in bit entries. Entry 1 with count 2
    // needs room for 3.
    const unsigned room = step.store == TStoreV2::Bytes ? target->GetByteCount() : target->GetBitCount();
    if (step.entry + step.count > room) {
        fail("a mapping reaches past its bytes or bit entries");
    }
    if (step.store == TStoreV2::Bit && step.count != 1) {
        fail("a bit mapping of more than one entry");
    }
    // Zero bits take no answer byte, but they are stored only when that byte has come.
    const std::size_t last =
        step.store == TStoreV2::Bytes ? step.answerByte + step.count : step.answerByte + 1;
    // Two bytes from answer byte 10 give an extent of 12; eight zero bits tied to byte 10 give 11.
    extent_ = std::max(extent_, last);
    steps_.push_back(step);
}

bool TAnswerDecoderV2::Store(const TBytes& payload) const {
    // One test up front keeps every index below in range and avoids a half-stored answer. The
    // extent stays that of the full plan even after Narrow.
    if (payload.size() < extent_) {
        return false;
    }
    for (const TStep& step : narrow_ ? narrowed_ : steps_) {
        switch (step.store) {
        case TStoreV2::Bytes:
            for (unsigned i = 0; i < step.count; ++i) {
                step.target->SetByte(step.entry + i, payload[step.answerByte + i]);
            }
            break;
        case TStoreV2::Bit:
            step.target->SetBitFromByte(step.entry, payload[step.answerByte], step.mask);
            break;
        case TStoreV2::ZeroBits:
            for (unsigned i = 0; i < step.count; ++i) {
                // A zero byte under any mask reads as a clear bit, whatever the answer holds.
                step.target->SetBitFromByte(step.entry + i, 0x00, 0x01);
            }
            break;
        }
    }
    return true;
}

void TAnswerDecoderV2::Narrow(const std::vector<const TVirtualVarkHardParameter*>& targets) {
    // Selection starts from the full plan, so a later call replaces the earlier choice and may
    // widen it.
    narrowed_.clear();
    std::copy_if(steps_.begin(), steps_.end(), std::back_inserter(narrowed_), [&targets](const TStep& step) {
        return std::find(targets.begin(), targets.end(), step.target) != targets.end();
    });
    // A flag of its own lets an empty target list mean "store nothing" instead of falling back to
    // the full plan.
    narrow_ = true;
}
