/*
 * Matches a list of texts, slot by slot, against the labels kept from the call before. A slot gets
 * its label when its text is first shown, then remembers the values last handed over, against
 * which the next call compares. A text that goes away leaves its label hidden for reuse; Clear, or
 * Show with a null graph, empties the slots.
 */
#include "TGraphTexts.h"

#include "TGraphFit.h"

#include <algorithm>

void TGraphTexts::Clear() {
    shown_.clear();
}

void TGraphTexts::Show(TMapGraph3D* graph, const std::vector<TText>& texts, const QFont& font,
                       const QColor& textColour) {
    if (graph == nullptr) {
        Clear();
        return;
    }
    // Never shrinks, so that leftover slots are still visited: after 5 texts, a list of 3 hides
    // slots 3 and 4.
    shown_.resize(std::max(shown_.size(), texts.size()));
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        TShown& was = shown_[i];
        if (i >= texts.size() || !texts[i].shown) {
            // Only a slot with a label is ever visible, so a text hidden from the start never
            // touches the null pointer.
            if (was.visible) {
                was.label->SetVisible(false);
                was.visible = false;
            }
            continue;
        }
        const TText& text = texts[i];
        const QColor& colour = text.colour.isValid() ? text.colour : textColour;
        // A label once turned no longer faces the camera: one that is to face it again is put in
        // anew.
        if (!was.label || was.text.upright != text.upright) {
            was = TShown{};
            was.label = graph->AddLabel();
            was.label->SetText(text.text);
            was.label->SetFont(font);
            was.label->SetTextColor(colour);
            was.label->SetScale(TGraphFit::kChartTextScale);
            was.label->SetBackground(false);
            was.label->SetPositionAbsolute(true);
            was.label->SetPosition(text.at);
            if (text.upright) {
                was.label->SetTurn(text.turn);
            }
            was.text = text;
            was.font = font;
            was.colour = colour;
            was.visible = true;
            continue;
        }
        if (was.text.text != text.text) {
            was.label->SetText(text.text);
            was.text.text = text.text;
        }
        if (was.font != font) {
            was.label->SetFont(font);
            was.font = font;
        }
        if (was.colour != colour) {
            was.label->SetTextColor(colour);
            was.colour = colour;
        }
        if (was.text.at != text.at) {
            was.label->SetPosition(text.at);
            was.text.at = text.at;
        }
        if (text.upright && was.text.turn != text.turn) {
            was.label->SetTurn(text.turn);
            was.text.turn = text.turn;
        }
        // Comes last, so that a returning label already has its new text and place.
        if (!was.visible) {
            was.label->SetVisible(true);
            was.visible = true;
        }
    }
}
