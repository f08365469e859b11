/*
 * Holds one program-wide, non-owning pointer, null until the setter stores one and returned by the
 * getter as is.
 */
#include "TKontrolerAplikacjiMarki.h"

namespace {

TKontrolerAplikacjiMarki*& GlobalBrand() {
    static TKontrolerAplikacjiMarki* brand = nullptr;
    return brand;
}

} // namespace

TKontrolerAplikacjiMarki* GetKontrolerAplikacjiMarki() {
    return GlobalBrand();
}

void SetKontrolerAplikacjiMarki(TKontrolerAplikacjiMarki* brand) {
    GlobalBrand() = brand;
}
