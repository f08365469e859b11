#pragma once

#include "TNotifyEventList.h"

class TLibLinia;

/// A movable control point of a `TLibLinia`. Detached it stands at its park position;
/// attached it stands on a node of the curve, linked to its attached neighbours.
///
/// Senders: `OnDetached` and `OnAttached` pass null, the other events pass the point.
class TLibPunktNaLinii {
public:
    TLibPunktNaLinii() = default;
    TLibPunktNaLinii(const TLibPunktNaLinii&) = delete;
    TLibPunktNaLinii& operator=(const TLibPunktNaLinii&) = delete;
    /// Leaves the curve's point list and change list and unlinks from its neighbours.
    virtual ~TLibPunktNaLinii();

    /// Binds the point to the curve and copies its x range and steps.
    void SetLineSource(TLibLinia* line);
    [[nodiscard]] TLibLinia* GetLineSource() const { return line_; }
    void SetLeftNeighbour(TLibPunktNaLinii* point) { left_ = point; }
    void SetRightNeighbour(TLibPunktNaLinii* point) { right_ = point; }
    [[nodiscard]] TLibPunktNaLinii* GetLeftNeighbour() const { return left_; }
    [[nodiscard]] TLibPunktNaLinii* GetRightNeighbour() const { return right_; }
    /// A detached point goes there at once.
    void SetParkPosition(double x, double y);
    [[nodiscard]] double GetX() const { return x_; }
    [[nodiscard]] double GetY() const { return y_; }
    [[nodiscard]] bool IsOnLine() const { return attached_; }

    /// Snaps an attached point to the node nearest x and takes its value; no event.
    void PlaceAtX(double x);
    /// Attaches the point on the node nearest x (or moves it there). False outside the
    /// range or when the node is taken (when by this point, `OnChanged` still fires).
    /// Throws a text when the point has no curve.
    bool MoveTo(double x);
    /// Takes the point off the curve; the end points of the chain stay.
    void Detach();
    /// Sets y to the middle of its y-step band, kept within the curve's range.
    void SetY(double y);
    void MoveUp(unsigned n);
    void MoveDown(unsigned n);
    /// Slides by up to n nodes, stopping on the node next to the neighbour.
    void MoveLeft(unsigned n);
    void MoveRight(unsigned n);

    TNotifyEventList OnMovedLeft;
    TNotifyEventList OnMovedRight;
    TNotifyEventList OnYRaised;
    TNotifyEventList OnYChanged;
    TNotifyEventList OnDetached;
    TNotifyEventList OnAttached;
    TNotifyEventList OnChanged;

private:
    void OnLineChanged();
    void Unlink();

    double x_ = 0.0;
    double y_ = 0.0;
    double xStep_ = 0.0;
    double yStep_ = 0.0;
    double parkX_ = 0.0;
    double parkY_ = 0.0;
    double xMin_ = 0.0;
    double xMax_ = 0.0;
    TLibPunktNaLinii* left_ = nullptr;
    TLibPunktNaLinii* right_ = nullptr;
    TLibLinia* line_ = nullptr;
    bool attached_ = false;
};
