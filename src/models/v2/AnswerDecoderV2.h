#pragma once

#include "Bytes.h"
#include "TableRowV2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TVirtualVarkHardParameter;

/// Stores one answer of the generation-2 protocol (the settings image or the live block) into
/// the objects whose rows read from it. The plan is made once, from the rows' read-from
/// mappings, so the layout lives in the table alone and a decode is a walk over a short list.
///
/// Bytes and bits go in through the objects' own entries (`SetByte`, `SetBitFromByte`), so a
/// class that treats answers in its own way (the write-locked time area, the remotely set
/// bits that keep the controller's copy) does so here too, and an object locked by a pending
/// write of its own ignores what it is handed. Nothing is converted: the values follow in the
/// parameter cycle.
///
/// Steps run in the order of the answer's bytes, and within one byte from the highest bit
/// down, which is the order in which the controller's documentation lists them; a byte read
/// by two objects goes to the lower-numbered one first.
class TAnswerDecoderV2 {
public:
    /// The hard face of the numbered row's object; none when the model lacks it.
    using TFindNumbered = std::function<TVirtualVarkHardParameter*(int number)>;
    /// The hard face of the counter of this index into the counter rows; none when missing.
    using TFindCounter = std::function<TVirtualVarkHardParameter*(std::size_t index)>;

    /// Plans the decoding of `answer` from every row and counter row that reads from it.
    /// Raises `Exception` when such a row has no object, or a mapping reaches outside the
    /// object's bytes or bit entries: a table that does not fit its model is a build fault,
    /// found when the model is made rather than on the first answer.
    TAnswerDecoderV2(TAnswerV2 answer, const std::vector<TParamRowV2>& rows,
                     const std::vector<TCounterRowV2>& counterRows, const TFindNumbered& findNumbered,
                     const TFindCounter& findCounter);

    /// One past the highest answer byte that the plan reads.
    [[nodiscard]] std::size_t GetExtent() const { return extent_; }
    /// Stores the payload's bytes and bits; bytes past the extent are not looked at. A
    /// payload shorter than the extent changes nothing and gives false.
    [[nodiscard]] bool Store(const TBytes& payload) const;
    /// From now on `Store` stores into these objects only, every other one left as it is: for
    /// a model that follows a few parameters through a long row of answers, where the whole
    /// plan would touch a few hundred objects per answer. Steps keep their order.
    void Narrow(const std::vector<const TVirtualVarkHardParameter*>& targets);

private:
    struct TStep {
        TVirtualVarkHardParameter* target = nullptr;
        TStoreV2 store = TStoreV2::Bytes;
        std::size_t answerByte = 0;
        unsigned count = 1;
        unsigned entry = 0;
        std::uint8_t mask = 0;
    };

    void Plan(TVirtualVarkHardParameter* target, const TReadFromV2& from, int number);

    TAnswerV2 answer_;
    std::vector<TStep> steps_;
    std::vector<TStep> narrowed_;
    bool narrow_ = false;
    std::size_t extent_ = 0;
};
