#pragma once

#include "Bytes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TAVirtualVarkScalarParam;
class TStrukturaPlikuRejestratora_v1_0;
class TVirtualVarkScalarParam;
class TVark_v2;

/// Chosen parameters of a shown recorder file's controller at every record, decoded once
/// into arrays for the search. A recorder file holds the controller's answers, not values:
/// the shown model decodes one record at a time and runs a whole processing cycle for it,
/// every window bound to it following, which costs tens of seconds over a long recording.
/// Here a model of its own decodes the records in order from the first, as the shown model
/// would, but stores the bytes of the chosen parameters only, and only these turn their
/// bytes into values; the arrays stay while the file is shown, so a search repeated over
/// the same signals decodes nothing again.
class TRecorderChannels {
public:
    /// The layout must outlive this object.
    explicit TRecorderChannels(TStrukturaPlikuRejestratora_v1_0& layout);
    ~TRecorderChannels();
    TRecorderChannels(const TRecorderChannels&) = delete;
    TRecorderChannels& operator=(const TRecorderChannels&) = delete;

    /// The parameter's value after a record follows from that record and the earlier ones,
    /// whichever records were read before: a converter of bytes or bits whose decoding
    /// nothing else touches. Not a value the controller logic works out from others (the
    /// deviation from the maps the records have brought so far): that one depends on what
    /// the shown model has been shown, and is read through it.
    [[nodiscard]] static bool Decodable(TVark_v2& model, int number);
    /// Holds the arrays of these parameter numbers only, the others let go. A number not held
    /// yet has every array decoded afresh from the first record: one model's pass decodes
    /// them all together. False when the layout cannot make a model or the model lacks one
    /// of the parameters.
    [[nodiscard]] bool Hold(const std::vector<int>& numbers);
    /// Decodes records until `count` of them are (no further than the file). A record that
    /// cannot be read leaves the values as they were, as it leaves the shown model.
    void DecodeUpTo(int count);
    /// Records decoded so far.
    [[nodiscard]] int Decoded() const { return decoded_; }
    /// The values of the parameter at records 0 .. `Decoded` - 1; null when not held.
    [[nodiscard]] const double* Values(int number) const;

private:
    struct TChannel {
        TVirtualVarkScalarParam* param = nullptr;
        std::vector<double> values;
    };
    [[nodiscard]] bool Restart(const std::vector<int>& numbers);

    TStrukturaPlikuRejestratora_v1_0& layout_;
    std::shared_ptr<TVark_v2> model_;
    std::map<int, TChannel> channels_;
    int decoded_ = 0;
    TBytes batch_;
    TBytes record_;
};
