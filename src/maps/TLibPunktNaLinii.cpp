/*
 * Keeps a control point on the nodes of its curve and in the chain that links each attached point
 * to its left and right neighbours. SetLineSource has to come first, since MoveTo throws without a
 * curve. MoveTo then links the point in, and Detach or the destructor joins its neighbours to each
 * other again. The y moves fire events that carry the point, and a replaced curve comes back
 * through OnLineChanged, which reads y anew.
 */
#include "TLibPunktNaLinii.h"

#include "Exception.h"
#include "TLibLinia.h"

#include <algorithm>
#include <cmath>

TLibPunktNaLinii::~TLibPunktNaLinii() {
    Unlink();
    if (line_ != nullptr) {
        // The curve must still exist here, as both of its lists are reached through line_.
        line_->RemovePoint(this);
        line_->OnValuesReplaced.RemoveSimple(this, &TLibPunktNaLinii::OnLineChanged);
    }
}

void TLibPunktNaLinii::Unlink() {
    if (left_ != nullptr) {
        left_->SetRightNeighbour(right_);
    }
    if (right_ != nullptr) {
        right_->SetLeftNeighbour(left_);
    }
    left_ = nullptr;
    right_ = nullptr;
}

void TLibPunktNaLinii::SetLineSource(TLibLinia* line) {
    line_ = line;
    xMin_ = line->GetXMin();
    xMax_ = line->GetXMax();
    line->OnValuesReplaced.AddSimple(this, &TLibPunktNaLinii::OnLineChanged);
    xStep_ = line->GetXStep();
    yStep_ = line->GetYStep();
}

void TLibPunktNaLinii::SetParkPosition(double x, double y) {
    parkX_ = x;
    parkY_ = y;
    if (!attached_) {
        x_ = x;
        y_ = y;
    }
}

void TLibPunktNaLinii::PlaceAtX(double x) {
    if (!attached_ || x < xMin_ || x > xMax_) {
        return;
    }
    // With xMin_ 0 and a step of 0.5, x = 1.3 lies at 2.6 steps, so the point goes to node 3 at x
    // = 1.5.
    const int node = LibLiniaNearestNode(x, xStep_, xMin_);
    x_ = LibLiniaNodeX(node, xStep_, xMin_);
    y_ = line_->GetValue(static_cast<unsigned>(node));
}

bool TLibPunktNaLinii::MoveTo(double x) {
    if (line_ == nullptr) {
        throw Exception("Error! TLibPunktNaLinii. You didnt use SetLineSource()");
    }
    if (x < xMin_ || x > xMax_) {
        return false;
    }
    if (const TLibPunktNaLinii* standing = line_->FindPointAt(x)) {
        if (standing == this) {
            OnChanged.Fire(this);
        }
        return false;
    }
    attached_ = false;
    // Without this the old neighbours would keep pointing here after the point has moved
    // elsewhere.
    Unlink();
    left_ = line_->FindPointLeftOf(x);
    right_ = line_->FindPointRightOf(x);
    if (left_ != nullptr) {
        left_->SetRightNeighbour(this);
    }
    if (right_ != nullptr) {
        right_->SetLeftNeighbour(this);
    }
    // Set before PlaceAtX, which ignores a detached point and would leave the old x and y.
    attached_ = true;
    PlaceAtX(x);
    OnAttached.Fire(nullptr);
    OnChanged.Fire(this);
    return true;
}

void TLibPunktNaLinii::Detach() {
    if (left_ == nullptr || right_ == nullptr) {
        return;
    }
    x_ = parkX_;
    y_ = parkY_;
    attached_ = false;
    Unlink();
    OnDetached.Fire(nullptr);
    OnChanged.Fire(this);
}

void TLibPunktNaLinii::SetY(double y) {
    if (!attached_ || y < line_->GetYMin() || y > line_->GetYMax()) {
        return;
    }
    // The middle of the y-step band that holds y, kept inside the range at its ends.
    const double snapped = (std::floor(y / yStep_) + 0.5) * yStep_;
    // With a y step of 0.5, 1.3 gives (2 + 0.5) * 0.5 = 1.25; at a maximum of 10, y = 10 gives
    // 10.25 and is cut back to 10.
    const double newY = std::max(std::min(snapped, line_->GetYMax()), line_->GetYMin());
    const bool raised = newY > y_;
    y_ = newY;
    if (raised) {
        OnYRaised.Fire(this);
    } else {
        OnYChanged.Fire(this);
    }
}

void TLibPunktNaLinii::MoveUp(unsigned n) {
    if (!attached_) {
        return;
    }
    y_ += static_cast<double>(n) * yStep_;
    if (y_ >= line_->GetYMax()) {
        y_ = line_->GetYMax();
    }
    OnYChanged.Fire(this);
    OnChanged.Fire(this);
}

void TLibPunktNaLinii::MoveDown(unsigned n) {
    if (!attached_) {
        return;
    }
    y_ -= static_cast<double>(n) * yStep_;
    if (y_ <= line_->GetYMin()) {
        y_ = line_->GetYMin();
    }
    OnYChanged.Fire(this);
    OnChanged.Fire(this);
}

void TLibPunktNaLinii::MoveLeft(unsigned n) {
    if (!attached_ || left_ == nullptr || right_ == nullptr) {
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        // The half step absorbs rounding: with step 1 and the neighbour at 2, a point at 4 moves
        // to 3 (2.5 > 2) and then stays (1.5 < 2).
        if (x_ - 1.5 * xStep_ > left_->GetX()) {
            PlaceAtX(x_ - xStep_);
        }
    }
    OnMovedLeft.Fire(this);
    OnChanged.Fire(this);
}

void TLibPunktNaLinii::MoveRight(unsigned n) {
    if (!attached_ || left_ == nullptr || right_ == nullptr) {
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (x_ + 1.5 * xStep_ < right_->GetX()) {
            PlaceAtX(x_ + xStep_);
        }
    }
    OnMovedRight.Fire(this);
    OnChanged.Fire(this);
}

void TLibPunktNaLinii::OnLineChanged() {
    PlaceAtX(x_);
    OnChanged.Fire(this);
}
