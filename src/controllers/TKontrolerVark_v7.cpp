#include "TKontrolerVark_v7.h"

#include "TVark_v7.h"

#include <memory>

TKontrolerVark_v7::TKontrolerVark_v7() = default;

TKontrolerVark_v7::~TKontrolerVark_v7() = default;

void TKontrolerVark_v7::InstallCreator() {
    SetKontrolerVark_v7Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v7()); });
}

void TKontrolerVark_v7::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    TBase::AttachModel(model, initialiser);
    modelV7_ = dynamic_cast<TVark_v7*>(model);
}
