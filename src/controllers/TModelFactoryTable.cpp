/*
 * Pairs the major versions 2 to 10 with functions that build their models, and registers the
 * controller logic of the same generations. A caller picks a row by version and calls its
 * constructor function; the logic comes from the separate creator hooks. The two lists carry the
 * same generations and have to grow together.
 */
#include "TModelFactoryTable.h"

#include "TKontrolerVark_v2.h"
#include "TKontrolerVark_v3.h"
#include "TKontrolerVark_v4.h"
#include "TKontrolerVark_v5.h"
#include "TKontrolerVark_v6.h"
#include "TKontrolerVark_v7.h"
#include "TKontrolerVark_v8.h"
#include "TKontrolerVark_v9.h"
#include "TKontrolerVark_v10.h"
#include "TVark_v2.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVark_v5.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "TVark_v9.h"
#include "TVark_v10.h"

namespace {
// One instance per model class gives all rows the same signature. The class must derive from
// TVark_v2, because the returned pointer converts to that base.
template <class TModel>
std::unique_ptr<TVark_v2> Construct(std::shared_ptr<TVirtualVarkCommPort> port,
                                    const std::string& languageFile) {
    return std::make_unique<TModel>(std::move(port), languageFile);
}
} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its rows.
const std::vector<TModelFactoryRow>& ModelFactoryTable() {
    // Each generation adds its row here when its model is built.
    static const std::vector<TModelFactoryRow> table = {
        {2, Construct<TVark_v2>},
        {3, Construct<TVark_v3>},
        {4, Construct<TVark_v4>},
        {5, Construct<TVark_v5>},
        {6, Construct<TVark_v6>},
        {7, Construct<TVark_v7>},
        {8, Construct<TVark_v8>},
        {9, Construct<TVark_v9>},
        {10, Construct<TVark_v10>},
    };
    return table;
}

void InstallLogicCreators() {
    // Each generation adds its logic here with its row above.
    TKontrolerVark_v2::InstallCreator();
    TKontrolerVark_v3::InstallCreator();
    TKontrolerVark_v4::InstallCreator();
    TKontrolerVark_v5::InstallCreator();
    TKontrolerVark_v6::InstallCreator();
    TKontrolerVark_v7::InstallCreator();
    TKontrolerVark_v8::InstallCreator();
    TKontrolerVark_v9::InstallCreator();
    TKontrolerVark_v10::InstallCreator();
}
