// The environment every test binary runs in, whatever the desktop it is started from exports: set before
// main(), so before Qt or fontconfig read it, whether ctest or a developer starts the binary.
// - the offscreen platform (its options kept: a test that runs itself again passes a screen size);
// - no scaling: a desktop's scale factors and font DPI change every size and every grab;
// - no theme, style or font folder of the desktop's;
// - the fonts setup.sh installs, alone, through a fontconfig file of the tests' own, whatever
//   FONTCONFIG_FILE says: other fonts set other widths.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern char** environ;

namespace {

constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu";

bool desktop_variable(const QByteArray& name)
{
    if (!name.startsWith("QT_"))
        return false;
    for (const char* part : {"SCALE", "DPI", "PIXEL_RATIO"})
        if (name.contains(part))
            return true;
    for (const char* exact : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_QPA_FONTDIR"})
        if (name == exact)
            return true;
    return false;
}

void drop_desktop_variables()
{
    QList<QByteArray> names;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        const QByteArray name = text.left(text.indexOf('='));
        if (desktop_variable(name))
            names << name;
    }
    for (const char* fontconfig : {"FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        names << fontconfig;
    for (const QByteArray& name : names)
        ::unsetenv(name.constData());
}

// The rendering a Debian desktop's fontconfig sets by default (slight hinting, grey antialiasing, no
// hinting of DejaVu below 7.5 px), the generic families on DejaVu, and DejaVu Sans for any other name.
QByteArray fonts_conf(const QString& cache)
{
    const QByteArray families[][2] = {
        {"monospace", "DejaVu Sans Mono"}, {"sans-serif", "DejaVu Sans"},
        {"Sans Serif", "DejaVu Sans"},     {"serif", "DejaVu Serif"},
    };
    QByteArray conf = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                      "<fontconfig>\n";
    conf += QByteArray("  <dir>") + kFontFolder + "</dir>\n";
    conf += "  <cachedir>" + cache.toHtmlEscaped().toUtf8() + "</cachedir>\n";
    conf += "  <match target=\"pattern\">\n"
            "    <edit name=\"antialias\" mode=\"append\"><bool>true</bool></edit>\n"
            "    <edit name=\"hintstyle\" mode=\"append\"><const>hintslight</const></edit>\n"
            "    <edit name=\"lcdfilter\" mode=\"append\"><const>lcddefault</const></edit>\n"
            "  </match>\n"
            "  <match target=\"font\">\n"
            "    <test name=\"pixelsize\" compare=\"less\"><double>7.5</double></test>\n"
            "    <edit name=\"hinting\"><bool>false</bool></edit>\n"
            "  </match>\n";
    for (const auto& [generic, font] : families)
        conf += "  <alias binding=\"same\"><family>" + generic + "</family><prefer><family>" + font +
                "</family></prefer></alias>\n";
    conf += "  <match target=\"pattern\">\n"
            "    <edit name=\"family\" mode=\"append_last\"><string>DejaVu Sans</string></edit>\n"
            "  </match>\n"
            "</fontconfig>\n";
    return conf;
}

// Where the fontconfig file and its cache go: the run's folder under ctest, else a folder of this process's.
QString fonts_folder()
{
    const QString run = qEnvironmentVariable("PELMORA_TEST_RUN_DIR");
    if (!run.isEmpty())
        return run + QStringLiteral("/fontconfig");
    static std::unique_ptr<QTemporaryDir> own;
    own = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pelmora-test-fonts-XXXXXX"));
    return own->isValid() ? own->path() : QString();
}

void pin_fonts()
{
    if (!QFile::exists(QString::fromLatin1(kFontFolder) + QStringLiteral("/DejaVuSans.ttf"))) {
        std::fprintf(stderr, "tests: %s lacks the DejaVu fonts (fonts-dejavu-core): the desktop's fonts are used\n",
                     kFontFolder);
        return;
    }
    const QString folder = fonts_folder();
    if (folder.isEmpty() || !QDir().mkpath(folder + QStringLiteral("/cache"))) {
        std::fprintf(stderr, "tests: no folder for the tests' fontconfig file: the desktop's fonts are used\n");
        return;
    }
    QSaveFile file(folder + QStringLiteral("/fonts.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(fonts_conf(folder + QStringLiteral("/cache"))) < 0 ||
        !file.commit()) {
        std::fprintf(stderr, "tests: the tests' fontconfig file cannot be written: the desktop's fonts are used\n");
        return;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file.fileName()));
}

bool pin_test_environment()
{
    drop_desktop_variables();
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pin_fonts();
    return true;
}

[[maybe_unused]] const bool pinned = pin_test_environment();

}  // namespace
