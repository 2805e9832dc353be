// The GSM slot window's rules without the window: the slot split, the texts shown, sent and saved, the
// check of a typed configuration, the layout and the bars on screen and page.
#include "gsm/gsm_layout.h"
#include "gsm/gsm_slots.h"
#include "platform/canvas.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QtTest>
#include <cfloat>
#include <numeric>

using namespace gsm;

namespace {

FrameDescription frame_of(int slot_count, float width, int in, int out) { return {slot_count, width, in, out}; }

// A trace whose point k reads k dBm: a slot's average is then the mean of its indices.
std::vector<float> ramp_trace()
{
    std::vector<float> t(200);
    std::iota(t.begin(), t.end(), 0.0f);
    return t;
}

// The system's font, its fixed-pitch font and the widest and narrowest stretches: figures must fit in each.
QList<QFont> fonts_of_every_width()
{
    QFont wide, narrow;
    wide.setStretch(QFont::UltraExpanded);
    narrow.setStretch(QFont::UltraCondensed);
    return {QFont(), QFontDatabase::systemFont(QFontDatabase::FixedFont), wide, narrow};
}

}  // namespace

class GsmRulesTest : public QObject {
    Q_OBJECT
private slots:
    void slot_points_data();
    void slot_points();
    void split_averages_and_slots_without_points();
    void command_and_label_texts();
    void configuration_texts_checked_data();
    void configuration_texts_checked();
    void data_file_lines();
    void layout_data();
    void layout();
    void slot_figures_never_run_together_data();
    void slot_figures_never_run_together();
    void screen_bars();
    void page_keeps_its_values_on_the_page();
    void page_figures_never_run_together_data();
    void page_figures_never_run_together();
};

void GsmRulesTest::slot_points_data()
{
    QTest::addColumn<int>("slot_count");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("count");
    // W = 25, S = 5, E = 2: points 6 + 25i to 23 + 25i; point 0 never.
    QTest::newRow("defaults slot 0") << 8 << 20 << 10 << 0 << 6 << 23 << 18;
    QTest::newRow("defaults slot 7") << 8 << 20 << 10 << 7 << 181 << 198 << 18;
    // W = 66.67, S = 13, E = 6: j 14..60; slot 1 from 80.67 -> 81 to 126.67 -> 127.
    QTest::newRow("3 slots slot 0") << 3 << 20 << 10 << 0 << 14 << 60 << 47;
    QTest::newRow("3 slots slot 1") << 3 << 20 << 10 << 1 << 81 << 127 << 47;
    QTest::newRow("1 slot") << 1 << 20 << 10 << 0 << 41 << 180 << 140;
    // Nothing left out at the end: j reaches W, and the last slot would read point 200.
    QTest::newRow("no end share, last slot") << 8 << 0 << 0 << 7 << 176 << 199 << 24;
    QTest::newRow("no shares, 1 slot") << 1 << 0 << 0 << 0 << 1 << 199 << 199;
    // 7 slots: W = 28.57, S = E = 2: j 3..26, plus 171.43 for slot 6.
    QTest::newRow("7 slots slot 6") << 7 << 10 << 10 << 6 << 174 << 197 << 24;
}

void GsmRulesTest::slot_points()
{
    QFETCH(int, slot_count);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, slot);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, count);
    const std::vector<int> p = gsm::slot_points(frame_of(slot_count, 575, in, out), slot);
    QCOMPARE(int(p.size()), count);
    QCOMPARE(p.front(), first);
    QCOMPARE(p.back(), last);
    QVERIFY(std::is_sorted(p.begin(), p.end()));
}

void GsmRulesTest::split_averages_and_slots_without_points()
{
    const std::vector<float> t = ramp_trace();
    // Defaults: the mean of 6 + 25i .. 23 + 25i is 14.5 + 25i.
    const SlotAverages a = split_slots(t.data(), FrameDescription{});
    QCOMPARE(int(a.size()), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(a[std::size_t(i)].value(), 14.5f + 25 * i);
    // Halves round to even: with 16 slots (W = 12.5, S = 2, E = 1) slot 1 takes 3 + 12.5 = 15.5 -> 16 up
    // to 11 + 12.5 = 23.5 -> 24, but 4 + 12.5 = 16.5 -> 16 as well: two points share index 16.
    const std::vector<int> p16 = gsm::slot_points(frame_of(16, 100, 20, 10), 1);
    QCOMPARE(p16, std::vector<int>({16, 16, 18, 18, 20, 20, 22, 22, 24}));
    // 200 slots: one point a slot from point 1 on, so the last slot would read point 200; it has no
    // value, never a division by 0.
    const SlotAverages last_empty = split_slots(t.data(), frame_of(200, 10, 20, 10));
    QCOMPARE(int(last_empty.size()), 200);
    QCOMPARE(last_empty[0].value(), 1.0f);
    QCOMPARE(last_empty[198].value(), 199.0f);
    QVERIFY(!last_empty[199]);
    // A dBm trace from the block's 1/1024 dB.
    TracePoints raw{};
    raw[0] = -5120;
    raw[199] = 1536;
    const std::vector<float> dbm = trace_dbm(raw);
    QCOMPARE(dbm[0], -5.0f);
    QCOMPARE(dbm[199], 1.5f);
}

void GsmRulesTest::command_and_label_texts()
{
    QCOMPARE(frame_period_command(FrameDescription{}), QString("GRPRD 4.6ms"));
    QCOMPARE(frame_period_command(frame_of(3, 575, 20, 10)), QString("GRPRD 1.725ms"));
    QCOMPARE(frame_period_command(frame_of(1, 576.9231f, 20, 10)), QString("GRPRD 0.5769231ms"));
    QCOMPARE(frame_period_command(frame_of(16, 577, 20, 10)), QString("GRPRD 9.232ms"));

    QCOMPARE(averaging_commands(0), QStringList({"GRSWS OFF"}));
    QCOMPARE(averaging_commands(1), QStringList({"GRSWS ON", "GRSWP A, 1"}));
    QCOMPARE(averaging_commands(4), QStringList({"GRSWS ON", "GRSWP A, 8"}));
    QCOMPARE(averaging_commands(9), QStringList({"GRSWS ON", "GRSWP A, 256"}));

    QCOMPARE(slot_label_text(-12.5f), QString("-12.5dBm"));
    QCOMPARE(slot_label_text(0.0f), QString("0.0dBm"));
    QCOMPARE(slot_label_text(-5.125f), QString("-5.13dBm"));
    QCOMPARE(slot_label_text(-0.001f), QString("0.0dBm"));
    QCOMPARE(slot_label_text(std::nullopt), QString("N/A"));
    QCOMPARE(mouse_label_text(3, -20.0f), QString("Slot 3: -20.0dBm"));
    QCOMPARE(mouse_label_text(8, std::nullopt), QString("Slot 8: N/A"));

    // The slot under the mouse: numbered from 1, none outside.
    QCOMPARE(slot_at(0.0, 8), std::optional<int>(1));
    QCOMPARE(slot_at(3.99, 8), std::optional<int>(4));
    QCOMPARE(slot_at(7.999, 8), std::optional<int>(8));
    QCOMPARE(slot_at(8.0, 8), std::optional<int>());
    QCOMPARE(slot_at(-0.01, 8), std::optional<int>());
    QCOMPARE(slot_at(std::nan(""), 8), std::optional<int>());

    QCOMPARE(default_comment(FrameDescription{}), QString("GSM signal"));
    QCOMPARE(default_comment(frame_of(3, 575, 20, 10)), QString());
}

void GsmRulesTest::configuration_texts_checked_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("slot_count");  // 0: refused
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("field");
    QTest::newRow("defaults") << QStringList{"8", "575", "20", "10"} << 8 << 575.0f << 20 << 10 << -1;
    QTest::newRow("blanks and halves") << QStringList{" 4 ", "577.5", "2", "0"} << 4 << 577.5f << 2 << 0 << -1;
    QTest::newRow("half a percent") << QStringList{" 4 ", "577.5", "2.5", "0"} << 0 << 0.0f << 0 << 0 << 2;
    QTest::newRow("one slot, all but one point out") << QStringList{"1", "1", "99", "0"} << 1 << 1.0f << 99 << 0 << -1;
    QTest::newRow("no slots") << QStringList{"0", "575", "20", "10"} << 0 << 0.0f << 0 << 0 << 0;
    QTest::newRow("slots not a number") << QStringList{"eight", "575", "20", "10"} << 0 << 0.0f << 0 << 0 << 0;
    QTest::newRow("more slots than points") << QStringList{"201", "575", "20", "10"} << 0 << 0.0f << 0 << 0 << 0;
    QTest::newRow("16-bit overflow") << QStringList{"40000", "575", "20", "10"} << 0 << 0.0f << 0 << 0 << 0;
    QTest::newRow("zero width") << QStringList{"8", "0", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("empty width") << QStringList{"8", "", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("width past single") << QStringList{"8", "1e39", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    // Widths whose frame period would go out as 0 ms or 8.001414E-43 ms.
    QTest::newRow("width 1e-44") << QStringList{"8", "1e-44", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("width 1e-40") << QStringList{"8", "1e-40", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    // Frame periods of 8E-38 ms and 8000 ms, beyond the shortest and longest the meter collects.
    QTest::newRow("width 1e-35") << QStringList{"8", "1e-35", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("width 1e6") << QStringList{"8", "1e6", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("width 1e30") << QStringList{"8", "1e30", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("longest frame") << QStringList{"8", "875000", "20", "10"} << 8 << 875000.0f << 20 << 10 << -1;
    QTest::newRow("width with blanks and tabs") << QStringList{"8", " 0.577 ", "\t20", "10\t"} << 8 << 0.577f << 20 << 10 << -1;
    QTest::newRow("width not one number") << QStringList{"8", "575;*RST", "20", "10"} << 0 << 0.0f << 0 << 0 << 1;
    QTest::newRow("exclusion not one number") << QStringList{"8", "575", "20", "1,0"} << 0 << 0.0f << 0 << 0 << 3;
    QTest::newRow("negative exclusion") << QStringList{"8", "575", "-1", "10"} << 0 << 0.0f << 0 << 0 << 2;
    QTest::newRow("exclusion over 100") << QStringList{"8", "575", "20", "101"} << 0 << 0.0f << 0 << 0 << 3;
    QTest::newRow("nothing left") << QStringList{"8", "575", "60", "40"} << 0 << 0.0f << 0 << 0 << 2;
    QTest::newRow("200 slots with shares") << QStringList{"200", "23", "20", "10"} << 0 << 0.0f << 0 << 0 << 2;
}

void GsmRulesTest::configuration_texts_checked()
{
    QFETCH(QStringList, texts);
    QFETCH(int, slot_count);
    QFETCH(float, width);
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, field);
    const auto r = parse_config({texts[0], texts[1], texts[2], texts[3]});
    if (slot_count == 0) {
        const auto* refusal = std::get_if<Refusal>(&r);
        QVERIFY(refusal);
        QCOMPARE(refusal->field, field);
        QVERIFY(!refusal->text.isEmpty());
        return;
    }
    const auto* f = std::get_if<FrameDescription>(&r);
    QVERIFY(f);
    QCOMPARE(*f, frame_of(slot_count, width, in, out));
    // The period goes out as a normal single.
    const QString period = frame_period_command(*f).mid(6).chopped(2);
    QVERIFY2(period.toFloat() >= FLT_MIN, qPrintable(period));
    // What the window shows for it reads back the same.
    const ConfigTexts shown = config_texts(*f);
    QCOMPARE(std::get<FrameDescription>(parse_config(shown)), *f);
}

void GsmRulesTest::data_file_lines()
{
    const SlotAverages a{-5.0f, -60.0f, -60.0f, -20.0f, -60.0f, -60.0f, -60.0f, -60.0f};
    QCOMPARE(data_file_text(FrameDescription{}, a, "15/01/2026", "GSM signal", "."),
             QString("TDMA Slot Data\r\n15/01/2026\r\n\r\nGSM signal\r\n\r\n"
                     "Slots: \t8\r\nSlot Width: \t575\tus\r\nExclude into slot: \t115\tus\r\n"
                     "Exclude just before end of slot: \t57.5\tus\r\n\r\nSlot\tAverage Power (dBm)\r\n"
                     "1\t-5\r\n2\t-60\r\n3\t-60\r\n4\t-20\r\n5\t-60\r\n6\t-60\r\n7\t-60\r\n8\t-60\r\n"));
    // Singles to 7 digits, with a desktop's "," for "."; a slot without points.
    QCOMPARE(data_file_text(frame_of(2, 577.7f, 15, 5), {-12.345678f, std::nullopt}, "d", "", ","),
             QString("TDMA Slot Data\r\nd\r\n\r\n\r\n\r\nSlots: \t2\r\nSlot Width: \t577,7\tus\r\n"
                     "Exclude into slot: \t86,655\tus\r\nExclude just before end of slot: \t28,885\tus\r\n\r\n"
                     "Slot\tAverage Power (dBm)\r\n1\t-12,34568\r\n2\tN/A\r\n"));
}

void GsmRulesTest::layout_data()
{
    QTest::addColumn<QSizeF>("outer");
    QTest::addColumn<int>("slot_count");
    QTest::addColumn<int>("labels");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("graph");
    QTest::addColumn<QRectF>("last_label");
    QTest::addColumn<int>("rows");
    QTest::newRow("designed") << QSizeF(9255, 6495) << 8 << 8 << QRectF(120, 120, 8895, 5895)
                              << QRectF(120, 240, 8655, 5272.5) << QRectF(120 + 7 * 1081.875, 5512.5, 1081.875, 255) << 1;
    QTest::newRow("before the labels") << QSizeF(9255, 6495) << 8 << 0 << QRectF(120, 120, 8895, 5895)
                                       << QRectF(120, 240, 8655, 5272.5) << QRectF() << 1;
    QTest::newRow("3 slots, larger") << QSizeF(12360, 9000) << 3 << 3 << QRectF(120, 120, 12000, 8400)
                                     << QRectF(120, 240, 11760, 7777.5) << QRectF(120 + 7840, 8017.5, 3920, 255) << 1;
    // Two rows: the graph gives up one label height; slot 16's label, on the second row, spans half of
    // slot 15 and runs to the frame's edge.
    QTest::newRow("16 slots, two rows") << QSizeF(9255, 6495) << 16 << 16 << QRectF(120, 120, 8895, 5895)
                                        << QRectF(120, 240, 8655, 5017.5)
                                        << QRectF(120 + 14.5 * 540.9375, 5512.5, 8895 - 120 - 14.5 * 540.9375, 255) << 2;
    QTest::newRow("graph height zero") << QSizeF(9255, 1222.5) << 8 << 8 << QRectF() << QRectF() << QRectF() << 1;
    QTest::newRow("graph width zero") << QSizeF(600, 6495) << 8 << 8 << QRectF() << QRectF() << QRectF() << 1;
    QTest::newRow("minimised") << QSizeF(0, 0) << 8 << 8 << QRectF() << QRectF() << QRectF() << 1;
}

void GsmRulesTest::layout()
{
    QFETCH(QSizeF, outer);
    QFETCH(int, slot_count);
    QFETCH(int, labels);
    QFETCH(QRectF, frame);
    QFETCH(QRectF, graph);
    QFETCH(QRectF, last_label);
    QFETCH(int, rows);
    const auto l = layout_for(outer, slot_count, labels, rows);
    if (frame.isNull()) {
        QVERIFY(!l);
        return;
    }
    QVERIFY(l);
    QCOMPARE(l->frame, frame);
    QCOMPARE(l->graph, graph);
    QCOMPARE(int(l->labels.size()), labels);
    if (labels > 0)
        QCOMPARE(l->labels.back(), last_label);
    if (labels > 0 && rows == 1) {
        // Label 1 starts at the graph's left edge, the last ends at its right edge.
        QCOMPARE(l->labels.front().left(), graph.left());
        QCOMPARE(l->labels.back().right(), graph.right());
    }
    for (int n = 0; rows == 2 && n < labels; ++n) {
        // Odd slots on the first row, even ones below; in a row, neighbours meet; all within the frame.
        const QRectF& r = l->labels[std::size_t(n)];
        QCOMPARE(r.top(), graph.bottom() + (n % 2) * kLabelHeight);
        QVERIFY(r.left() >= 0 && r.right() <= frame.width());
        if (n + 2 < labels)
            QCOMPARE(r.right(), l->labels[std::size_t(n + 2)].left());
        if (n > 0 && n + 1 < labels)
            QCOMPARE(r.center().x(), graph.left() + (n + 0.5) * graph.width() / slot_count);
    }
    // The minimum size always lays out.
    QVERIFY(layout_for(QSizeF(kMinOuterWidth, kMinOuterHeight), 8, 8));
}

void GsmRulesTest::slot_figures_never_run_together_data()
{
    QTest::addColumn<int>("slot_count");
    QTest::addColumn<double>("outer_width");  // twips
    // With figures that need 7.5 px a point: the rows taken (0: left to the hover label) and the size.
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("points");
    QTest::newRow("8, designed") << 8 << 9255.0 << 1 << 9.0;
    QTest::newRow("8, smallest") << 8 << kMinOuterWidth << 1 << 8.0;
    QTest::newRow("8, 1280 px") << 8 << 19200.0 << 1 << 9.0;
    QTest::newRow("1, smallest") << 1 << kMinOuterWidth << 1 << 9.0;
    // The end labels, cut at the frame's edges, are the narrowest of two rows.
    QTest::newRow("16, designed") << 16 << 9255.0 << 2 << 8.0;
    QTest::newRow("16, 1280 px") << 16 << 19200.0 << 1 << 9.0;
    QTest::newRow("20, 1280 px") << 20 << 19200.0 << 1 << 8.0;
    QTest::newRow("24, 1280 px") << 24 << 19200.0 << 2 << 9.0;
    QTest::newRow("32, 1280 px") << 32 << 19200.0 << 2 << 8.5;
    QTest::newRow("48, 1920 px") << 48 << 28800.0 << 2 << 8.5;
    QTest::newRow("64, 1920 px") << 64 << 28800.0 << 0 << 0.0;
    QTest::newRow("200, 1920 px") << 200 << 28800.0 << 0 << 0.0;
}

// On a 96 dpi screen from a 9 pt font: the rows and size the rule gives for a known measure; then, in fonts
// of every width, each figure centred in its label at the size the rule gives lies whole inside its own
// label, so never over a neighbour's in its row, and never below the readable size; figures go to a second
// row, or to the hover label, only where the fewer rows had no readable size.
void GsmRulesTest::slot_figures_never_run_together()
{
    QFETCH(int, slot_count);
    QFETCH(double, outer_width);
    QFETCH(int, rows);
    QFETCH(double, points);
    const QSizeF outer(outer_width, 6495);
    const auto labels = [&](int r) {
        std::vector<QRect> out;
        const std::optional<Layout> l = layout_for(outer, slot_count, slot_count, r);
        for (std::size_t n = 0; l && n < l->labels.size(); ++n)
            out.push_back(to_pixels(l->labels[n], 15, 15));
        return out;
    };
    const auto narrowest = [&](int r) {
        int px = INT_MAX;
        for (const QRect& p : labels(r))
            px = std::min(px, p.width());
        return double(px);
    };
    const FigureFit known = fit_figures(9, narrowest, [](double pt) { return 7.5 * pt; });
    QCOMPARE(known.points.value_or(0.0), points);
    QCOMPARE(known.points ? known.rows : 0, rows);

    for (const QFont& font : fonts_of_every_width()) {
        const auto metrics_at = [&font](double pt) {
            QFont f = font;
            f.setPointSizeF(pt);
            return QFontMetricsF(f);
        };
        const auto figure = [](const QFontMetricsF& m) { return widest_label_text([&m](QChar c) { return m.horizontalAdvance(c); }); };
        const auto needed = [&](double pt) {
            const QFontMetricsF m = metrics_at(pt);
            return m.horizontalAdvance(figure(m) + ' ');
        };
        const FigureFit fit = fit_figures(9, narrowest, needed);
        const QString which = QFontInfo(font).family() + QString::number(font.stretch());
        if (fit.rows == 2 || !fit.points)
            QVERIFY2(needed(kSmallestLabelPoints) > narrowest(1), qPrintable(which));
        if (!fit.points) {
            QVERIFY2(needed(kSmallestLabelPoints) > narrowest(2), qPrintable(which));
            continue;
        }
        QVERIFY(*fit.points >= kSmallestLabelPoints && *fit.points <= 9);
        const QFontMetricsF m = metrics_at(*fit.points);
        // Every digit as wide as the widest one may be.
        const double w = m.horizontalAdvance(figure(m));
        QVERIFY(w >= m.horizontalAdvance(kWidestLabelText));
        double last_right[2] = {-1, -1};
        for (const QRect& r : labels(fit.rows)) {
            const int row = r.top() == labels(fit.rows).front().top() ? 0 : 1;
            const double centre = r.left() + r.width() / 2.0;
            QVERIFY2(centre - w / 2 > r.left() && centre + w / 2 < r.left() + r.width(), qPrintable(which));
            QVERIFY2(centre - w / 2 > last_right[row], qPrintable(which));
            last_right[row] = centre + w / 2;
        }
    }
}

void GsmRulesTest::screen_bars()
{
    Canvas c;
    set_graph_scale(c, 3);
    QCOMPARE(c.user_scale(), QRectF(QPointF(0, 20), QPointF(3, -50)));
    draw_slots(c, {-5.0f, std::nullopt, 30.0f}, 3);
    // A filled bar and its outline per slot with a value.
    QCOMPARE(int(c.ops().size()), 4);
    const auto& fill = c.ops()[0];
    QCOMPARE(fill.kind, Canvas::Op::Box);
    QVERIFY(fill.filled);
    QCOMPARE(fill.color, QColor(0, 128, 128));
    QCOMPARE(QRectF(QPointF(fill.x1, fill.y1), QPointF(fill.x2, fill.y2)), QRectF(QPointF(0, -50), QPointF(1, -5)));
    QVERIFY(!c.ops()[1].filled);
    QCOMPARE(c.ops()[1].color, c.fore_color());
    QCOMPARE(c.ops()[2].x1, 2.0);
    QCOMPARE(c.ops()[2].y2, 30.0);
}

void GsmRulesTest::page_keeps_its_values_on_the_page()
{
    Canvas page;
    page.set_device(QSizeF(4960, 7016), 600);
    // Before any run every value is 0; a value above the page's top, one below the bars' foot, none at all.
    const SlotAverages a{0.0f, 45.0f, -80.0f, std::nullopt, -12.5f, 0.0f, 0.0f, 0.0f};
    draw_page(page, a, 8);
    // 30 dBm at the top; -50 dBm a strip of the values above the bottom.
    const QRectF scale = page.user_scale();
    QCOMPARE(scale.top(), 30.0);
    QVERIFY(scale.bottom() < -50 && scale.bottom() > -56);
    QCOMPARE(scale.width(), 8.0);
    QStringList texts;
    for (const Canvas::Op& op : page.ops()) {
        if (op.kind == Canvas::Op::Box) {
            QVERIFY(op.filled);
            QCOMPARE(op.color, QColor(0, 128, 128));
            QCOMPARE(op.y1, -50.0);
            QVERIFY(op.y2 >= -50);
            continue;
        }
        QCOMPARE(op.kind, Canvas::Op::Print);
        texts << op.text;
        const double w = page.text_width(op.text);
        const double h = page.text_height(op.text);
        QVERIFY2(op.x1 >= 0 && op.x1 + w <= 8, qPrintable(op.text));
        QVERIFY2(op.y1 < -50 && op.y1 - h >= scale.bottom(), qPrintable(op.text));
    }
    QCOMPARE(texts, QStringList({"0.0dBm", "45.0dBm", "-80.0dBm", "N/A", "-12.5dBm", "0.0dBm", "0.0dBm", "0.0dBm"}));
    // Each value under its own slot.
    const auto fifth = std::find_if(page.ops().begin(), page.ops().end(),
                                    [](const Canvas::Op& op) { return op.text == "-12.5dBm"; });
    QVERIFY(fifth->x1 > 4 && fifth->x1 < 5);
}

void GsmRulesTest::page_figures_never_run_together_data()
{
    QTest::addColumn<int>("slot_count");
    QTest::addColumn<QString>("place");  // "under" the bars, in a "table", or as the font allows ("")
    QTest::newRow("1") << 1 << "under";
    QTest::newRow("8") << 8 << "";
    QTest::newRow("12") << 12 << "";
    QTest::newRow("16") << 16 << "";
    QTest::newRow("32") << 32 << "";
    QTest::newRow("200") << 200 << "table";
}

// The widest figures on an A4 page at 600 dpi from a 10 pt font, in fonts of every width: every slot's value
// is printed once in a readable size, below the bars and on the page, each apart from the others: under its
// own bar, or as "Slot n: value" in a table.
void GsmRulesTest::page_figures_never_run_together()
{
    QFETCH(int, slot_count);
    QFETCH(QString, place);
    for (QFont font : fonts_of_every_width()) {
        font.setPointSizeF(10);
        const QString which = QFontInfo(font).family() + QString::number(font.stretch());
        Canvas page;
        page.set_device(QSizeF(4960, 7016), 600);
        page.set_font(font);
        draw_page(page, SlotAverages(std::size_t(slot_count), -48.88f), slot_count);
        QCOMPARE(page.font(), font);
        const double bottom = page.user_scale().bottom();
        std::vector<QRectF> taken;
        QStringList texts;
        QString mode = place;
        for (const Canvas::Op& op : page.ops()) {
            if (op.kind != Canvas::Op::Print)
                continue;
            texts << op.text;
            Canvas measure = page;
            measure.set_font(op.font);
            // Edges that only meet are not taken as overlapping.
            const double tiny = 1e-9 * slot_count;
            const QRectF r = QRectF(op.x1, op.y1 - measure.text_height(op.text), measure.text_width(op.text),
                                    measure.text_height(op.text))
                                 .adjusted(tiny, tiny, -tiny, -tiny);
            QVERIFY2(r.left() >= 0 && r.right() <= slot_count && r.bottom() < -50 && r.top() >= bottom, qPrintable(which));
            for (const QRectF& other : taken)
                QVERIFY2(!r.intersects(other), qPrintable(which + " " + op.text));
            taken.push_back(r);
            if (texts.size() == 1 && mode.isEmpty())
                mode = op.text.startsWith("Slot") ? "table" : "under";
            QVERIFY2(op.font.pointSizeF() >= kSmallestLabelPoints && op.font.pointSizeF() <= 10, qPrintable(which));
            if (mode == "under")
                QVERIFY(r.left() < texts.size() - 0.5 && r.right() > texts.size() - 0.5);
        }
        QStringList expected;
        for (int n = 1; n <= slot_count; ++n)
            expected << (mode == "under" ? QString("-48.88dBm") : QString("Slot %1: -48.88dBm").arg(n));
        QCOMPARE(texts, expected);
    }
}

QTEST_MAIN(GsmRulesTest)
#include "test_gsm_rules.moc"
