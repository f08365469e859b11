/*
 * Keeps options, each a number with a text, in three vectors matched by position, and derives from
 * them a second pair of lists holding the texts ready to show. Edits search the stored vectors and
 * finish by rebuilding or clearing the visible pair, while the readers use only that pair. The
 * current value is not kept here but fetched from the scalar interface of the same object.
 */
#include "TVirtualVarkParamWithString.h"

#include "TAVirtualVarkScalarParam.h"
#include "TVirtVarkLangTranslator.h"

namespace {
const char* const kNoText = "Error!";
} // namespace

TVirtualVarkParamWithString::TVirtualVarkParamWithString(TVirtVarkLangTranslator* translator)
    : translator_(translator) {}

TVirtualVarkParamWithString::~TVirtualVarkParamWithString() = default;

void TVirtualVarkParamWithString::GetOptions(std::vector<double>& values,
                                             std::vector<std::string>& texts) const {
    values = visibleValues_;
    texts = visibleTexts_;
}

std::string TVirtualVarkParamWithString::GetTextForValue(double value) const {
    for (std::size_t i = 0; i < visibleValues_.size(); ++i) {
        if (visibleValues_[i] == value) {
            return visibleTexts_[i];
        }
    }
    return kNoText;
}

std::string TVirtualVarkParamWithString::GetValueText() const {
    // The value lives on the scalar face of the same object, when it has one.
    const auto* scalar = dynamic_cast<const TAVirtualVarkScalarParam*>(this);
    if (scalar == nullptr) {
        return kNoText;
    }
    return GetTextForValue(scalar->GetValue());
}

int TVirtualVarkParamWithString::FindOption(double value) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TVirtualVarkParamWithString::AddOption(double value, const std::string& key) {
    // A repeated value keeps its first entry: adding 2 with key A and then 2 with key B still
    // shows A.
    if (FindOption(value) >= 0) {
        return;
    }
    kinds_.push_back(TOptionKind::Key);
    values_.push_back(value);
    texts_.push_back(key);
    Retranslate();
}

void TVirtualVarkParamWithString::AddLiteralOption(double value, const std::string& text) {
    // SetOptionText replaces the entry in place and rebuilds the visible lists itself, so nothing
    // is left to do here.
    if (FindOption(value) >= 0) {
        SetOptionText(value, text);
        return;
    }
    kinds_.push_back(TOptionKind::Literal);
    values_.push_back(value);
    texts_.push_back(text);
    Retranslate();
}

void TVirtualVarkParamWithString::RemoveOption(double value) {
    const int i = FindOption(value);
    if (i < 0) {
        return;
    }
    // The same position must leave all three vectors, or later options would pair a value with
    // another option's kind and text.
    kinds_.erase(kinds_.begin() + i);
    values_.erase(values_.begin() + i);
    texts_.erase(texts_.begin() + i);
    Retranslate();
}

void TVirtualVarkParamWithString::SetOptionKey(double value, const std::string& key) {
    const int i = FindOption(value);
    if (i < 0) {
        return;
    }
    kinds_[static_cast<std::size_t>(i)] = TOptionKind::Key;
    texts_[static_cast<std::size_t>(i)] = key;
    Retranslate();
}

void TVirtualVarkParamWithString::SetOptionText(double value, const std::string& text) {
    const int i = FindOption(value);
    if (i < 0) {
        return;
    }
    kinds_[static_cast<std::size_t>(i)] = TOptionKind::Literal;
    texts_[static_cast<std::size_t>(i)] = text;
    Retranslate();
}

void TVirtualVarkParamWithString::ClearOptions() {
    kinds_.clear();
    values_.clear();
    texts_.clear();
    visibleValues_.clear();
    visibleTexts_.clear();
}

void TVirtualVarkParamWithString::Retranslate() {
    // Both visible lists must keep the same length and order, because GetTextForValue finds an
    // index in one and uses it in the other.
    visibleValues_ = values_;
    visibleTexts_.clear();
    visibleTexts_.reserve(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        visibleTexts_.push_back(kinds_[i] == TOptionKind::Key ? TranslateKey(texts_[i]) : texts_[i]);
    }
}

std::string TVirtualVarkParamWithString::TranslateKey(const std::string& key) const {
    // With no translator the key "Mode" shows as "Mode -Err in transl.", so the option stays
    // recognisable.
    if (translator_ == nullptr) {
        return key + " -Err in transl.";
    }
    return translator_->Translate(key);
}
