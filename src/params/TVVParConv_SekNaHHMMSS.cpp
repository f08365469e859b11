#include "TVVParConv_SekNaHHMMSS.h"

#include "Exception.h"
#include "TVVPar_Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace TVVParRounding;

namespace {
constexpr double kMaxTotal = 4294967296.0;
constexpr double kMaxMinutesOrSeconds = 60.0;
constexpr double kMaxHours = 1193046.0;

double LimitByIndex(unsigned index, double value) {
    if (index > 3) {
        return value;
    }
    if (!(value >= 0.0)) {
        return 0.0;
    }
    const double max = index == 0 ? kMaxTotal : index == 3 ? kMaxHours : kMaxMinutesOrSeconds;
    return value > max ? max : value;
}
} // namespace

TVVParConv_SekNaHHMMSS::TVVParConv_SekNaHHMMSS(std::shared_ptr<TVirtualVarkScalarParam> source, int index)
    : source_(std::move(source)), index_(static_cast<unsigned>(index)) {
    if (!source_ || index < 0 || index >= source_->GetCount()) {
        throw Exception("Error! TVVParConv_SekNaHHMMSS: no counter at value " + std::to_string(index) +
                        " of the source");
    }
    Values().assign(4, 0.0);
    source_->OnValueChanged.Add(this, &TVVParConv_SekNaHHMMSS::DecodeBytes);
}

TVVParConv_SekNaHHMMSS::~TVVParConv_SekNaHHMMSS() {
    source_->OnValueChanged.Remove(this, &TVVParConv_SekNaHHMMSS::DecodeBytes);
}

double TVVParConv_SekNaHHMMSS::GetValueAt(unsigned index) const {
    return Values().at(index);
}

double TVVParConv_SekNaHHMMSS::GetValue() const {
    return Values().at(0);
}

void TVVParConv_SekNaHHMMSS::Split(std::uint32_t total) {
    const std::uint32_t hours = total / 3600;
    const std::uint32_t rest = total - hours * 3600;
    const std::uint32_t minutes = rest / 60;
    Values()[0] = total;
    Values()[1] = rest - minutes * 60;
    Values()[2] = minutes;
    Values()[3] = hours;
}

double TVVParConv_SekNaHHMMSS::GetLargestTotal() const {
    // The counter keeps its raw units in 32 bits.
    const double raw = std::floor(0xFFFFFFFFLL * source_->GetResolution());
    return std::min(raw, source_->GetMax());
}

std::uint32_t TVVParConv_SekNaHHMMSS::SourceSeconds() const {
    // A counter holds whole seconds within 32 bits; anything else stops at the nearer end.
    return static_cast<std::uint32_t>(RawInRange(Truncate(source_->GetValueAt(index_)), 0, 0xFFFFFFFFLL));
}

void TVVParConv_SekNaHHMMSS::SetValueAt(unsigned index, double value) {
    value = LimitByIndex(index, value);
    auto& values = Values();
    double total = value;
    if (index != 0) {
        std::vector<double> parts = values;
        parts.at(index) = value;
        total = parts[3] * 3600.0 + parts[2] * 60.0 + parts[1];
    }
    // A time the counter cannot hold is refused here rather than cut short by the counter.
    if (total > GetLargestTotal()) {
        return;
    }
    values.at(index) = value;
    values[0] = total;
    source_->SetValueAt(index_, values[0]);
    Split(SourceSeconds());
}

bool TVVParConv_SekNaHHMMSS::IsSettled() const {
    // Its own bytes are never decoded: the counter's are.
    return !IsChanged() && !IsTransferRequested() && source_->IsSettled();
}

void TVVParConv_SekNaHHMMSS::BeginCycle() {
    TVirtualVarkScalarParam::BeginCycle();
    source_->BeginCycle();
}

void TVVParConv_SekNaHHMMSS::AttachController(TAVirtualVark* controller) {
    SetChanged(true);
    source_->AttachController(controller);
}

std::string TVVParConv_SekNaHHMMSS::GetClassName() const {
    return "TVVParConv_SekNaHHMMSS";
}

void TVVParConv_SekNaHHMMSS::RequestTransfer() {
    source_->RequestTransfer();
}

void TVVParConv_SekNaHHMMSS::DecodeBytes() {
    // The source announces a new value from inside its own decode, which this call starts;
    // the outer call finishes the work, so the view announces once.
    if (decoding_) {
        return;
    }
    decoding_ = true;
    try {
        source_->DecodeBytes();
    } catch (...) {
        decoding_ = false;
        throw;
    }
    decoding_ = false;
    if (!source_->IsChanged()) {
        return;
    }
    Split(SourceSeconds());
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVParConv_SekNaHHMMSS::EncodeValues() {
    source_->EncodeValues();
}

void TVVParConv_SekNaHHMMSS::SaveToStream(TSerializacjaDanych& stream) const {
    source_->SaveToStream(stream);
}

void TVVParConv_SekNaHHMMSS::LoadFromStream(TSerializacjaDanych& stream) {
    source_->LoadFromStream(stream);
}
