#pragma once

#include "TAVirtualVarkScalarParam.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

/// The values of an editor's parameters as it last took them from the model or wrote them into
/// it. A parameter reports a change also when nothing of it changed: a binding has every
/// parameter report one so that everything is drawn anew. Such a report brings the editor no
/// news, and an edit of its own that still waits to be written must outlive it.
class TSeenParamValues {
public:
    /// Remembers what the parameters (null ones left out) hold now.
    void Take(std::initializer_list<const TAVirtualVarkScalarParam*> params) { values_ = ValuesOf(params); }
    template <class TParams> void Take(const TParams& params) { values_ = ValuesOf(params); }
    /// Nothing is remembered: whatever the parameters report next is news.
    void Forget() { values_.reset(); }
    /// The parameters hold something else than when they were last taken, or nothing was taken.
    [[nodiscard]] bool Moved(std::initializer_list<const TAVirtualVarkScalarParam*> params) const {
        return !values_ || ValuesOf(params) != *values_;
    }
    template <class TParams> [[nodiscard]] bool Moved(const TParams& params) const {
        return !values_ || ValuesOf(params) != *values_;
    }
    /// The value at that place of the values last taken (the parameters' values one after
    /// another); none when nothing was taken or it held fewer.
    [[nodiscard]] std::optional<double> ValueAt(std::size_t index) const {
        if (!values_ || index >= values_->size()) {
            return std::nullopt;
        }
        return (*values_)[index];
    }

private:
    template <class TParams> [[nodiscard]] static std::vector<double> ValuesOf(const TParams& params) {
        std::vector<double> values;
        for (const TAVirtualVarkScalarParam* param : params) {
            for (int i = 0; param != nullptr && i < param->GetCount(); ++i) {
                values.push_back(param->GetValueAt(static_cast<unsigned>(i)));
            }
        }
        return values;
    }

    std::optional<std::vector<double>> values_;
};
