#pragma once

#include "TGuiLogic.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QPainter;
class QRect;
class QTableWidget;
class QWidget;
class TAVirtualVarkScalarParam;

/// The logic of the controller-information window: the running times since the last
/// connection, the service time, the register of connections and settings modifications,
/// the controller's serial number and this PC's code.
class TGuiInfoOSter : public TGuiLogic {
public:
    static constexpr const char* kBindFailure = "error! TFormInfoOSter";
    static constexpr int kRows = 10;
    static constexpr int kColumns = 4;

    /// Subscribes to the application's connected event when an application controller exists.
    TGuiInfoOSter();
    TGuiInfoOSter(const TGuiInfoOSter&) = delete;
    TGuiInfoOSter& operator=(const TGuiInfoOSter&) = delete;
    ~TGuiInfoOSter() override;

    void SetForm(QWidget* form) { form_ = form; }
    void SetPetrolLabels(QLabel* hours, QLabel* minutes, QLabel* seconds);
    void SetGasLabels(QLabel* hours, QLabel* minutes, QLabel* seconds);
    void SetServiceLabels(QLabel* hours, QLabel* minutes, QLabel* seconds);
    /// Keeps the grid, paints its cells through `OnDrawCell` and records its design width and
    /// row height.
    void SetGrid(QTableWidget* grid);
    void SetIdentityLabels(QLabel* serialNumber, QLabel* pcCode);

    /// Serial number, grid geometry and captions, then (for a generation-2 model) this PC's
    /// code. Raises `Exception` with `kBindFailure` for a model outside the generation-2
    /// family, after the grid and serial number are set up.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    /// The register's rows and columns laid out by its width, with their captions.
    void LayOutRegister();
    /// The service time when it changed; the times since the last connection and the
    /// register once after each connection.
    void Process() override;
    /// Nothing but drawing a change is left for a refresh: no connection waits to be shown.
    [[nodiscard]] bool CanRestUnseen() const { return !connected_; }
    /// The next refresh draws the service time whether it changed or not.
    void EndRest() { redrawAll_ = true; }

    void FillRegister();
    /// Cells 1 to 3 of a row from a time area: date, time and PC code; "???" for number -1 or
    /// a parameter the model lacks.
    void FillRow(int number, int row, QTableWidget* grid);

    void OnConnected(void* sender);
    /// Paints one cell: the header row bold on the fixed colour, the other rows by their kind.
    void OnDrawCell(QPainter& painter, int column, int row, const QRect& rect);

    [[nodiscard]] std::uint8_t RowKind(int row) const { return rowKinds_.at(static_cast<std::size_t>(row)); }
    [[nodiscard]] static QColor KindColour(int kind);
    /// This PC's code as the window shows it: eight hex digits, a dash after the fourth.
    [[nodiscard]] static std::string PcCodeText(std::uint32_t code);

private:
    struct TReadout {
        QLabel* hours = nullptr;
        QLabel* minutes = nullptr;
        QLabel* seconds = nullptr;
        /// Whole numbers, or all three empty when all are 0.
        void Show(std::int32_t h, std::int32_t m, std::int32_t s) const;
    };

    void Subscribe();

    std::array<std::uint8_t, kRows> rowKinds_{};
    TAVirtualVarkScalarParam* serviceTime_ = nullptr;
    bool connected_ = false;
    bool redrawAll_ = false;
    int designWidth_ = 0;
    int designRowHeight_ = 0;
    TReadout petrol_;
    TReadout gas_;
    TReadout service_;
    QTableWidget* grid_ = nullptr;
    QLabel* serialNumber_ = nullptr;
    QLabel* pcCode_ = nullptr;
    QWidget* form_ = nullptr;
    bool subscribed_ = false;
};
