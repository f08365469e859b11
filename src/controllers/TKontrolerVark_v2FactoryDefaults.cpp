// The program's own copy of the controller's factory setting, applied to the model only.

#include "TKontrolerVark_v2.h"

#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <vector>

namespace {

// One setting of the factory defaults: a value for value 0, or for every value when `all`.
struct TFactoryValue {
    int number;
    double value;
    bool all = false;
};

// In the order they are applied; 109 is set twice and the later value stands.
const std::vector<TFactoryValue>& FactoryValues() {
    static const std::vector<TFactoryValue> values = {
        {1507, 0},        {1506, 0},       {1505, 0},          {1504, 0},   {1503, 0}, {1502, 0},  {1501, 0},
        {1500, 0},        {1511, 0},       {1510, 0},          {1509, 0},   {1508, 0}, {1528, 0},  {1527, 0},
        {1526, 0},        {1525, 0},       {1524, 0},          {1523, 0},   {1522, 0}, {1521, 0},  {80, 0},
        {101, 1},         {102, 4},        {103, 660},         {104, 6000}, {150, 1},  {151, 2},   {152, 3},
        {153, 4},         {160, 0},        {161, 1},           {162, 1},    {163, 4},  {164, 4},   {222, 0},
        {171, 1},         {172, 0},        {173, 0},           {174, 0},    {175, 0},  {176, 0},   {177, 0},
        {105, 30},        {106, 1.0},      {180, 0},           {181, 0},    {182, 30}, {107, 0.6}, {108, 300},
        {109, 2},         {110, 200},      {111, 0},           {112, 3},    {450, 0},  {451, 0},   {452, 0},
        {453, 0},         {454, 0},        {455, 0},           {456, 0},    {457, 0},  {458, 0},   {459, 0},
        {405, 1.0, true}, {220, 1},        {221, 0},           {170, 0},    {224, 0},  {115, 20},  {116, 0},
        {109, 3},         {300, 0},        {301, 0},           {302, 0},    {303, 0},  {304, 0},   {305, 0},
        {306, 0},         {307, 0},        {117, 0},           {118, 0},    {119, 0},  {120, 0},   {121, 2.5},
        {1210, 0, true},  {1211, 0, true}, {1215, -128, true}, {223, 0},    {226, 2},
    };
    return values;
}

} // namespace

void TKontrolerVark_v2::ApplyFactoryDefaults() {
    if (model_ == nullptr) {
        return;
    }
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    // The values below are the whole factory setting: no preset may replace some of them
    // (the sensor type would move the LED thresholds, the injector type the timing).
    const auto resume = SetForScope(presetsSuspended_, true);

    for (const TFactoryValue& setting : FactoryValues()) {
        TAVirtualVarkScalarParam* parameter = Scalar(setting.number);
        if (parameter == nullptr) {
            continue;
        }
        if (setting.all) {
            for (int i = 0; i < parameter->GetCount(); ++i) {
                parameter->SetValueAt(static_cast<unsigned>(i), setting.value);
            }
        } else {
            parameter->SetValue(setting.value);
        }
    }
}
