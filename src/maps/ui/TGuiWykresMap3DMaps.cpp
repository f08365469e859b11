// The 3D maps that generation-7 and later controllers collect: the petrol and gas maps as
// surfaces with their filled cells marked, the deviation between them, and the cells where
// the controller may still collect.

#include "TGuiWykresMap.h"

#include "TAVirtualVarkScalarParam.h"
#include "TQtSurfaceSeries.h"
#include "TVVPar_template3DMap.h"

#include <QPainter>

#include <algorithm>

namespace {

// TColor keeps blue in the high byte and red in the low one, so 0x0080FF is red 255, green 128,
// blue 0: orange, not a light blue.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x008000;
constexpr TColor kOrange = 0x0080FF;

// The series is asked by dynamic_cast whether it takes palette colours; a null series, or one of
// another kind, is passed over, so callers hand in the result of Series() unchecked. With the
// middle colour set to none, the palette has only its white start and the given end.
void SetPalette(TMapChartSeries* series, TColor end) {
    if (auto* palette = dynamic_cast<TSurfaceSeriesColors*>(series)) {
        palette->SetStartColor(kWhite);
        palette->SetMidColor(kColorNone);
        palette->SetEndColor(end);
    }
}

// Null or a series without colours per point is passed over, as in SetPalette. The index must be
// that of a point already added, which is why the filling loops add the point first and colour it
// after.
void SetColour(TMapChartSeries* series, int index, TColor colour) {
    if (auto* colours = dynamic_cast<TValueColorSeries*>(series)) {
        colours->SetValueColor(index, colour);
    }
}

void ClearSeries(TMapChartSeries* series) {
    if (series != nullptr) {
        series->Clear();
    }
}

void CommitSeries(TMapChartSeries* series) {
    if (series != nullptr) {
        series->Commit();
    }
}

// The series holds one point per cell of the map (it was built from it).
bool Matches(const TMapChartSeries* series, const TVVPar_template3DMap& map) {
    // The redraw loops use the cell number as the point index, so a series of another size, or an
    // empty one, must not be touched by them. Only the counts are compared, not the shape of the
    // grid.
    return series != nullptr && series->GetCount() == map.GetCellCount();
}

// Cells i from the second row to the last but one whose square (i, i + 1, and the two below)
// passes the test are coloured by the palette; the others are not drawn.
template <class TFilled>
void ColourSquares(TMapChartSeries* surface, int columns, int count, const TFilled& filled) {
    // The bounds keep i - columns and i + 1 inside the map. With 10 columns and 100 cells i runs
    // from 10 to 98, and i = 12 tests cells 12, 13, 2 and 3. Points of the first row and the very
    // last point are not visited, so they keep the colour they had.
    for (int i = columns; i <= count - 2; ++i) {
        const bool square = filled(i) && filled(i + 1) && filled(i - columns) && filled(i - columns + 1);
        SetColour(surface, i, square ? kColorAuto : kColorNone);
    }
}

} // namespace

// The cell covers x up to x + step, and it counts as allowed when either limit falls inside it or
// when x itself lies between the limits. With step 10, min 45 and max 80, the cell at 40 passes
// because 45 lies in it, 80 passes by the last test, and 30 fails. The 0.001 shifts absorb
// rounding, so a limit equal to x belongs to this cell and one equal to x + step to the next.
bool TGuiWykresMap::IsCollectionAllowed(double x, double step, double min, double max) {
    const double from = x - 0.001;
    return (from < min && min < from + step) || (from < max && max < from + step) ||
           (min - 0.001 < x && x < max + 0.001);
}

// The limit row itself stays on the bottom surface: with a limit of 5, row 5 is bottom and row 6
// is top. The 0.001 keeps a limit read as a hair under 5 from moving row 5 up.
bool TGuiWykresMap::IsTopCollectionRow(int sourceIndex, double rowLimit) {
    return sourceIndex > rowLimit + 0.001;
}

// Petrol 4 and gas 5 give 20, petrol 5 and gas 4 give -25; with limits of -50 and 50, petrol 10
// and gas 4 give -150, held to -50. The test for zero also keeps gas from being a zero divisor.
double TGuiWykresMap::CellDeviation(double petrol, double gas, double min, double max) {
    const double d = petrol != 0.0 && gas != 0.0 ? (gas - petrol) / gas * 100.0 : 100.0;
    return std::max(std::min(d, max), min);
}

// Lays down one point per cell in each series, in cell order; this is what Matches later requires
// before a refresh may move or recolour points by index. Heights and colours set here are only a
// start: DrawMap3D, RefreshCollectionCells and RefreshDeviation3D bring in what the maps hold. A
// map parameter that is null leaves its series empty.
void TGuiWykresMap::BuildMap3DSeries() {
    TMapChart& chart = *ChartMap;
    if (ParTurbo != nullptr) {
        const double top = ParTurbo->GetValue() == 0.0 ? 100.0 : 255.0;
        // The deviation view has the right axis for its own scale.
        if (!IsDeviationView()) {
            chart.SetAxisMaximum(TMapAxis::Right, top);
        }
        // The bottom axis is shared with other views, so its range is changed only while one of
        // these two is shown. The rpm labels are placed again because the new range moves them.
        if (ViewChanger->IsMapView() || ViewChanger->IsDeviationView()) {
            chart.SetAxisMaximum(TMapAxis::Bottom, top);
            PlaceRpmAxisLabels();
        }
    }
    TMapChartSeries* petrolPoints = Series("WykresMapaBenz_3Dpoint");
    TMapChartSeries* petrolSurface = Series("WykresMapaBenz_3Dsurface");
    TMapChartSeries* gasPoints = Series("WykresMapaGaz_3Dpoint");
    TMapChartSeries* gasSurface = Series("WykresMapaGaz_3Dsurface");
    TMapChartSeries* bottom = Series("WykresMapaWarunkowZebraniaBottom_3Dsurface");
    TMapChartSeries* top = Series("WykresMapaWarunkowZebraniaTop_3Dsurface");
    TMapChartSeries* deviation = Series("WykresMapaOdchylka_3Dsurface");
    TMapChartSeries* markers[] = {Series("WykresMapaBenz_3Dwskaznik"), Series("WykresMapaGaz_3Dwskaznik")};
    TMapChartSeries* lines[] = {Series("WykresMapa_3DwskaznikX"), Series("WykresMapa_3DwskaznikY"),
                                Series("WykresMapa_3DwskaznikZ")};
    for (TMapChartSeries* series :
         {petrolPoints, petrolSurface, bottom, top, gasPoints, gasSurface, deviation}) {
        // AddXYZ appends, so without clearing first a second build would double the points, the
        // indexes used for colouring would hit the old ones, and Matches would refuse every later
        // refresh.
        ClearSeries(series);
    }
    // The markers and guide lines, empty while the live values are not current.
    ResetLiveMarks3D();

    // The cell's value becomes the height y, while the map's own Y goes to the chart's depth axis
    // z.
    const auto fill = [](const TVVPar_template3DMap& map, TMapChartSeries* surface, TMapChartSeries* points) {
        for (int i = 0; i < map.GetCellCount(); ++i) {
            const auto cell = static_cast<unsigned>(i);
            const double x = map.GetX(cell);
            const double y = map.GetCellValue(cell);
            const double z = map.GetY(cell);
            if (surface != nullptr) {
                surface->AddXYZ(x, y, z);
                SetColour(surface, i, kColorAuto);
            }
            if (points != nullptr) {
                points->AddXYZ(x, y, z);
                // An empty cell still gets its point, marked null rather than left out, so that
                // the point index remains the cell number.
                points->SetNull(i, !map.IsCellFilled(cell));
            }
        }
    };
    if (ParPetrolMap3D != nullptr) {
        SetPalette(petrolSurface, kBlue);
        fill(*ParPetrolMap3D, petrolSurface, petrolPoints);
        // Both collection surfaces lie flat at height 0 on the petrol map's grid. What they say is
        // carried by the point colours alone, and with none set nothing shows until
        // RefreshCollectionCells colours the allowed cells.
        for (TMapChartSeries* collection : {bottom, top}) {
            if (collection == nullptr) {
                continue;
            }
            for (int i = 0; i < ParPetrolMap3D->GetCellCount(); ++i) {
                const auto cell = static_cast<unsigned>(i);
                collection->AddXYZ(ParPetrolMap3D->GetX(cell), 0.0, ParPetrolMap3D->GetY(cell));
                SetColour(collection, i, kColorNone);
            }
        }
    }
    if (ParGasMap3D != nullptr) {
        SetPalette(gasSurface, kGreen);
        fill(*ParGasMap3D, gasSurface, gasPoints);
    }
    // The deviation takes its grid from the gas map but needs both maps for its values, so with
    // either one absent it stays empty and RefreshDeviation3D leaves it alone.
    if (ParPetrolMap3D != nullptr && ParGasMap3D != nullptr && deviation != nullptr) {
        SetPalette(deviation, kOrange);
        for (int i = 0; i < ParGasMap3D->GetCellCount(); ++i) {
            const auto cell = static_cast<unsigned>(i);
            deviation->AddXYZ(ParGasMap3D->GetX(cell), 0.0, ParGasMap3D->GetY(cell));
            SetColour(deviation, i, kColorNone);
        }
    }
    for (TMapChartSeries* series : {petrolPoints, petrolSurface, bottom, top, gasPoints, gasSurface,
                                    deviation, markers[0], markers[1], lines[0], lines[1], lines[2]}) {
        CommitSeries(series);
    }
    // Comes last, when the series have been rebuilt, to put the markers emptied by
    // ResetLiveMarks3D at the present values.
    UpdateLiveCursor3D();
}

namespace {

// A whole map has arrived at least twice and the stream starts again at cell 0.
bool WholeMapArrived(const TVVPar_template3DMap& map) {
    return map.IsChanged() && map.HasRepeatedUpdates() && map.GetChunkStart() == 0;
}

} // namespace

// The result tells the caller whether dependent drawings need redoing: RefreshGasMap3D
// recalculates the deviation on true. On false the surface keeps what was drawn last.
bool TGuiWykresMap::RedrawMap3D(const TVVPar_template3DMap& map, const char* pointsName,
                                const char* surfaceName, bool lowerAtTop) {
    if (!WholeMapArrived(map)) {
        return false;
    }
    DrawMap3D(map, pointsName, surfaceName, lowerAtTop);
    return true;
}

// Draws at once, without asking whether the map has fully arrived; RedrawMap3D adds that
// condition. Points and surface are checked separately, so one of them missing or of another size
// does not hold back the other.
void TGuiWykresMap::DrawMap3D(const TVVPar_template3DMap& map, const char* pointsName,
                              const char* surfaceName, bool lowerAtTop) {
    TMapChartSeries* points = Series(pointsName);
    TMapChartSeries* surface = Series(surfaceName);
    const bool withPoints = Matches(points, map);
    const bool withSurface = Matches(surface, map);
    // Read once before the loop for the lowerAtTop case: with the axis ending at 20, a cell value
    // of 20 is drawn at 19.999999.
    const double top = ChartMap->GetAxisMaximum(TMapAxis::Left);
    for (int i = 0; i < map.GetCellCount(); ++i) {
        const auto cell = static_cast<unsigned>(i);
        const double y = map.GetCellValue(cell);
        if (withPoints) {
            points->SetNull(i, !map.IsCellFilled(cell));
            points->SetXYZ(i, map.GetX(cell), y, map.GetY(cell));
        }
        if (withSurface) {
            // A surface point on the axis' top would fall outside the drawn box.
            surface->SetXYZ(i, map.GetX(cell), lowerAtTop && y >= top ? y - 0.000001 : y, map.GetY(cell));
        }
    }
    // The squares are coloured after the loop, and each series is committed once, when its points
    // all have their new places.
    if (withSurface) {
        ColourSquares(surface, map.GetColumnCount(), map.GetCellCount(),
                      [&map](int i) { return map.IsCellFilled(static_cast<unsigned>(i)); });
        surface->Commit();
    }
    if (withPoints) {
        points->Commit();
    }
}

void TGuiWykresMap::RefreshPetrolMap3D() {
    if (ParPetrolMap3D == nullptr) {
        return;
    }
    const TVVPar_template3DMap& map = *ParPetrolMap3D;
    (void)RedrawMap3D(map, "WykresMapaBenz_3Dpoint", "WykresMapaBenz_3Dsurface", true);
    // This condition is looser than that of RedrawMap3D: it does not ask for repeated updates, so
    // the collection cells may be refreshed before the map's surface is first redrawn.
    if (ParCollectMinPressure != nullptr && ParCollectMaxPressure != nullptr &&
        ParCollectRowLimit != nullptr && map.IsChanged() && map.GetChunkStart() == 0) {
        RefreshCollectionCells();
    }
}

// Each cell ends up coloured on at most one of the two surfaces: both are blanked, then an empty
// cell inside its row's pressure limits is coloured on the one its row belongs to.
// PaintCollectionState reads these colours back as its data, so they are more than looks.
void TGuiWykresMap::RefreshCollectionCells() {
    const TVVPar_template3DMap* map = ParPetrolMap3D;
    TMapChartSeries* bottom = Series("WykresMapaWarunkowZebraniaBottom_3Dsurface");
    TMapChartSeries* top = Series("WykresMapaWarunkowZebraniaTop_3Dsurface");
    if (map == nullptr || ParCollectMinPressure == nullptr || ParCollectMaxPressure == nullptr ||
        ParCollectRowLimit == nullptr || !Matches(bottom, *map) || !Matches(top, *map)) {
        return;
    }
    const double rowLimit = ParCollectRowLimit->GetValue();
    // The shorter of the two tables sets the bound, since the same row number k is used to read
    // both.
    const int limits = std::min(ParCollectMinPressure->GetCount(), ParCollectMaxPressure->GetCount());
    for (int i = 0; i < map->GetCellCount(); ++i) {
        const auto cell = static_cast<unsigned>(i);
        SetColour(bottom, i, kColorNone);
        SetColour(top, i, kColorNone);
        const int k = map->GetCellSourceIndex(cell);
        // A row the limit tables do not reach has no limits to test.
        if (map->IsCellFilled(cell) || k < 0 || k >= limits) {
            continue;
        }
        const double max = ParCollectMaxPressure->GetValueAt(static_cast<unsigned>(k));
        const double min = ParCollectMinPressure->GetValueAt(static_cast<unsigned>(k));
        // A maximum of 0 rules the whole row out. Equal limits still pass, thanks to the 0.001,
        // while a minimum of 60 with a maximum of 50 is rejected before the cell test sees it.
        if (max == 0.0 || !(min < max + 0.001) ||
            !IsCollectionAllowed(map->GetX(cell), map->GetXStep(), min, max)) {
            continue;
        }
        SetColour(IsTopCollectionRow(k, rowLimit) ? top : bottom, i, kColorAuto);
    }
    bottom->Commit();
    top->Commit();
}

// Besides the gas map this drives the live 3D cursor and the collection state, so without a gas
// map parameter neither is updated from here.
void TGuiWykresMap::RefreshGasMap3D() {
    if (ParGasMap3D == nullptr) {
        return;
    }
    if (RedrawMap3D(*ParGasMap3D, "WykresMapaGaz_3Dpoint", "WykresMapaGaz_3Dsurface", false)) {
        RefreshDeviation3D();
    }
    const auto changed = [](const TAVirtualVarkScalarParam* param) {
        return param != nullptr && param->IsChanged();
    };
    if (changed(ParRpm) || changed(ParPressure) || changed(ParInjectionTime) || changed(ParGasValve)) {
        // The cursor must move first, because PaintCollectionState takes the operating point from
        // the petrol map's marker.
        UpdateLiveCursor3D();
        RedrawCollectionState();
    }
}

// One index is used for both maps and the deviation series, hence the demand for equal cell
// counts. Only cells filled in both maps get a new height; the x and z given by BuildMap3DSeries
// are kept.
void TGuiWykresMap::RefreshDeviation3D() {
    TMapChartSeries* deviation = Series("WykresMapaOdchylka_3Dsurface");
    if (ParPetrolMap3D == nullptr || ParGasMap3D == nullptr || !Matches(deviation, *ParGasMap3D) ||
        ParPetrolMap3D->GetCellCount() != ParGasMap3D->GetCellCount()) {
        return;
    }
    const TVVPar_template3DMap& petrol = *ParPetrolMap3D;
    const TVVPar_template3DMap& gas = *ParGasMap3D;
    const auto both = [&petrol, &gas](int i) {
        return petrol.IsCellFilled(static_cast<unsigned>(i)) && gas.IsCellFilled(static_cast<unsigned>(i));
    };
    for (int i = 0; i < petrol.GetCellCount(); ++i) {
        if (!both(i)) {
            continue;
        }
        const auto cell = static_cast<unsigned>(i);
        // ColourSquares decides the colour afterwards for the points it visits; those it does not
        // reach, the first row and the last point, stay undrawn.
        SetColour(deviation, i, kColorNone);
        deviation->SetXYZ(
            i, deviation->GetX(i),
            CellDeviation(petrol.GetCellValue(cell), gas.GetCellValue(cell), DeviationMin, DeviationMax),
            deviation->GetZ(i));
    }
    ColourSquares(deviation, gas.GetColumnCount(), gas.GetCellCount(), both);
    deviation->Commit();
}

// No data changes here: committing the two surfaces again is what has the view painted anew, and
// it is skipped while another view is shown.
void TGuiWykresMap::RedrawCollectionState() {
    if (!ViewChanger->IsCollectionStateView()) {
        return;
    }
    for (const char* name :
         {"WykresMapaWarunkowZebraniaBottom_3Dsurface", "WykresMapaWarunkowZebraniaTop_3Dsurface"}) {
        CommitSeries(Series(name));
    }
}

// Paints in layers, each over the one before: cells, range bars, operating point. Places come from
// the bottom surface's grid and go through `at`, while sizes are fractions of a column's painted
// width, so they scale with the chart. At least two columns and two rows are needed, as a cell is
// spanned by its neighbours. The pen and brush set for the operating point stay on the painter.
void TGuiWykresMap::PaintCollectionState(QPainter& painter,
                                         const std::function<QPointF(double, double)>& at) {
    const TVVPar_template3DMap* map = ParPetrolMap3D;
    const TMapChartSeries* bottom = Series("WykresMapaWarunkowZebraniaBottom_3Dsurface");
    TMapChartSeries* top = Series("WykresMapaWarunkowZebraniaTop_3Dsurface");
    if (map == nullptr || !Matches(bottom, *map) || !Matches(top, *map) || map->GetColumnCount() < 2 ||
        map->GetRowCount() < 2) {
        return;
    }
    const int columns = map->GetColumnCount();
    const int count = bottom->GetCount();
    // The rectangle runs from point k to the x of the next column and the z of the next row. It is
    // normalized because the painted axes may run the other way, which would give a negative width
    // or height.
    const auto cell = [&](int k) {
        return QRectF(at(bottom->GetX(k), bottom->GetZ(k)),
                      at(bottom->GetX(k + 1), bottom->GetZ(k + columns)))
            .normalized();
    };
    // The cells the map holds already, and the top rows' allowed cells hatched in yellow.
    const auto* topColours = dynamic_cast<const TValueColorSeries*>(top);
    // A 10 by 10 map has 9 by 9 squares: the bound ends k at 88, whose far corner is point 99, and
    // the test below drops k = 9, 19 and so on, where k + 1 would already be the next row.
    for (int k = 0; k + columns + 1 < count; ++k) {
        if (k % columns == columns - 1) {
            continue;
        }
        if (map->IsCellFilled(static_cast<unsigned>(k))) {
            painter.fillRect(cell(k), QColor(200, 215, 255));
        } else if (topColours != nullptr && topColours->GetValueColor(k) != kColorNone) {
            TQtSurfaceSeries::HatchCell(painter, cell(k), Qt::yellow);
        }
    }

    // The range bars beside the first column: the controller has not yet reported that half
    // of its collection range. A bar stands only beside the rows of its range where its surface
    // has a cell in which collection is allowed: beside any other row it would mark cells where
    // none may be collected.
    const double x0 = bottom->GetX(0);
    const double dx = at(bottom->GetX(1), bottom->GetZ(0)).x() - at(x0, bottom->GetZ(0)).x();
    // A surface without point colours counts as having no allowed cell, so its bar is not drawn.
    const auto allowedInRow = [columns, count](const TMapChartSeries* surface, int row) {
        const auto* colours = dynamic_cast<const TValueColorSeries*>(surface);
        for (int k = row * columns; colours != nullptr && k < (row + 1) * columns && k < count; ++k) {
            if (colours->GetValueColor(k) != kColorNone) {
                return true;
            }
        }
        return false;
    };
    // The last row is exclusive: the red bar covers rows 1 to 5 and the yellow one rows 6 to 8,
    // each row being drawn up to the start of the next.
    const struct {
        bool reported;
        const TMapChartSeries* surface;
        int firstRow;
        int lastRow;
        QColor colour;
    } bars[] = {{map->GetStatusA(), bottom, 1, 6, Qt::red}, {map->GetStatusB(), top, 6, 9, Qt::yellow}};
    for (const auto& bar : bars) {
        // The end of a bar is read from the first point of lastRow, so that row must exist. With
        // 10 columns the yellow bar needs more than 90 points; on a smaller map it is left out
        // whole.
        if (bar.reported || bar.lastRow * columns >= count) {
            continue;
        }
        // With a column 50 wide the bar reaches from 0.5 left of the first column to 6 inside it.
        // Only the x of the place is used, so the z of 0.0 has no meaning here.
        const double left = at(x0, 0.0).x() - 0.01 * dx;
        const double right = at(x0, 0.0).x() + 0.12 * dx;
        for (int row = bar.firstRow; row < bar.lastRow; ++row) {
            if (allowedInRow(bar.surface, row)) {
                const double from = at(x0, bottom->GetZ(row * columns)).y();
                const double to = at(x0, bottom->GetZ((row + 1) * columns)).y();
                painter.fillRect(QRectF(QPointF(left, from), QPointF(right, to)).normalized(), bar.colour);
            }
        }
    }

    // The operating point: a yellow cross of lines and a black-edged square.
    const TMapChartSeries* marker = Series("WykresMapaBenz_3Dwskaznik");
    // The marker series is empty while the live values are not current; the cells and bars painted
    // above remain, and only the cross and square are left out.
    if (marker == nullptr || marker->GetCount() == 0 || !ViewChanger->IsCollectionStateView()) {
        return;
    }
    const QPointF point = at(marker->GetX(0), marker->GetZ(0));
    // The first and last points of the grid bound the cross, so its lines span the whole map
    // through the operating point.
    const QPointF origin = at(x0, bottom->GetZ(0));
    const QPointF corner = at(bottom->GetX(count - 1), bottom->GetZ(count - 1));
    // Lines as wide as the hatching's, seen at any size of the chart.
    painter.setPen(QPen(Qt::yellow, 3));
    painter.drawLine(QPointF(origin.x(), point.y()), QPointF(corner.x(), point.y()));
    painter.drawLine(QPointF(point.x(), origin.y()), QPointF(point.x(), corner.y()));
    // Half the side of the square: a column 50 wide gives 7.5, so a square of 15 centred on the
    // point.
    const double half = 0.15 * dx;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::yellow);
    painter.drawRect(QRectF(point.x() - half, point.y() - half, 2 * half, 2 * half));
}
