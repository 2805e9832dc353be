#include "gsm/gsm_layout.h"

#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace gsm {

std::optional<Layout> layout_for(QSizeF outer, int slot_count, int label_count)
{
    Layout l;
    const float frame_w = float(outer.width() - 3 * kFrameLeft);
    const float frame_h = float(outer.height() - 5 * kFrameTop);
    const float graph_w = frame_w - float(2 * kGraphLeft);
    const float graph_h = frame_h - float(kGraphTop) - float(1.5 * kLabelHeight);
    if (!(graph_w > 0) || !(graph_h > 0) || slot_count < 1)
        return std::nullopt;
    l.frame = QRectF(kFrameLeft, kFrameTop, frame_w, frame_h);
    l.graph = QRectF(kGraphLeft, kGraphTop, graph_w, graph_h);
    const float label_w = graph_w / float(slot_count);
    for (int n = 1; n <= label_count; ++n)
        l.labels.emplace_back(kGraphLeft + (n - 1) * double(graph_w) / slot_count, kGraphTop + double(graph_h), label_w,
                              kLabelHeight);
    return l;
}

std::optional<double> label_point_size(double base_points, double label_width,
                                       const std::function<double(double)>& needed_width)
{
    if (!(needed_width(base_points) > label_width))
        return base_points;
    // Half points down from the base until the measured text fits.
    for (double points = std::ceil(2 * base_points) / 2 - 0.5; points >= kSmallestLabelPoints; points -= 0.5)
        if (!(needed_width(points) > label_width))
            return points;
    return std::nullopt;
}

void set_graph_scale(Canvas& graph, int slot_count) { graph.scale(0, 20, std::max(slot_count, 1), -50); }

void draw_slots(Canvas& graph, const SlotAverages& averages, int slot_count)
{
    graph.cls();
    const int n = std::min<int>(slot_count, int(averages.size()));
    for (int i = 0; i < n; ++i) {
        const auto& a = averages[std::size_t(i)];
        if (!a)
            continue;
        graph.box(i, -50, i + 1, *a, kBarColor, true);
        graph.box(i, -50, i + 1, *a, graph.fore_color(), false);
    }
}

void draw_page(Canvas& page, const SlotAverages& averages, int slot_count)
{
    const int count = std::max(slot_count, 1);
    page.scale(0, 30, count, -50);
    const QFont normal = page.font();
    // The widest figure with a blank's room, half each side, must fit one slot's width.
    const QString widest = kWidestLabelText + QLatin1Char(' ');
    const auto points = label_point_size(normal.pointSizeF() > 0 ? normal.pointSizeF() : 10.0, 1.0, [&](double pt) {
        QFont sized = normal;
        sized.setPointSizeF(pt);
        page.set_font(sized);
        return page.text_width(widest);
    });
    QFont figures = normal;
    if (points)
        figures.setPointSizeF(*points);
    page.set_font(figures);
    const double text_h = page.text_height(QStringLiteral("999.999dBm"));
    const int n = std::min<int>(slot_count, int(averages.size()));
    for (int i = 0; i < n; ++i) {
        const auto& a = averages[std::size_t(i)];
        if (a)
            page.box(i, -50, i + 1, *a, kBarColor, true);
        if (!points)
            continue;
        // Above the bar, centred on its slot; never off the page.
        const QString text = slot_label_text(a);
        const double w = page.text_width(text);
        const double x = std::clamp(i + 0.5 - w / 2, 0.0, std::max(0.0, count - w));
        const double top = a ? double(*a) : -50.0;
        const double y = std::clamp(top + 1.2 * text_h, -50.0 + text_h, 30.0);
        page.set_current(x, y);
        page.print(text);
    }
    page.set_font(normal);
}

}  // namespace gsm
