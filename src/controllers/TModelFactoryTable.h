#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TVark_v2;
class TVirtualVarkCommPort;

/// Builds the model of one controller generation, not yet initialised. The port may be
/// empty (a model without a link).
using TModelConstructor = std::function<std::unique_ptr<TVark_v2>(std::shared_ptr<TVirtualVarkCommPort> port,
                                                                  const std::string& languageFile)>;

/// One generation the program serves: the major firmware version its controllers report,
/// and how its model is built.
struct TModelFactoryRow {
    std::int32_t majorVersion = 0;
    TModelConstructor construct;
};

/// Every generation whose model exists, one row each, in ascending major version. A
/// controller of a generation without a row gets no model.
[[nodiscard]] const std::vector<TModelFactoryRow>& ModelFactoryTable();

/// Makes the model of every generation in the table create the controller logic of its own
/// generation (each generation's creator hook). The program calls it once at start.
void InstallLogicCreators();
