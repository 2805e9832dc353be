// The stored configuration in its real file: hostile files through start-up, OK and the next start, and
// writes that fail.
#include "frame/configure_form.h"
#include "frame/sorvdemo.h"
#include "frame/stored_config.h"
#include "link/globals.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "support/event_loop.h"
#include "support/test_bench.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A file as QSettings writes it: each section's keys sorted, "%20" for a blank in a key, a blank line
// between sections.
QByteArray settings_file(const QList<std::pair<QByteArray, QByteArrayList>>& sections)
{
    QByteArrayList parts;
    for (const auto& [section, lines] : sections)
        parts << "[" + section + "]\n" + lines.join('\n') + '\n';
    return parts.join('\n');
}

// Every key the program reads, with keys of others.
const QByteArray full_file = settings_file({
    {"Comms", {"Comms=2"}},
    {"GPIB", {"Driver=system", "Other%20synth=False", "RQ58xxK=13", "Tolmare%20Synth=True", "Tolmare%20Synth%20addr=5"}},
    {"Modem", {"Modem=False", "Phone%20Number=555 1234"}},
    {"Serial", {"Port=2", "Port%201%20carrier%20file=/tmp/pelmora-carrier", "Port%201%20device=/tmp/pelmora-meter",
                "Settings=\"19200,N,8,1\""}},
    {"Simulator", {"Amplifier=\"gain=25,p1=-3\""}},
});

// What OK in the configuration window of a first start writes: its own values, with address 13 typed.
const QByteArray new_file = settings_file({
    {"Comms", {"Comms=2"}},
    {"GPIB", {"Other%20synth=False", "RQ58xxK=13", "Tolmare%20Synth=False", "Tolmare%20Synth%20addr=-1"}},
    {"Modem", {"Modem=False", "Phone%20Number="}},
    {"Serial", {"Port=1", "Settings=\"9600,N,8,1\""}},
});

QByteArray replaced(QByteArray text, const QList<std::pair<QByteArray, QByteArray>>& changes)
{
    for (const auto& [from, to] : changes) {
        Q_ASSERT(text.contains(from));
        text.replace(from, to);
    }
    return text;
}

QByteArray utf16_with_bom(const QByteArray& text)
{
    const QString s = QString::fromLatin1(text);
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

// The loaded configuration, as one text to compare.
QString loaded(const FakeSerialPort& port)
{
    const Globals& gs = g();
    return QStringList{QString::number(gs.comms_type), QString::number(gs.meter_address),
                       QString::number(gs.modem_in_use), gs.phone_number, QString::number(port.port()),
                       port.settings(), QString::number(gs.synth_address), QString::number(gs.other_synth),
                       QString::number(gs.maker_synth), QString::number(gs.gpib_in_use),
                       QString::number(gs.serial_in_use)}
        .join(u'|');
}

QString bad_key(const QString& error, const QString& section, const QString& key)
{
    return QString("Error: %1\r\nSection \"%2\", key \"%3\"\r\n").arg(error, section, key);
}

const QString ask = "You must configure Pelmora for your system.\r\n\r\nPress: \r\n  Ok to continue\r\n  Cancel to quit";

QString unreadable(const QString& reason)
{
    return "Error: " + reason +
           "\r\nThe configuration file \"{F}\" cannot be read. OK in the configuration window keeps it as "
           "\"{F}.unreadable\" and writes a new one.\r\n\r\n" +
           ask;
}

QString not_stored(const QString& reason)
{
    return "Error: " + reason +
           "\r\nThe configuration could not be stored in \"{F}\". It holds until Pelmora ends.";
}

}  // namespace

class StoredConfigTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hostile_files_keep_every_good_key_through_ok_data();
    void hostile_files_keep_every_good_key_through_ok();
    void failed_write_is_told_once_per_ok();

private:
    QTemporaryDir home_;
    QString folder_;  // the configuration's folder
    QString file_;
    void clear_folder();
};

void StoredConfigTest::initTestCase()
{
    // The real store, in a home of the test's own: never the user's file.
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
    file_ = QtSettingsStore().location();
    folder_ = home_.filePath("Pelmora");
    QCOMPARE(file_, folder_ + "/Pelmora.conf");
}

void StoredConfigTest::clear_folder()
{
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(folder_).removeRecursively();
    QFile::remove(folder_);
}

void StoredConfigTest::hostile_files_keep_every_good_key_through_ok_data()
{
    QTest::addColumn<QString>("kind");       // what stands at the file's path, or its folder's
    QTest::addColumn<QByteArray>("stored");  // the file's bytes
    QTest::addColumn<QStringList>("boxes");  // from start-up and OK; {F} is the file's path
    QTest::addColumn<QByteArray>("written"); // the file after OK; empty: there is none
    const QByteArray& f = full_file;
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name) << QString("file"); };
    const auto type_mismatch = [](const QString& section, const QString& key) {
        return QStringList{bad_key("Type mismatch", section, key) + "File \"{F}\""};
    };

    row("every key good") << f << QStringList() << f;
    row("address text") << replaced(f, {{"RQ58xxK=13", "RQ58xxK=abc"}}) << type_mismatch("GPIB", "RQ58xxK")
                        << replaced(f, {{"RQ58xxK=13", "RQ58xxK=0"}});
    row("address with a decimal comma") << replaced(f, {{"RQ58xxK=13", "RQ58xxK=13,0"}})
                                        << type_mismatch("GPIB", "RQ58xxK")
                                        << replaced(f, {{"RQ58xxK=13", "RQ58xxK=0"}});
    row("modem neither true nor false") << replaced(f, {{"Modem=False", "Modem=perhaps"}})
                                        << type_mismatch("Modem", "Modem") << f;
    row("port text") << replaced(f, {{"Port=2", "Port=abc"}}) << type_mismatch("Serial", "Port")
                     << replaced(f, {{"Port=2", "Port=1"}});
    row("port infinite") << replaced(f, {{"Port=2", "Port=inf"}}) << type_mismatch("Serial", "Port")
                         << replaced(f, {{"Port=2", "Port=1"}});
    row("generator address nan") << replaced(f, {{"addr=5", "addr=nan"}})
                                 << type_mismatch("GPIB", "Tolmare Synth addr") << replaced(f, {{"addr=5", "addr=-1"}});
    row("generator kind empty") << replaced(f, {{"Synth=True", "Synth="}}) << type_mismatch("GPIB", "Tolmare Synth")
                                << replaced(f, {{"Synth=True", "Synth=False"}});
    row("other make a point") << replaced(f, {{"synth=False", "synth=@Point(1 2)"}})
                              << type_mismatch("GPIB", "Other synth") << f;
    row("no [Modem] section") << replaced(f, {{"[Modem]\nModem=False\nPhone%20Number=555 1234\n\n", ""}})
                              << type_mismatch("Modem", "Modem")
                              << replaced(f, {{"Phone%20Number=555 1234", "Phone%20Number="}});
    row("two bad keys") << replaced(f, {{"RQ58xxK=13", "RQ58xxK=abc"}, {"Settings=\"19200", "Settings=\"fast"}})
                        << QStringList{bad_key("Type mismatch", "GPIB", "RQ58xxK") +
                                       bad_key("Invalid property value", "Serial", "Settings") + "File \"{F}\""}
                        << replaced(f, {{"RQ58xxK=13", "RQ58xxK=0"}, {"Settings=\"19200", "Settings=\"9600"}});
    // The store cuts the value at ";" as at a comment; the number a modem would run commands after is
    // refused, not shortened.
    row("phone number with modem commands")
        << replaced(f, {{"555 1234", "5551234;&F&W"}})
        << QStringList{bad_key("Invalid property value", "Modem", "Phone Number") + "File \"{F}\""}
        << replaced(f, {{"555 1234", ""}});

    // At first start, and where the file cannot be read: OK in the configuration window writes a new
    // file, the unreadable one kept beside it.
    QTest::newRow("no file") << "none" << QByteArray() << QStringList{ask} << new_file;
    QTest::newRow("a folder in the file's place")
        << "folder" << QByteArray() << QStringList{unreadable("Is a directory")} << new_file;
    QTest::newRow("UTF-16 with a byte-order mark")
        << "file" << utf16_with_bom(f) << QStringList{unreadable("Not a text file of settings")} << new_file;
    QTest::newRow("no permission to read (as a user)")
        << "unreadable" << f << QStringList{unreadable("Permission denied")} << new_file;

    // Writes that fail: OK says so, and the file stays as it was.
    QTest::newRow("the folder's path a file") << "folder is a file" << QByteArray()
                                              << QStringList{ask, not_stored("Not a directory (" + folder_ + ")")}
                                              << QByteArray();
    QTest::newRow("folder read-only (as a user)")
        << "read-only" << f << QStringList{not_stored("Permission denied (" + folder_ + ")")} << f;
}

void StoredConfigTest::hostile_files_keep_every_good_key_through_ok()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, written);
    const bool as_root = ::geteuid() == 0;
    if (as_root && (kind == "unreadable" || kind == "read-only"))
        QSKIP("Permissions do not stop root.");
    boxes.replaceInStrings("{F}", file_);

    clear_folder();
    if (kind == "folder is a file") {
        QFile folder(folder_);
        QVERIFY(folder.open(QIODevice::WriteOnly));
    } else if (kind != "none") {
        QVERIFY(QDir().mkpath(folder_));
    }
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(file_));
        QFile inside(file_ + "/kept");
        QVERIFY(inside.open(QIODevice::WriteOnly));
    }
    if (!stored.isEmpty()) {
        QFile file(file_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        // A time of the row's own, so that no row's file passes for the one before it.
        static int rows = 0;
        file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addSecs(++rows * 60),
                         QFileDevice::FileModificationTime);
    }
    if (kind == "unreadable")
        QVERIFY(QFile::setPermissions(file_, QFile::Permissions()));
    if (kind == "read-only")
        QVERIFY(QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner));

    TestBench tb(TestBench::Link::None);
    reset_globals();  // as the program starts
    QtSettingsStore store;
    platform().settings = &store;
    // Start-up, with OK in the configuration window when it opens.
    const bool first_start = !module1::config_stored();
    if (first_start)
        on_next_modal([](QWidget* d) {
            auto* form = qobject_cast<Configure_Form*>(d);
            QVERIFY(form);
            form->GPIB_address_box->setText("13");
            form->OK_button_Click();
        });
    {
        sorvdemo w;
        QVERIFY(w.MDIForm_Load());
    }
    if (first_start)
        QCOMPARE(tb.prompts.calls[0].title,
                 QString(boxes[0].startsWith("Error") ? "Config File unreadable." : "No Config File found."));
    else
        module1::save_config();  // what OK in the configuration window writes
    QCOMPARE(tb.prompts.boxes(), boxes);

    QCOMPARE(QFile::exists(file_), !written.isEmpty());
    if (!written.isEmpty()) {
        QCOMPARE(contents(file_), written);
        // The next start reads what OK wrote, without a word.
        const QString before = loaded(tb.serial);
        tb.prompts.clear();
        reset_globals();
        tb.serial.set_port(1);
        tb.serial.set_settings("9600,N,8,1");
        module1::load_config();
        QCOMPARE(tb.prompts.boxes(), QStringList());
        QCOMPARE(loaded(tb.serial), before);
    }
    if (boxes.value(0).contains(".unreadable")) {
        const QString kept = file_ + ".unreadable";
        if (kind == "unreadable")
            QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner));
        if (kind == "folder")
            QVERIFY(QFile::exists(kept + "/kept"));
        else
            QCOMPARE(contents(kept), stored);
    }
    if (kind == "folder is a file") {
        QVERIFY(QFileInfo(folder_).isFile());
        QCOMPARE(g().meter_address, 13);  // what OK set holds
        QVERIFY(g().gpib_in_use);
    }
    clear_folder();
}

void StoredConfigTest::failed_write_is_told_once_per_ok()
{
    TestBench tb(TestBench::Link::None);
    tb.settings.refuse_writes = "No space left on device";
    Configure_Form form;
    form.GPIB_address_box->setText("13");
    form.synth_addr_box->setText("5");
    form.OK_button_Click();
    QCOMPARE(tb.prompts.boxes(), QStringList{"Error: No space left on device\r\nThe configuration could not be "
                                             "stored in \"memory\". It holds until Pelmora ends."});
    QCOMPARE(tb.prompts.calls[0].title, QString("Pelmora"));
    QCOMPARE(tb.settings.passes, 1);
    QVERIFY(tb.settings.values.isEmpty());
    // The settings hold for this run.
    QCOMPARE(g().meter_address, 13);
    QVERIFY(g().gpib_in_use);

    // A write that goes through: every key in one pass, no box.
    tb.settings.refuse_writes.clear();
    tb.prompts.clear();
    module1::save_config();
    QVERIFY(tb.prompts.boxes().isEmpty());
    QCOMPARE(tb.settings.passes, 2);
    QCOMPARE(tb.settings.values.size(), 9);
}

QTEST_MAIN(StoredConfigTest)
#include "test_stored_config.moc"
