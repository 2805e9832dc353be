// Every way a typed text reaches an instrument lets out only what the entry rule lets out: the same
// hostile texts go through each path and send nothing, and its good texts send exactly their commands.
#include "entry_paths/entry_path.h"
#include "support/window_fixture.h"

#include <QtTest>
#include <algorithm>

namespace {

std::vector<EntryPath> all_paths()
{
    std::vector<EntryPath> all;
    for (auto part : {readout_paths, profile_paths, sweep_paths, gsm_paths})
        for (EntryPath& p : part())
            all.push_back(std::move(p));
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

}  // namespace

class EntryPathsTest : public QObject {
    Q_OBJECT
private slots:
    void every_path_sends_only_what_the_rule_lets_out_data()
    {
        QTest::addColumn<int>("path");
        const auto paths = all_paths();
        for (int i = 0; i < int(paths.size()); ++i)
            QTest::newRow(qPrintable(paths[size_t(i)].name)) << i;
    }

    void every_path_sends_only_what_the_rule_lets_out()
    {
        QFETCH(int, path);
        const EntryPath p = all_paths()[size_t(path)];
        PathRun run = p.open();
        TestBench& tb = *run.tb;
        for (const QString& text : hostile_texts() + p.refused) {
            const QString before = run.shown();
            tb.clear_log();
            tb.prompts.clear();
            run.enter(text);
            const QString what = QStringLiteral("refused \"%1\"").arg(text.left(12));
            const QStringList sent = judged_traffic(tb, p.watch);
            QVERIFY2(sent == p.refused_sends, qPrintable(what + ": " + sent.join(" | ")));
            QVERIFY2(tb.prompts.beeps() == (p.beeps ? 1 : 0), qPrintable(what + ": beeps"));
            if (p.puts_back)
                QVERIFY2(run.shown() == before, qPrintable(what + " shows " + run.shown()));
        }
        for (const auto& [text, sent] : p.good) {
            tb.clear_log();
            tb.prompts.clear();
            run.enter(text);
            QCOMPARE(judged_traffic(tb, p.watch), sent);
            QCOMPARE(tb.prompts.beeps(), 0);
        }
    }
};

QTEST_MAIN(EntryPathsTest)
#include "test_entry_paths.moc"
