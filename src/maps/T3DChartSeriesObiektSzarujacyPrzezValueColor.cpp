/*
 * Greys a chart series point by point, together with an optional colour table, and later puts the
 * colours back. Deactivate takes a snapshot through SaveColors and writes the grey of each saved
 * colour; Activate copies the snapshot back where the sizes still match.
 */
#include "T3DChartSeriesObiektSzarujacyPrzezValueColor.h"

void T3DChartSeriesObiektSzarujacyPrzezValueColor::SetSeries(TChartSeriesColors* series) {
    // A snapshot of the previous series must not reach the new one through Activate.
    savedPointColors_.clear();
    series_ = dynamic_cast<TValueColorSeries*>(series);
}

void T3DChartSeriesObiektSzarujacyPrzezValueColor::SaveColors() {
    if (series_ != nullptr) {
        const int count = series_->GetCount();
        // A negative count gives an empty snapshot; cast directly, it would become a huge size.
        savedPointColors_.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
        for (int i = 0; i < count; ++i) {
            savedPointColors_[static_cast<std::size_t>(i)] = series_->GetValueColor(i);
        }
    }
    if (table_ != nullptr) {
        savedTableColors_ = *table_;
    }
}

void T3DChartSeriesObiektSzarujacyPrzezValueColor::Deactivate() {
    // A second pass would save the greys as if they were the originals.
    if (greyed_) {
        return;
    }
    SaveColors();
    greyed_ = true;
    if (series_ != nullptr) {
        for (std::size_t i = 0; i < savedPointColors_.size(); ++i) {
            series_->SetValueColor(static_cast<int>(i), GreyOf(savedPointColors_[i]));
        }
    }
    if (table_ != nullptr) {
        for (std::size_t i = 0; i < savedTableColors_.size(); ++i) {
            (*table_)[i] = GreyOf(savedTableColors_[i]);
        }
    }
}

void T3DChartSeriesObiektSzarujacyPrzezValueColor::Activate() {
    if (series_ != nullptr && static_cast<std::size_t>(series_->GetCount()) == savedPointColors_.size()) {
        for (std::size_t i = 0; i < savedPointColors_.size(); ++i) {
            series_->SetValueColor(static_cast<int>(i), savedPointColors_[i]);
        }
    }
    if (table_ != nullptr && table_->size() == savedTableColors_.size()) {
        *table_ = savedTableColors_;
    }
    greyed_ = false;
}
