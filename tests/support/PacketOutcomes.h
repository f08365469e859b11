/*
 * Tallies how a transmission packet fares, one counter per event, once Attach has subscribed the
 * handlers.
 */
#pragma once

#include "TVirtualVarkTransmissionPacket.h"

/// Counts the four outcome events of one packet.
struct Outcomes {
    int sent = 0;
    int succeeded = 0;
    int failed = 0;
    int requeued = 0;

    // The events receive this object's address, so it must stay in place while they can fire.
    void Attach(TVirtualVarkTransmissionPacket& packet) {
        packet.OnSent.Add(this, &Outcomes::Sent);
        packet.OnSucceeded.Add(this, &Outcomes::Succeeded);
        packet.OnFailed.Add(this, &Outcomes::Failed);
        packet.OnRequeued.Add(this, &Outcomes::Requeued);
    }
    void Sent() { ++sent; }
    void Succeeded() { ++succeeded; }
    void Failed() { ++failed; }
    void Requeued() { ++requeued; }
};
