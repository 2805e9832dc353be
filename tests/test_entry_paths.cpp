// Every way a typed text reaches an instrument lets out only what the entry rule lets out: the same
// hostile texts go through each path and send nothing, and its good texts send exactly their commands.
#include "cdma/cdma_form.h"
#include "entry_paths/entry_path.h"
#include "frame/configure_form.h"
#include "gsm/frm_gsm.h"
#include "gsm/frm_gsm_config.h"
#include "gsm/gsm_slots.h"
#include "profile/graphtests.h"
#include "profile/pulse_define.h"
#include "readout/readout_spd.h"
#include "support/mode_session.h"
#include "support/window_fixture.h"
#include "sweep/gaincomp.h"
#include "sweep/srcswp.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <set>

namespace {

// What the source sweep's controls show after a good text, where that is not the text as typed.
struct Shows {
    const char* row;
    const char* text;
    std::optional<QString> shows;
};
const Shows kSweepShows[] = {
    {"source sweep / y-axis top / Enter", "10", "10.00"},
    {"source sweep / y-axis bottom / Enter", "-40", "-40.00"},
    {"source sweep / y-axis bottom under a top of 0.1 / Enter", "0", "0.00"},
    {"source sweep / x-axis stop / Zoom Out", "4", "4.500"},
    {"source sweep / x-axis start / Zoom Out", "2", "1.500"},
    {"source sweep / fixed offset A / answer", "3", " 3"},
    // After Enter an x-axis box shows the generator's sweep, not the end the meter was just sent.
    {"source sweep / x-axis start / Enter", "2.5", std::nullopt},
    {"source sweep / x-axis stop / Enter", "5", std::nullopt},
    {"source sweep / x-axis start / leaving the box", "2.5", std::nullopt},
    {"source sweep / x-axis stop / leaving the box", "5", std::nullopt},
    {"source sweep / x-axis stop over a start of 0.1 / Enter", "0.2", std::nullopt},
    {"source sweep / y-axis top / leaving the box", "10", "10.00"},
    {"source sweep / y-axis bottom / leaving the box", "-40", "-40.00"},
    // The figures of the sweep in force: a -30..0 dBm level sweep, the graph over 2..4 GHz.
    {"source sweep / x-axis start typed, not entered / amplifier test", "-30", "20.000 dB / -9.900 dBm"},
    {"source sweep / x-axis start typed, not entered / Save graph", "2.5", " 0  2  2.01 -70  /  199  3.99  4 -70 "},
};

std::vector<EntryPath> all_paths()
{
    std::vector<EntryPath> all;
    for (auto part : {readout_paths, profile_paths, sweep_paths, gsm_paths, offset_table_paths})
        for (EntryPath& p : part())
            all.push_back(std::move(p));
    for (const Shows& s : kSweepShows)
        for (EntryPath& p : all)
            if (p.name == QLatin1String(s.row))
                p.shows.emplace_back(s.text, s.shows);
    return all;
}

// What no instrument of the family takes, whatever the box: words, a second command, non-numbers,
// values beyond a single, texts that underflow it, several numbers, a number no instrument reads whole.
// The traffic a path is judged by.
QStringList judged_traffic(TestBench& tb, const QStringList& watch)
{
    QStringList out;
    for (const QString& line : wire_traffic(tb))
        if (watch.isEmpty() || std::any_of(watch.begin(), watch.end(), [&](const QString& w) { return line.startsWith(w); }))
            out << line;
    return out;
}

QStringList hostile_texts()
{
    return {"abc", "1;*RST", "nan", "inf", "1e39", "-1e39", "1e-400", "1e-46", "", "1 2", "&H10",
            QString(409, u'0') + "1"};
}

// The boxes a user can type into under a window: line edits, spin boxes, editable lists and text edits
// that are not read-only (the line edit inside a list or spin box is part of it).
std::vector<QWidget*> editable_boxes(QWidget* window)
{
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QWidget* up = w->parentWidget();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->isReadOnly() && !qobject_cast<const QComboBox*>(up) && !qobject_cast<const QAbstractSpinBox*>(up))
                out.push_back(w);
        } else if (auto* b = qobject_cast<QAbstractSpinBox*>(w)) {
            if (!b->isReadOnly())
                out.push_back(w);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable())
                out.push_back(w);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (!t->isReadOnly())
                out.push_back(w);
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            if (!t->isReadOnly())
                out.push_back(w);
        }
    }
    return out;
}

// A window's boxes by the names the table's rows give them ("window / box / event").
template <typename Window>
struct NamedBoxes {
    QString window;
    std::vector<std::pair<QString, QLineEdit* Window::*>> boxes;

    std::map<QWidget*, QString> of(Window* w) const
    {
        std::map<QWidget*, QString> names;
        for (const auto& [name, box] : boxes)
            names[w->*box] = window + " / " + name;
        return names;
    }
};

// Boxes read the way their window has always read them, rather than by the entry rule, and so not rows.
const std::set<QString> kReadAsTheirWindowReadsThem{
    // A text without a number reads as 0; the gate's boxes and the display delay take 0 to 1 ms. Left
    // with a value they refuse, they are rows of the table.
    "profile / sample delay", "profile / gate width", "profile / display delay", "profile / y-axis top",
    "profile / y-axis bottom",
    // Reach no instrument: the step search's threshold, the statistics graphs' scales, the pulse
    // definition's levels.
    "profile / step size", "profile / statistics top", "profile / statistics bottom", "profile / statistics start",
    "profile / statistics stop", "profile / distal", "profile / mesial", "profile / proximal",
    "Peak CDF/PDF / statistics top", "Peak CDF/PDF / statistics bottom", "Peak CDF/PDF / statistics start",
    "Peak CDF/PDF / statistics stop",
    // An input box, not a box of the window: the peak hold's reset time, the whole part of the number
    // read as above, 1 to 30 s, else 5 s with a box.
    "Peak CDF/PDF / peak hold",
    // Stored, not sent: the configuration window's boxes have a table of their own (test_frame).
    "configuration / GPIB address", "configuration / generator address", "configuration / phone number",
};

// What names a box the table does not know: its tooltip, or its kind and window.
QString unnamed(const QWidget* box)
{
    if (!box->toolTip().isEmpty())
        return box->toolTip();
    return QString::fromLatin1(box->metaObject()->className()) + " in " + box->window()->windowTitle();
}

}  // namespace

class EntryPathsTest : public QObject {
    Q_OBJECT
private slots:
    void every_path_sends_only_what_the_rule_lets_out_data()
    {
        QTest::addColumn<int>("path");
        const auto paths = all_paths();
        for (const Shows& s : kSweepShows)
            QVERIFY2(std::any_of(paths.begin(), paths.end(),
                                 [&](const EntryPath& p) { return p.name == QLatin1String(s.row); }),
                     s.row);
        for (int i = 0; i < int(paths.size()); ++i)
            QTest::newRow(qPrintable(paths[size_t(i)].name)) << i;
    }

    void every_path_sends_only_what_the_rule_lets_out()
    {
        QFETCH(int, path);
        const EntryPath p = all_paths()[size_t(path)];
        PathRun run = p.open();
        TestBench& tb = *run.tb;
        for (const QString& text : (p.own_texts_only ? QStringList() : hostile_texts()) + p.refused) {
            const QString before = run.shown();
            tb.clear_log();
            tb.prompts.clear();
            run.enter(text);
            const QString what = QStringLiteral("refused \"%1\"").arg(text.left(12));
            const QStringList sent = judged_traffic(tb, p.watch);
            QVERIFY2(sent == p.refused_sends, qPrintable(what + ": " + sent.join(" | ")));
            QVERIFY2(tb.prompts.beeps() == (p.beeps ? 1 : 0),
                     qPrintable(what + ": beeps " + QString::number(tb.prompts.beeps())));
            if (p.puts_back)
                QVERIFY2(run.shown() == before, qPrintable(what + " shows " + run.shown()));
        }
        for (const auto& [text, sent] : p.good) {
            tb.clear_log();
            tb.prompts.clear();
            run.enter(text);
            QCOMPARE(judged_traffic(tb, p.watch), sent);
            QCOMPARE(tb.prompts.beeps(), 0);
            const auto shows = std::find_if(p.shows.begin(), p.shows.end(), [&](const auto& s) { return s.first == text; });
            if (shows == p.shows.end())
                QCOMPARE(run.shown(), text);
            else if (shows->second)
                QCOMPARE(run.shown(), *shows->second);
        }
    }

    // A count is a whole number: a text with a fraction is refused with the window's own box, and the
    // count in force stays.
    void counts_are_refused_with_a_fraction_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString slot_count = "The number of slots must be a whole number from 1 to 200.";
        const QString in = "Exclude in must be a whole number of percent from 0 to 100.";
        const QString out = "Exclude out must be a whole number of percent from 0 to 100.";
        const QString table = "Offset table numbers are whole numbers from 0 to 32767.";
        QTest::newRow("GSM slots 8.4") << 0 << "8.4" << slot_count;
        QTest::newRow("GSM slots 16.4") << 0 << "16.4" << slot_count;
        QTest::newRow("GSM exclude in 2.5") << 1 << "2.5" << in;
        QTest::newRow("GSM exclude out 9.5") << 2 << "9.5" << out;
        QTest::newRow("offset table 1.5") << 3 << "1.5" << table;
        QTest::newRow("offset table 4.4") << 3 << " 4.4" << table;
    }

    void counts_are_refused_with_a_fraction()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const std::function<PathRun()> open[] = {gsm_configured(&frmGSMconfig::txtSlots, &gsm::ConfigTexts::slot_count),
                                                  gsm_configured(&frmGSMconfig::txtEin, &gsm::ConfigTexts::exclude_in),
                                                  gsm_configured(&frmGSMconfig::txtEout, &gsm::ConfigTexts::exclude_out),
                                                  offset_table_answer};
        PathRun run = open[box]();
        const QString before = run.shown();
        run.tb->prompts.clear();
        run.enter(text);
        QCOMPARE(run.tb->prompts.boxes().filter(message), QStringList{message});
        QCOMPARE(run.shown(), before);
    }

    // Every box a user can type into, in every window, is a row of the table or is read the way its
    // window has always read it.
    void every_box_is_a_row_or_read_as_its_window_reads_it()
    {
        std::set<QString> rows;
        for (const EntryPath& p : all_paths())
            rows.insert(p.name.section(" / ", 0, 1));
        QStringList missing;
        const auto check = [&](auto* window, const auto& named) {
            const std::map<QWidget*, QString> names = named.of(window);
            const auto boxes = editable_boxes(window);
            QVERIFY2(!boxes.empty(), qPrintable(window->windowTitle()));
            for (QWidget* box : boxes) {
                const auto name = names.find(box);
                if (name == names.end())
                    missing << unnamed(box);
                else if (!rows.count(name->second) && !kReadAsTheirWindowReadsThem.count(name->second))
                    missing << name->second;
            }
        };
        {
            ModeSession<readout_spd> s(Mode::Readout);
            check(s.enter(), NamedBoxes<readout_spd>{"readout",
                                                     {{"Level", &readout_spd::Level},
                                                      {"Trigger Delay", &readout_spd::Trigger_Delay_Box},
                                                      {"Trigger Width", &readout_spd::Trigger_Width_Box}}});
        }
        {
            ModeSession<graphtests> s(Mode::Profile);
            check(s.enter(), NamedBoxes<graphtests>{"profile",
                                                    {{"Level", &graphtests::Level},
                                                     {"RF Level", &graphtests::Pwr_Setting},
                                                     {"Pulse Period", &graphtests::Pulse_Period},
                                                     {"Pulse Width", &graphtests::Pulse_Width},
                                                     {"AM Depth", &graphtests::Mod_Depth},
                                                     {"AM Rate", &graphtests::Mod_Rate},
                                                     {"Graph Capture Period", &graphtests::right_x_axis},
                                                     {"sample delay", &graphtests::sample_delay_data},
                                                     {"gate width", &graphtests::gate_width_data},
                                                     {"display delay", &graphtests::DDP},
                                                     {"y-axis top", &graphtests::top_y_axis},
                                                     {"y-axis bottom", &graphtests::bottom_y_axis},
                                                     {"step size", &graphtests::Difference_Needed},
                                                     {"statistics top", &graphtests::Top_PDF_Scale},
                                                     {"statistics bottom", &graphtests::Bot_PDF_Scale},
                                                     {"statistics start", &graphtests::X_PDF_Start},
                                                     {"statistics stop", &graphtests::X_PDF_Stop}}});
            pulse_define d(s.window);
            check(&d, NamedBoxes<pulse_define>{"profile",
                                               {{"distal", &pulse_define::D_user},
                                                {"mesial", &pulse_define::M_user},
                                                {"proximal", &pulse_define::p_user}}});
        }
        {
            TestBench tb;
            frmGSM w;
            QVERIFY(editable_boxes(&w).empty());
            frmGSMconfig d(gsm::FrameDescription{});
            check(&d, NamedBoxes<frmGSMconfig>{"GSM",
                                               {{"slots", &frmGSMconfig::txtSlots},
                                                {"slot width", &frmGSMconfig::txtWidth},
                                                {"exclude in", &frmGSMconfig::txtEin},
                                                {"exclude out", &frmGSMconfig::txtEout}}});
            GainComp offsets;
            QVERIFY(editable_boxes(&offsets).empty());
            Configure_Form c;
            check(&c, NamedBoxes<Configure_Form>{"configuration",
                                                 {{"GPIB address", &Configure_Form::GPIB_address_box},
                                                  {"generator address", &Configure_Form::synth_addr_box},
                                                  {"phone number", &Configure_Form::Phone_Number_Box}}});
        }
        {
            ModeSession<srcswp> s(Mode::SourceSweep);
            check(s.enter(), NamedBoxes<srcswp>{"source sweep",
                                                {{"Level", &srcswp::Level_Level},
                                                 {"Level Sweep Start", &srcswp::Level_sweep_start},
                                                 {"Level Sweep Stop", &srcswp::level_sweep_stop},
                                                 {"Level Sweep Steps", &srcswp::level_sweep_steps},
                                                 {"Level Sweep Dwell", &srcswp::level_sweep_dwell},
                                                 {"Analog Start", &srcswp::Freq_analog_start},
                                                 {"Analog Stop", &srcswp::freq_analog_stop},
                                                 {"Analog Time", &srcswp::freq_analog_time},
                                                 {"Step Start", &srcswp::freq_step_start},
                                                 {"Step Stop", &srcswp::freq_step_stop},
                                                 {"Step Steps", &srcswp::freq_step_steps},
                                                 {"Step Dwell", &srcswp::freq_step_dwell},
                                                 {"CW Frequency", &srcswp::freq_cw_freq},
                                                 {"y-axis top", &srcswp::top_y_axis},
                                                 {"y-axis bottom", &srcswp::bottom_y_axis},
                                                 {"x-axis start", &srcswp::left_x_axis},
                                                 {"x-axis stop", &srcswp::right_x_axis},
                                                 {"amplifier test start", &srcswp::Amp_Freq_Start},
                                                 {"amplifier test stop", &srcswp::Amp_Freq_Stop},
                                                 {"amplifier test step", &srcswp::Amp_Freq_Step}}});
        }
        {
            BenchDescription d;
            d.model = "RQ5822K";
            ModeSession<CDMA_Form> s(Mode::Cdma, TestBench::Link::Gpib, d);
            check(s.enter(), NamedBoxes<CDMA_Form>{"Peak CDF/PDF",
                                                   {{"statistics top", &CDMA_Form::Top_PDF_Scale},
                                                    {"statistics bottom", &CDMA_Form::Bot_PDF_Scale},
                                                    {"statistics start", &CDMA_Form::X_PDF_Start},
                                                    {"statistics stop", &CDMA_Form::X_PDF_Stop}}});
        }
        QVERIFY2(missing.isEmpty(), qPrintable("neither a row nor read as its window reads it: " + missing.join(", ")));
    }
};

QTEST_MAIN(EntryPathsTest)
#include "test_entry_paths.moc"
