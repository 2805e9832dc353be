#include "entry_paths/entry_path.h"
#include "link/globals.h"
#include "sweep/gaincomp.h"
#include "util/number_text.h"

// The amplifier test's offset table for sensor A, on a run over frequencies, from table 4.
PathRun offset_table_answer()
{
    struct Run {
        TestBench tb;
        GainComp dialog;
    };
    auto r = std::make_shared<Run>();
    g().amp_freq_sweep = true;
    g().offset_table_a = 4;
    TestBench* tb = &r->tb;
    return PathRun{tb,
                   [r = r.get()](const QString& t) {
                       r->tb.prompts.answers.push_back(Prompts::Answer::Yes);
                       r->tb.prompts.inputs.push_back(t);
                       r->dialog.Offset_A_Click();
                   },
                   [] { return numtext::cstr_int(g().offset_table_a); }, r};
}

std::vector<EntryPath> offset_table_paths()
{
    // Refused with the window's own box; the table in force is kept. The number goes out with the test.
    EntryPath row{"source sweep / offset table A / answer", offset_table_answer, {{"12", {}}, {" 0 ", {}}},
                  {"-1", "32768", "1.5", "0.5", "4.5"}};
    row.beeps = false;
    row.shows = {{" 0 ", "0"}};
    return {row};
}
