/*
 * Keeps one shared creator, replaced by the setter.
 */
#include "TAKontrolerVark_v2.h"

#include <utility>

namespace {
TKontrolerVark_v2Creator& CreatorSlot() {
    // Built on first call, so static initialisers elsewhere can use it.
    static TKontrolerVark_v2Creator creator;
    return creator;
}
} // namespace

void SetKontrolerVark_v2Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v2Creator() {
    return CreatorSlot();
}
