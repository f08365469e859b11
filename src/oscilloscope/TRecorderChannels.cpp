/*
 * Turns the records of a recorder file into one array of doubles per chosen parameter. Hold
 * settles which parameters are kept and, when one is new, has Restart build a private model;
 * DecodeUpTo then puts each record through that model and appends one value to every held channel,
 * and Values hands out the arrays. Without a successful Hold there is no model and DecodeUpTo
 * returns at once. One model and one record count serve all channels, so a new parameter cannot
 * join halfway.
 */
#include "TRecorderChannels.h"

#include "TAKontrolerVark_v2.h"
#include "TStrukturaPlikuRejestratora_v1_0.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1BitParamWithRemoteSetValue.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_template1ByteWithOffsetParam.h"
#include "TVVPar_template1ByteZnakParam.h"
#include "TVVPar_template2ByteBCDParam.h"
#include "TVVPar_template2ByteParam.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVVPar_templateMultiBitValueParam.h"
#include "TVVPar_templateMultiByteParam.h"
#include "TVVPar_templateMultiByteWithOffsetParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"

#include <algorithm>
#include <typeindex>
#include <typeinfo>

namespace {

/// Records read from the file in one go.
constexpr int kBatch = 4096;

} // namespace

TRecorderChannels::TRecorderChannels(TStrukturaPlikuRejestratora_v1_0& layout) : layout_(layout) {}

TRecorderChannels::~TRecorderChannels() = default;

bool TRecorderChannels::Decodable(TVark_v2& model, int number) {
    // Exact classes only: a derived one may decode in its own way.
    static const std::type_index kinds[] = {
        typeid(TVVPar_template1ByteParam),
        typeid(TVVPar_template1ByteWithOffsetParam),
        typeid(TVVPar_template1ByteZnakParam),
        typeid(TVVPar_template2ByteParam),
        typeid(TVVPar_template2ByteBCDParam),
        typeid(TVVPar_template4ByteParam),
        typeid(TVVPar_templateMultiByteParam),
        typeid(TVVPar_templateMultiByteWithOffsetParam),
        typeid(TVVPar_templateMultiBitValueParam),
        typeid(TVVPar_templateMultiBitParam),
        typeid(TVVPar_template1BitParam),
        typeid(TVVPar_template1BitStringParam),
        typeid(TVVPar_template1BitParamWithRemoteSetValue),
    };
    TAVirtualVarkScalarParam* param = nullptr;
    if (!model.GetScalarParam(number, param) || param == nullptr) {
        return false;
    }
    // A model without controller logic has nothing that derives values, so the class check alone
    // decides.
    const TAKontrolerVark_v2* logic = model.GetControllerLogic();
    const std::type_index kind(typeid(*param));
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds) &&
           (logic == nullptr || !logic->DerivesAtProcessing(number));
}

bool TRecorderChannels::Hold(const std::vector<int>& numbers) {
    bool fresh = false;
    for (const int number : numbers) {
        fresh = fresh || channels_.count(number) == 0;
    }
    // Dropping channels leaves the model and the record count alone: going from {3, 5} to {5}
    // keeps 5 with its values, while {5, 7} goes on to a restart. An empty list empties the map
    // and succeeds.
    for (auto it = channels_.begin(); it != channels_.end();) {
        const bool wanted = std::find(numbers.begin(), numbers.end(), it->first) != numbers.end();
        it = wanted ? std::next(it) : channels_.erase(it);
    }
    return !fresh || Restart(numbers);
}

bool TRecorderChannels::Restart(const std::vector<int>& numbers) {
    // The channels keep raw pointers obtained from the old model, so they go before it is
    // replaced.
    channels_.clear();
    decoded_ = 0;
    model_ = layout_.CreateDecodingModel();
    if (!model_) {
        return false;
    }
    for (const int number : numbers) {
        TAVirtualVarkScalarParam* found = nullptr;
        auto* param =
            model_->GetScalarParam(number, found) ? dynamic_cast<TVirtualVarkScalarParam*>(found) : nullptr;
        if (param == nullptr || !Decodable(*model_, number)) {
            // One unusable parameter fails the whole set, leaving no channels and no model rather
            // than a partial set.
            channels_.clear();
            model_.reset();
            return false;
        }
        TChannel& channel = channels_[number];
        channel.param = param;
        // Room for the whole file keeps push_back from moving the array, so a pointer from Values
        // survives further decoding.
        channel.values.reserve(layout_.GetRecordCount());
    }
    // The other parameters' bytes would be stored from every record only to be left unread.
    model_->NarrowLiveDecoding(numbers);
    return true;
}

void TRecorderChannels::DecodeUpTo(int count) {
    if (!model_) {
        return;
    }
    count = std::min(count, static_cast<int>(layout_.GetRecordCount()));
    const std::size_t size = layout_.GetRecordSize();
    TVVTransmissionCombinedPacket_v2& packet = *model_->GetLiveDataPacket();
    while (decoded_ < count) {
        // 10000 records are read as 4096, 4096 and 1808.
        const int n = std::min(kBatch, count - decoded_);
        const bool read = layout_.ReadRecordBytes(static_cast<std::uint32_t>(decoded_),
                                                  static_cast<std::uint32_t>(n), batch_);
        for (int r = 0; r < n; ++r) {
            if (read) {
                const auto at =
                    batch_.begin() + static_cast<std::ptrdiff_t>(size * static_cast<std::size_t>(r));
                record_.assign(at, at + static_cast<std::ptrdiff_t>(size));
                // The answer reaches the model as the shown one gets it; of its processing
                // cycle only the chosen parameters' decoding is run.
                packet.SetAnswer(record_);
                for (auto& [number, channel] : channels_) {
                    channel.param->DecodeBytes();
                }
            }
            // Runs for unread records too: an unreadable batch repeats the last value for each of
            // its records, which keeps index r of an array at record r.
            for (auto& [number, channel] : channels_) {
                channel.values.push_back(channel.param->GetValue());
            }
        }
        decoded_ += n;
    }
}

// The pointer holds until the number is dropped or a restart clears the channels.
const double* TRecorderChannels::Values(int number) const {
    const auto it = channels_.find(number);
    return it == channels_.end() ? nullptr : it->second.values.data();
}
