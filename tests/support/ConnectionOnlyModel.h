/*
 * Stands in for a controller model where a test needs nothing but the connection state. That state
 * comes from the constructor or SetConnected; Connect and Disconnect return true without touching
 * it. Lookups find nothing whatever the index, and refreshing or processing does no work.
 */
#pragma once

#include "TAVirtualVark.h"

#include <string>

/// A model that only says whether it is connected: it has no parameter and no command, and
/// belongs to no generation's family.
class ConnectionOnlyModel final : public TAVirtualVark {
public:
    explicit ConnectionOnlyModel(bool connected) : connected_(connected) {}
    TFailed Connect() override { return true; }
    bool IsConnected() override { return connected_; }
    /// The link comes or goes.
    void SetConnected(bool connected) { connected_ = connected; }
    TFailed Disconnect() override { return true; }
    bool IsBusy() override { return false; }
    void RefreshAllParams() override {}
    void Process() override {}
    bool GetParamHandler(int, TAVirtualVarkParamHandler*& handler) override {
        // The comma operator clears the caller's pointer first and then yields false, so no stale
        // handler survives a failed lookup.
        return (handler = nullptr), false;
    }
    bool GetScalarParam(int, TAVirtualVarkScalarParam*& param) override { return (param = nullptr), false; }
    bool GetCommandHandler(int, TAVirtualVarkCommandHandler*& command) override {
        return (command = nullptr), false;
    }
    bool Get2DParam(int, TAVirtualVark2DParam*& param) override { return (param = nullptr), false; }
    bool GetParamWithString(int, TAVirtualVarkParamWithString*& param) override {
        return (param = nullptr), false;
    }
    bool HasParam(int) override { return false; }
    bool GetParamInfo(int, TAVirtualVarkParamHandler*& handler, EParamBucketInfo&, std::string&,
                      bool&) override {
        // Only the handler is written; the bucket info, string and flag keep the caller's values.
        return (handler = nullptr), false;
    }

private:
    bool connected_;
};
