#pragma once
#include "gsm/gsm_slots.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Canvas;

// Where the GSM window's controls go and how its bars are drawn, on screen and on the printed page.
namespace gsm {

// Sizes in twips (1/1440 inch), positions relative to the container, as the window was designed: a
// 9120 x 6150 client area inside a border of 135 x 345 (the outer size the rules start from).
constexpr double kClientWidth = 9120, kClientHeight = 6150;
constexpr double kBorderWidth = 135;
constexpr double kBorderHeight = 345;
constexpr double kFrameLeft = 120, kFrameTop = 120;
constexpr double kGraphLeft = 120, kGraphTop = 240;
constexpr double kLabelHeight = 255;
constexpr QRectF kResetButton{960, 0, 1455, 255};
// The smallest outer size the window may take: room for eight slot labels side by side (in a smaller font
// than the desktop's where need be) and a graph that still shows its bars.
constexpr double kMinOuterWidth = 8000, kMinOuterHeight = 4200;

struct Layout {
    QRectF frame;                // in the window's client area
    QRectF graph;                // in the frame
    std::vector<QRectF> labels;  // slot labels 1.., in the frame
};
// The layout for an outer window size; none when the size leaves the graph no room (the controls then
// stay as they are). label_count is the number of slot labels loaded (0 before the first set-up). In one
// row each label spans its slot. In two rows the odd slots' labels take the first row and the even slots'
// the second, one label height lower (the graph gives up that height); each label then spans its slot
// and half of each neighbour, within the frame, so labels of one row still only meet.
std::optional<Layout> layout_for(QSizeF outer, int slot_count, int label_count, int rows = 1);

// Twips to whole pixels: each edge rounded from its exact position, so that labels which meet still meet.
QRect to_pixels(const QRectF& twips, double twips_per_px_x, double twips_per_px_y);

// The widest slot label of a level on the graph's scale ("#0.0#" and "dBm"), with the font's widest digit
// (digits need not all be as wide) by the given advance of one character.
inline const QString kWidestLabelText = QStringLiteral("-88.88dBm");
QString widest_label_text(const std::function<double(QChar)>& advance);
// Slot figures are drawn no smaller than this; slots too narrow for their figures even in two rows leave
// them to the hover label (on the page, to a table under the bars).
constexpr double kSmallestLabelPoints = 7;
// The slot figures' point size: the base size when the widest figure's needed width (at a point size) is no
// more than a slot's width, else the largest half point below it that fits; none when even
// kSmallestLabelPoints does not fit, so that no two figures ever run together.
std::optional<double> label_point_size(double base_points, double label_width,
                                       const std::function<double(double)>& needed_width);
// The rows the slot figures take and their size: one row where a readable size fits the narrowest label of
// one row, else two where it fits the narrowest of two; else none shown (one row's layout).
struct FigureFit {
    int rows = 1;
    std::optional<double> points;
};
FigureFit fit_figures(double base_points, const std::function<double(int rows)>& narrowest_label,
                      const std::function<double(double)>& needed_width);

// The bars' colour: red 0, green 128, blue 128.
inline const QColor kBarColor{0, 128, 128};

// The screen graph: 0 to slots across, 20 dBm at the top to -50 dBm at the bottom; one filled bar per
// slot from -50 dBm up to its average, outlined in the canvas's fore colour. A slot without a value has
// no bar.
void set_graph_scale(Canvas& graph, int slot_count);
void draw_slots(Canvas& graph, const SlotAverages& averages, int slot_count);

// The printed page: 0 to slots across; bars without outline from -50 dBm up, with 30 dBm at the page's top;
// every slot's value under the bars. Each value goes centred under its own bar, in the page's font or a
// smaller one by the slot figures' rule; where the slots are too narrow for that, the values go in a table
// of slot numbers and values under the bars, in as many columns as the width holds, in the page's font or
// a smaller one where the table would take more than half the page. The values' strip is left below
// -50 dBm.
void draw_page(Canvas& page, const SlotAverages& averages, int slot_count);

}  // namespace gsm
