#include "gsm/gsm_layout.h"

#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace gsm {

std::optional<Layout> layout_for(QSizeF outer, int slot_count, int label_count, int rows)
{
    Layout l;
    rows = std::clamp(rows, 1, 2);
    const float frame_w = float(outer.width() - 3 * kFrameLeft);
    const float frame_h = float(outer.height() - 5 * kFrameTop);
    const float graph_w = frame_w - float(2 * kGraphLeft);
    // Below the graph: the label rows and half a label height.
    const float graph_h = frame_h - float(kGraphTop) - float((rows + 0.5) * kLabelHeight);
    if (!(graph_w > 0) || !(graph_h > 0) || slot_count < 1)
        return std::nullopt;
    l.frame = QRectF(kFrameLeft, kFrameTop, frame_w, frame_h);
    l.graph = QRectF(kGraphLeft, kGraphTop, graph_w, graph_h);
    const float label_w = graph_w / float(slot_count);
    const double slot_w = double(graph_w) / slot_count;
    const double top = kGraphTop + double(graph_h);
    for (int n = 1; n <= label_count; ++n) {
        if (rows == 1) {
            l.labels.emplace_back(kGraphLeft + (n - 1) * slot_w, top, label_w, kLabelHeight);
            continue;
        }
        // Edges from one expression, so that neighbours in a row meet exactly.
        const double left = std::max(0.0, kGraphLeft + (n - 1.5) * slot_w);
        const double right = std::min(double(frame_w), kGraphLeft + (n + 0.5) * slot_w);
        l.labels.emplace_back(left, top + ((n - 1) % 2) * kLabelHeight, right - left, kLabelHeight);
    }
    return l;
}

QRect to_pixels(const QRectF& twips, double twips_per_px_x, double twips_per_px_y)
{
    const auto x = [&](double t) { return int(std::lround(t / twips_per_px_x)); };
    const auto y = [&](double t) { return int(std::lround(t / twips_per_px_y)); };
    return QRect(QPoint(x(twips.left()), y(twips.top())), QPoint(x(twips.right()) - 1, y(twips.bottom()) - 1));
}

QString widest_label_text(const std::function<double(QChar)>& advance)
{
    QChar widest = QLatin1Char('8');
    for (char c = '0'; c <= '9'; ++c)
        if (advance(QLatin1Char(c)) > advance(widest))
            widest = QLatin1Char(c);
    return QString(kWidestLabelText).replace(QLatin1Char('8'), widest);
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

FigureFit fit_figures(double base_points, const std::function<double(int rows)>& narrowest_label,
                      const std::function<double(double)>& needed_width)
{
    for (int rows = 1; rows <= 2; ++rows)
        if (const auto points = label_point_size(base_points, narrowest_label(rows), needed_width))
            return {rows, points};
    return {};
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
    const int n = std::min<int>(slot_count, int(averages.size()));
    const QFont normal = page.font();
    // The values' strip is worked out in device pixels first; the bars' scale then leaves it free.
    const double page_w = page.device_size().width(), page_h = page.device_size().height();
    page.scale(0, 0, page_w, page_h);
    const auto sized = [&](double points) {
        QFont f = normal;
        f.setPointSizeF(points);
        return f;
    };
    const double base = normal.pointSizeF() > 0 ? normal.pointSizeF() : 10.0;
    const auto widest_figure = [&] { return widest_label_text([&](QChar c) { return page.text_width(QString(c)); }); };
    // Under its bar: the widest figure with a blank's room, half each side, must fit one slot's width.
    const auto points = label_point_size(base, page_w / count, [&](double pt) {
        page.set_font(sized(pt));
        return page.text_width(widest_figure() + QLatin1Char(' '));
    });
    // Else the table: "Slot n: value" cells down the columns, as many columns as the width holds, in the
    // page's font or, where its table would take more than half the page, a smaller one by the same rule.
    struct Table {
        double cell_w = 0;
        int rows = 1;
        double strip = 0;
    };
    const auto table_at = [&](double pt) {
        page.set_font(sized(pt));
        Table t;
        t.cell_w = page.text_width(QStringLiteral("Slot %1: %2  ").arg(count).arg(widest_figure()));
        const int columns = std::clamp(int(page_w / std::max(t.cell_w, 1.0)), 1, count);
        t.rows = (count + columns - 1) / columns;
        t.strip = (t.rows + 0.5) * page.text_height(QStringLiteral("999.999dBm"));
        return t;
    };
    const double table_points =
        points ? base : label_point_size(base, page_h / 2, [&](double pt) { return table_at(pt).strip; }).value_or(kSmallestLabelPoints);
    const Table table = table_at(table_points);
    page.set_font(points ? sized(*points) : sized(table_points));
    const double line = page.text_height(QStringLiteral("999.999dBm"));
    const double strip = points ? 1.5 * line : table.strip;

    // 30 dBm at the page's top, -50 dBm at the strip's top.
    const double bars_h = std::max(page_h - strip, 1.0);
    const double bottom = -50 - 80 * strip / bars_h;
    page.scale(0, 30, count, bottom);
    const double to_x = count / std::max(page_w, 1.0), to_y = 80 / bars_h;
    // A bar below the scale stays at its foot, out of the values' strip.
    for (int i = 0; i < n; ++i)
        if (const auto& a = averages[std::size_t(i)])
            page.box(i, -50, i + 1, std::max(double(*a), -50.0), kBarColor, true);
    for (int i = 0; i < n; ++i) {
        const auto& a = averages[std::size_t(i)];
        if (points) {
            // Centred under its bar, never off the page.
            const QString text = slot_label_text(a);
            const double w = page.text_width(text);
            page.set_current(std::clamp(i + 0.5 - w / 2, 0.0, std::max(0.0, count - w)), -50 - 0.25 * line * to_y);
            page.print(text);
            continue;
        }
        page.set_current((i / table.rows) * table.cell_w * to_x, -50 - (0.5 + i % table.rows) * line * to_y);
        page.print(mouse_label_text(i + 1, a));
    }
    page.set_font(normal);
}

}  // namespace gsm
