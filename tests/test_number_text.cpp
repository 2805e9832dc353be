/*
 * Checks the number-text helpers and the box-entry rules while the Qt, C and C++ locales all use
 * "," as decimal point. initTestCase switches the three locales before any test and
 * cleanupTestCase puts back what it saved, so every slot between them runs under the comma
 * locales. Each data slot builds rows that its paired slot fetches and compares. Together the
 * slots show that Str, Format and Val text always uses "." whatever the locale, and that patterns,
 * rounding, padding and the number checks keep the rules the rows spell out.
 */
#include "frame/meter_limits.h"
#include "util/entry_rule.h"
#include "util/number_text.h"

#include <QLocale>
#include <QtTest>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

// A C++ global locale with "," as decimal point, as a German desktop gives.
struct CommaPoint : std::numpunct<char>
{
    // Only the decimal point is overridden; the grouping stays numpunct's empty default, so
    // streams under this locale write no thousands separators.
    char do_decimal_point() const override { return ','; }
};

// Used in rows for values the runtime could not hold, where each helper must write a fixed text
// instead of digits.
const double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestNumberText : public QObject
{
    Q_OBJECT

private:
    // Saved in initTestCase and put back in cleanupTestCase, so the process ends the tests with
    // the locales it started with.
    QLocale saved_qlocale_;
    std::locale saved_std_locale_;
    // Kept as a std::string because the pointer setlocale returns may be overwritten by the later
    // setlocale calls.
    std::string saved_c_locale_;

private slots:
    // Every test runs with Qt, C and C++ locales that use "," as decimal point.
    void initTestCase()
    {
        saved_qlocale_ = QLocale();
        // Queried with nullptr before anything changes, so the name saved is the locale the
        // process started with.
        saved_c_locale_ = std::setlocale(LC_ALL, nullptr);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Falls back to the bare name where the UTF-8 one is not installed; if neither exists the
        // C locale stays as it was.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            std::setlocale(LC_ALL, "de_DE");
        // std::locale::global returns the previous global locale, which is what cleanupTestCase
        // restores; the new locale owns the facet.
        saved_std_locale_ = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    }

    void cleanupTestCase()
    {
        // Undone in reverse order: when the saved C++ locale has a name, std::locale::global also
        // calls setlocale, so the C restore must come after it to win.
        std::locale::global(saved_std_locale_);
        std::setlocale(LC_ALL, saved_c_locale_.c_str());
        QLocale::setDefault(saved_qlocale_);
    }

    // The first two compares prove the comma locales took effect; the numtext lines after them
    // then show the helpers ignore those locales, e.g. Val reads "1,5" as 1 because the comma ends
    // the number.
    void locale_is_active()
    {
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
        std::ostringstream os;
        os << 1.5;
        QCOMPARE(QString::fromStdString(os.str()), QStringLiteral("1,5"));
        QCOMPARE(numtext::str_single(1.5f), QStringLiteral(" 1.5"));
        QCOMPARE(numtext::format(1.5, QStringLiteral("0.00")), QStringLiteral("1.50"));
        QCOMPARE(numtext::val(QStringLiteral("1.5")), 1.5);
        QCOMPARE(numtext::val(QStringLiteral("1,5")), 1.0);
    }

    void str_general_data()
    {
        // single picks the float helpers or the double ones; str is the Str form with a blank for
        // the sign of a non-negative value and no zero before the point, cstr the form without
        // either, e.g. 0.0017 gives " .0017" and "0.0017".
        QTest::addColumn<bool>("single");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("str");
        QTest::addColumn<QString>("cstr");

        // Values sent in instrument commands.
        QTest::newRow("gate width") << true << 0.0017 << " .0017" << "0.0017";
        QTest::newRow("sample delay") << true << 0.005 << " .005" << "0.005";
        QTest::newRow("period") << true << 0.01 << " .01" << "0.01";
        QTest::newRow("0.05") << true << 0.05 << " .05" << "0.05";
        QTest::newRow("-0.5") << true << -0.5 << "-.5" << "-0.5";
        QTest::newRow("20") << true << 20.0 << " 20" << "20";
        QTest::newRow("-50") << true << -50.0 << "-50" << "-50";
        QTest::newRow("1.7") << true << 1.7 << " 1.7" << "1.7";
        QTest::newRow("2.02") << true << 2.02 << " 2.02" << "2.02";
        QTest::newRow("90") << true << 90.0 << " 90" << "90";
        QTest::newRow("zero") << true << 0.0 << " 0" << "0";
        // Negative zero loses its sign in both widths, so it is written like zero.
        QTest::newRow("negative zero single") << true << -0.0 << " 0" << "0";
        QTest::newRow("negative zero double") << false << -0.0 << " 0" << "0";
        // Narrowed to float and written to 7 digits, 0.1 shows as ".1"; the double 0.1+0.2 written
        // to 15 digits shows ".3", not its binary tail.
        QTest::newRow("0.1 single") << true << 0.1 << " .1" << "0.1";
        QTest::newRow("0.1+0.2 double") << false << 0.1 + 0.2 << " .3" << "0.3";
        // A float 0.1 widened to double keeps its binary error, which 15 digits make visible as
        // 0.100000001490116.
        QTest::newRow("single widened") << false << static_cast<double>(0.1f)
                                        << " .100000001490116" << "0.100000001490116";

        // Significant digits.
        QTest::newRow("1/3 single") << true << 1.0 / 3 << " .3333333" << "0.3333333";
        // A double gets 15 significant digits where a single gets 7.
        QTest::newRow("1/3 double") << false << 1.0 / 3 << " .333333333333333" << "0.333333333333333";
        QTest::newRow("-2/3 single") << true << -2.0 / 3 << "-.6666667" << "-0.6666667";
        QTest::newRow("rounds to 7") << true << 1.23456789 << " 1.234568" << "1.234568";

        // Fixed form up to the digit count, E form beyond.
        QTest::newRow("1234567 single") << true << 1234567.0 << " 1234567" << "1234567";
        // 1e7 needs 8 integer digits, more than a single's 7, so it takes the E form with an
        // exponent of at least two digits.
        QTest::newRow("1e7 single") << true << 1e7 << " 1E+07" << "1E+07";
        // The same value as a double fits within 15 digits, so it stays fixed.
        QTest::newRow("123456789 single") << true << 123456789.0 << " 1.234568E+08" << "1.234568E+08";
        QTest::newRow("123456789 double") << false << 123456789.0 << " 123456789" << "123456789";
        QTest::newRow("15 digits double") << false << 123456789012345.0 << " 123456789012345"
                                          << "123456789012345";
        QTest::newRow("1e15 double") << false << 1e15 << " 1E+15" << "1E+15";
        QTest::newRow("1e16 double") << false << 1e16 << " 1E+16" << "1E+16";
        QTest::newRow("-1e100 double") << false << -1e100 << "-1E+100" << "-1E+100";
        // 999999999999999.9 rounds at 15 digits to 1000000000000000, whose 16 digits push it into
        // E form after the rounding.
        QTest::newRow("round up to E") << false << 999999999999999.9 << " 1E+15" << "1E+15";
        QTest::newRow("0.0001 single") << true << 0.0001 << " .0001" << "0.0001";
        // Between 0.0001 and 1e-5 a single leaves fixed form for E form.
        QTest::newRow("1e-5 single") << true << 1e-5 << " 1E-05" << "1E-05";
        QTest::newRow("1.234e-5 single") << true << 1.234e-5 << " 1.234E-05" << "1.234E-05";
        QTest::newRow("1.5e-8 double") << false << 1.5e-8 << " 1.5E-08" << "1.5E-08";
        QTest::newRow("-2.5e-10 double") << false << -2.5e-10 << "-2.5E-10" << "-2.5E-10";
        // The smallest denormal double still prints 15 digits, with a three-digit exponent.
        QTest::newRow("denormal double") << false << 5e-324 << " 4.94065645841247E-324"
                                         << "4.94065645841247E-324";

        // Values the runtime could not hold.
        QTest::newRow("inf") << false << k_inf << " Inf" << "Inf";
        // Infinity and NaN print as words, with the same leading blank or minus as numbers.
        QTest::newRow("-inf") << true << -k_inf << "-Inf" << "-Inf";
        QTest::newRow("nan") << false << k_nan << " NaN" << "NaN";
    }

    void str_general()
    {
        QFETCH(bool, single);
        QFETCH(double, value);
        QFETCH(QString, str);
        QFETCH(QString, cstr);
        // The double column is narrowed to float first, so single rows test what the float holds,
        // not the double typed in the row.
        if (single) {
            const float f = static_cast<float>(value);
            QCOMPARE(numtext::str_single(f), str);
            QCOMPARE(numtext::cstr_single(f), cstr);
        } else {
            QCOMPARE(numtext::str_double(value), str);
            QCOMPARE(numtext::cstr_double(value), cstr);
        }
    }

    void str_integers()
    {
        QCOMPARE(numtext::str_int(16), QStringLiteral(" 16"));
        QCOMPARE(numtext::str_int(0), QStringLiteral(" 0"));
        QCOMPARE(numtext::str_int(-3), QStringLiteral("-3"));
        // The lowest long long is written in full, with no overflow from negating it.
        QCOMPARE(numtext::str_int(std::numeric_limits<long long>::min()),
                 QStringLiteral("-9223372036854775808"));
        QCOMPARE(numtext::cstr_int(16), QStringLiteral("16"));
        QCOMPARE(numtext::cstr_int(-3), QStringLiteral("-3"));
    }

    void format_pattern_data()
    {
        // In a pattern "0" is a digit always shown, "#" one shown only when needed, "," groups
        // thousands between placeholders, "%" multiplies by 100 and other text is copied.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");

        // Halves away from zero, judged on the 15-digit decimal text.
        QTest::newRow("2.675") << 2.675 << "0.00" << "2.68";
        // 1.005 is stored a little below 1.005, but its 15-digit text is 1.00500000000000, so
        // rounding on that text gives 1.01.
        QTest::newRow("1.005") << 1.005 << "0.00" << "1.01";
        QTest::newRow("0.0005") << 0.0005 << "0.000" << "0.001";
        QTest::newRow("-0.0005") << -0.0005 << "0.000" << "-0.001";
        // "0.0#" allows at most two decimals, so 0.125 rounds half away from zero to 0.13.
        QTest::newRow("0.125 to 0.0#") << 0.125 << "0.0#" << "0.13";
        QTest::newRow("2.5 to 0") << 2.5 << "0" << "3";
        QTest::newRow("-2.5 to 0") << -2.5 << "0" << "-3";
        // The carry adds an integer digit beyond what "##0" spells, giving 100.00.
        QTest::newRow("carry to new digit") << 99.995 << "##0.00" << "100.00";
        QTest::newRow("carry 9.9999") << 9.9999 << "0.000" << "10.000";
        QTest::newRow("just below half") << 0.00049999 << "0.000" << "0.000";

        // Negative values that show as zero lose the sign.
        QTest::newRow("-0.0004") << -0.0004 << "0.000" << "0.000";
        // -1e-20 rounds to 0.000, and a result showing as zero drops its minus.
        QTest::newRow("-1e-20") << -1e-20 << "##0.000" << "0.000";
        // With no "0" in the pattern, a value rounding to zero prints nothing at all.
        QTest::newRow("-0.4 #") << -0.4 << "#" << "";
        QTest::newRow("-0.00001 %") << -0.00001 << "#0.00%" << "0.00%";
        QTest::newRow("negative zero") << -0.0 << "0.0" << "0.0";

        // Integer part.
        QTest::newRow("##0.000 half") << 0.5 << "##0.000" << "0.500";
        // "#.00" has no required integer digit, so 0.5 prints as ".50".
        QTest::newRow("#.00 half") << 0.5 << "#.00" << ".50";
        // An integer part longer than the pattern is still written whole, never cut.
        QTest::newRow("##0 overflowing") << 12345.0 << "##0" << "12345";
        QTest::newRow("####0") << 1234.5 << "####0" << "1235";
        QTest::newRow("# of 0") << 0.0 << "#" << "";
        QTest::newRow("# of 0.5") << 0.5 << "#" << "1";
        QTest::newRow("# of 7") << 7.0 << "#" << "7";
        QTest::newRow("0 of 0") << 0.0 << "0" << "0";
        // Pattern output writes 1e20 out in digits, never in E form.
        QTest::newRow("huge") << 1e20 << "##0" << "100000000000000000000";
        QTest::newRow("tiny") << 1e-20 << "0.000" << "0.000";
        QTest::newRow("negative #0.00") << -45.678 << "#0.00" << "-45.68";

        // Decimals: "0" the minimum, "#" more when not zero.
        QTest::newRow("0.0# of 0.05") << 0.05 << "0.0#" << "0.05";
        QTest::newRow("0.0# of 0.1") << 0.1 << "0.0#" << "0.1";
        // Optional "#" decimals drop trailing zeros but the "0" ones stay, so 0.1 gives "0.1" and
        // 1 gives "1.0".
        QTest::newRow("0.0# of 1") << 1.0 << "0.0#" << "1.0";
        QTest::newRow("#0.0# of -2.5") << -2.5 << "#0.0#" << "-2.5";
        QTest::newRow("##0.0000## of 0.0017") << 0.0017 << "##0.0000##" << "0.0017";
        QTest::newRow("##0.0000## of 0.005") << 0.005 << "##0.0000##" << "0.0050";
        // Six decimals at most: 0.12345678 rounds to 0.123457.
        QTest::newRow("##0.0000## rounds") << 0.12345678 << "##0.0000##" << "0.123457";
        QTest::newRow("##0.000## of 1.5") << 1.5 << "##0.000##" << "1.500";
        QTest::newRow("##0.00# of -12.3456") << -12.3456 << "##0.00#" << "-12.346";
        QTest::newRow("##0.00# of -12.3") << -12.3 << "##0.00#" << "-12.30";
        QTest::newRow("#0.0000") << 0.001 << "#0.0000" << "0.0010";
        // -1/1024 is -0.0009765625, which rounds away from zero to -0.001; not showing as zero, it
        // keeps its sign.
        QTest::newRow("#0.000") << -1.0 / 1024 << "#0.000" << "-0.001";
        QTest::newRow("###0.0") << 123.456 << "###0.0" << "123.5";
        QTest::newRow("###0.000") << 10.00049 << "###0.000" << "10.000";
        QTest::newRow("###0.00") << 3.14159 << "###0.00" << "3.14";
        // 0.05 with one decimal rounds half up to 0.1.
        QTest::newRow("0.0") << 0.05 << "0.0" << "0.1";

        // Percent multiplies the decimal text by 100.
        QTest::newRow("% 0.123456") << 0.123456 << "##0.00##%" << "12.3456%";
        // The 100 is applied to the decimal text, so 0.5 gives "50.00%" with the two required
        // decimals.
        QTest::newRow("% 0.5") << 0.5 << "##0.00##%" << "50.00%";
        QTest::newRow("% 1") << 1.0 << "##0.00##%" << "100.00%";
        // 0.0000005 becomes 0.00005 percent, and the fourth decimal's half rounds up to 0.0001%.
        QTest::newRow("% half of last") << 0.0000005 << "##0.00##%" << "0.0001%";
        QTest::newRow("% 1/3") << 1.0 / 3 << "##0.00##%" << "33.3333%";
        QTest::newRow("#0.00% 0.123") << 0.123 << "#0.00%" << "12.30%";
        QTest::newRow("#0.00% half") << 0.00005 << "#0.00%" << "0.01%";

        // Thousands grouping.
        QTest::newRow("group 1234567") << 1234567.0 << "###,###,###,###" << "1,234,567";
        // An all-"#" grouped pattern prints nothing for zero.
        QTest::newRow("group 0") << 0.0 << "###,###,###,###" << "";
        QTest::newRow("group 999") << 999.0 << "###,###,###,###" << "999";
        QTest::newRow("group 1000") << 1000.0 << "###,###,###,###" << "1,000";
        QTest::newRow("group wide") << 123456789012345.0 << "###,###,###,###" << "123,456,789,012,345";
        // 1234567890123456 keeps only 15 significant digits, 123456789012346, so the last group
        // becomes 460.
        QTest::newRow("group wider") << 1234567890123456.0 << "###,###,###,###" << "1,234,567,890,123,460";
        QTest::newRow("group negative") << -1234.5 << "###,###,###,###" << "-1,235";

        // Literal text around the number.
        QTest::newRow("dBm") << -45.0625 << "##0.000dBm" << "-45.063dBm";
        QTest::newRow("blank dBm") << -3.5 << "##0.000 dBm" << "-3.500 dBm";
        QTest::newRow("KHz") << 12.3456 << "###0.00KHz" << "12.35KHz";
        QTest::newRow("leading blank") << 5.5 << " #0.0#" << " 5.5";
        // The minus goes in front of the pattern's leading blank, giving "- 5.5".
        QTest::newRow("leading blank negative") << -5.5 << " #0.0#" << "- 5.5";
        // A backslash makes the next pattern character literal, so "\\#0" writes "#" then the
        // digit.
        QTest::newRow("escaped") << 5.0 << "\\#0" << "#5";
        QTest::newRow("quoted") << 1.5 << "0.0\" dB\"" << "1.5 dB";
        // A comma with no digit placeholder after it is literal text, not grouping.
        QTest::newRow("comma not between digits") << 2.0 << "0.0," << "2.0,";

        // Degenerate input.
        QTest::newRow("empty pattern") << 0.05 << "" << "0.05";
        // Infinity and NaN ignore the pattern and print as words.
        QTest::newRow("inf") << k_inf << "###0.00" << "Inf";
        QTest::newRow("nan") << k_nan << "###0.00" << "NaN";
    }

    void format_pattern()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(numtext::format(value, pattern), expected);
    }

    // A single is written to 7 digits before rounding, so the decimal it was
    // typed as decides, not its binary value.
    void format_single_precision()
    {
        // 2.675f is 2.67499995... in binary: written to 7 digits it reads 2.675000 and rounds to
        // 2.68, but widened to double its 15 digits round down to 2.67.
        QCOMPARE(numtext::format_single(2.675f, QStringLiteral("0.00")), QStringLiteral("2.68"));
        QCOMPARE(numtext::format(static_cast<double>(2.675f), QStringLiteral("0.00")), QStringLiteral("2.67"));
        // 0.005f is just below 0.005 in binary, so the double path gives 0.00 and the single path
        // 0.01.
        QCOMPARE(numtext::format_single(0.005f, QStringLiteral("#0.00")), QStringLiteral("0.01"));
        QCOMPARE(numtext::format(static_cast<double>(0.005f), QStringLiteral("#0.00")), QStringLiteral("0.00"));
        QCOMPARE(numtext::format_single(0.05f, QStringLiteral("0.0#")), QStringLiteral("0.05"));
        // -1e-9 rounds to 0.000 and, showing as zero, loses the sign.
        QCOMPARE(numtext::format_single(-1e-9f, QStringLiteral("##0.000")), QStringLiteral("0.000"));
    }

    void val_text_data()
    {
        // Val reads the leading number and stops at the first character that cannot continue it;
        // text with no number gives 0.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("expected");

        QTest::newRow("empty") << QByteArray() << 0.0;
        QTest::newRow("letters") << QByteArray("abc") << 0.0;
        // A letter before the number stops the read at once, so the whole reply reads as 0.
        QTest::newRow("reply prefix") << QByteArray("R-12.345 dBm") << 0.0;
        QTest::newRow("unit after") << QByteArray(" 12.5dBm") << 12.5;
        QTest::newRow("negative") << QByteArray("-50") << -50.0;
        QTest::newRow("exponent") << QByteArray("1e3") << 1000.0;
        // D marks an exponent the same as E.
        QTest::newRow("D exponent") << QByteArray("1d2") << 100.0;
        QTest::newRow("signed exponent") << QByteArray("  -.25E+2x") << -25.0;
        QTest::newRow("point first") << QByteArray(".5") << 0.5;
        QTest::newRow("plus") << QByteArray("+3") << 3.0;
        QTest::newRow("comma stops") << QByteArray("1,5") << 1.0;
        QTest::newRow("line end") << QByteArray("2.02\n") << 2.02;
        QTest::newRow("carriage return stops") << QByteArray("12\r34") << 12.0;
        // Blanks between digits are skipped: the digits 1615 and 198 join as 1615198 and the read
        // stops at "t".
        QTest::newRow("blanks inside") << QByteArray(" 1615 198th Street") << 1615198.0;
        QTest::newRow("tabs and sign") << QByteArray("\t- 5") << -5.0;
        // An exponent marker with no digits after it is dropped and the mantissa kept.
        QTest::newRow("lone exponent") << QByteArray("1.5e") << 1.5;
        QTest::newRow("exponent sign only") << QByteArray("1e+") << 1.0;
        QTest::newRow("second point") << QByteArray("1.2.3") << 1.2;
        // A second sign before any digit leaves no number, so the result is 0.
        QTest::newRow("double sign") << QByteArray("--3") << 0.0;
        QTest::newRow("point only") << QByteArray(".") << 0.0;
        QTest::newRow("sign only") << QByteArray("-") << 0.0;
        // A NUL ends the text even inside the byte array's length.
        QTest::newRow("NUL stops") << QByteArray("12\0" "34", 5) << 12.0;
        QTest::newRow("NUL first") << QByteArray("\0" "5", 2) << 0.0;
        QTest::newRow("entry box") << QByteArray("0.0017") << 0.0017;

        // Radix prefixes: 16-bit, then 32-bit signed, as the runtime.
        QTest::newRow("&H10") << QByteArray("&H10") << 16.0;
        QTest::newRow("&h1f") << QByteArray("&h1f") << 31.0;
        QTest::newRow("&HFFFF") << QByteArray("&HFFFF") << -1.0;
        QTest::newRow("&H8000") << QByteArray("&H8000") << -32768.0;
        QTest::newRow("&HFFFF&") << QByteArray("&HFFFF&") << 65535.0;
        QTest::newRow("&H10000") << QByteArray("&H10000") << 65536.0;
        QTest::newRow("&HFFFFFFFF") << QByteArray("&HFFFFFFFF") << -1.0;
        // Past 32 bits the digits are kept as an unsigned value, 4294967296.
        QTest::newRow("&H100000000") << QByteArray("&H100000000") << 4294967296.0;
        QTest::newRow("&O17") << QByteArray("&O17") << 15.0;
        // 8 is not an octal digit, so nothing is read.
        QTest::newRow("&O8") << QByteArray("&O8") << 0.0;
        QTest::newRow("&H alone") << QByteArray("&H") << 0.0;
        QTest::newRow("& alone") << QByteArray("&") << 0.0;
        QTest::newRow("&X") << QByteArray("&X1") << 0.0;
        // Forty F's saturate at the largest unsigned long long instead of wrapping.
        QTest::newRow("hex overflow") << QByteArray("&H" + QByteArray(40, 'F'))
                                      << static_cast<double>(std::numeric_limits<unsigned long long>::max());

        // Out of range: clamped, never inf.
        QTest::newRow("overflow") << QByteArray("1e400") << DBL_MAX;
        QTest::newRow("negative overflow") << QByteArray("-1e400") << -DBL_MAX;
        QTest::newRow("long exponent") << QByteArray("1e99999999999999999999999") << DBL_MAX;
        // Values below the smallest denormal read as zero.
        QTest::newRow("underflow") << QByteArray("1e-400") << 0.0;
        QTest::newRow("long negative exponent") << QByteArray("5e-99999999999999999999999") << 0.0;
        QTest::newRow("zero with exponent") << QByteArray("0e99999") << 0.0;
        // The fraction is 1e-400 and the exponent 1e400; they cancel to 1 rather than giving 0 or
        // infinity.
        QTest::newRow("long fraction") << QByteArray("0." + QByteArray(399, '0') + "1e400") << 1.0;
        QTest::newRow("long integer") << QByteArray("1" + QByteArray(400, '0') + "e-400") << 1.0;
        // A 401-digit integer clamps to the largest finite double.
        QTest::newRow("long integer overflow") << QByteArray("1" + QByteArray(400, '0')) << DBL_MAX;
    }

    void val_text()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, expected);
        // Both overloads must agree, since Latin-1 bytes and the string made from them hold the
        // same characters.
        const double from_bytes = numtext::val(text);
        const double from_string = numtext::val(QString::fromLatin1(text));
        QCOMPARE(from_bytes, expected);
        QCOMPARE(from_string, expected);
        QVERIFY(std::isfinite(from_bytes));
        // A zero result must be positive zero; only rows expecting a negative value may set the
        // sign bit.
        QVERIFY(!std::signbit(from_bytes) || expected < 0);
    }

    void val_edges()
    {
        // A negative zero in the text still reads back as positive zero.
        QVERIFY(!std::signbit(numtext::val("-0")));
        QVERIFY(!std::signbit(numtext::val("-0.000e5")));
        // A null pointer and a null QString both read as 0.
        QCOMPARE(numtext::val(static_cast<const char*>(nullptr)), 0.0);
        QCOMPARE(numtext::val(QString()), 0.0);
        QCOMPARE(numtext::val(QStringLiteral("\u00BD5")), 0.0); // non-Latin characters stop
        // Str output reads back as the value it shows.
        QCOMPARE(numtext::val(numtext::str_single(0.0017f)), 0.0017);
        QCOMPARE(numtext::val(numtext::str_double(-1.5e-8)), -1.5e-8);
        // 123456789 is 123456792 as a float, written " 1.234568E+08", so it reads back as
        // 123456800.
        QCOMPARE(numtext::val(numtext::str_single(123456789.0f)), 123456800.0);
    }

    void round_to_integer_data()
    {
        QTest::addColumn<double>("value");
        // cint and clng round halves to even and clamp to the 16-bit and 32-bit signed ranges; fix
        // drops the fraction toward zero and int_floor rounds down, both saturating at long long's
        // limits; NaN gives 0 in all four.
        QTest::addColumn<int>("cint");
        QTest::addColumn<long long>("clng");
        QTest::addColumn<long long>("fix");
        QTest::addColumn<long long>("int_floor");

        QTest::newRow("0.5") << 0.5 << 0 << 0LL << 0LL << 0LL;
        QTest::newRow("1.5") << 1.5 << 2 << 2LL << 1LL << 1LL;
        // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4.
        QTest::newRow("2.5") << 2.5 << 2 << 2LL << 2LL << 2LL;
        QTest::newRow("3.5") << 3.5 << 4 << 4LL << 3LL << 3LL;
        // -0.5 goes to 0 for cint, clng and fix but to -1 for int_floor.
        QTest::newRow("-0.5") << -0.5 << 0 << 0LL << 0LL << -1LL;
        QTest::newRow("-1.5") << -1.5 << -2 << -2LL << -1LL << -2LL;
        QTest::newRow("-2.5") << -2.5 << -2 << -2LL << -2LL << -3LL;
        QTest::newRow("2.4999") << 2.4999 << 2 << 2LL << 2LL << 2LL;
        QTest::newRow("2.5000001") << 2.5000001 << 3 << 3LL << 2LL << 2LL;
        QTest::newRow("-2.7") << -2.7 << -3 << -3LL << -2LL << -3LL;
        QTest::newRow("32767.4") << 32767.4 << 32767 << 32767LL << 32767LL << 32767LL;
        // 32767.5 rounds to even 32768, which cint clamps to 32767 while clng keeps it.
        QTest::newRow("32767.5") << 32767.5 << 32767 << 32768LL << 32767LL << 32767LL;
        QTest::newRow("-32768.5") << -32768.5 << -32768 << -32768LL << -32768LL << -32769LL;
        QTest::newRow("40000") << 40000.0 << 32767 << 40000LL << 40000LL << 40000LL;
        QTest::newRow("-40000") << -40000.0 << -32768 << -40000LL << -40000LL << -40000LL;
        QTest::newRow("3e9") << 3e9 << 32767 << 2147483647LL << 3000000000LL << 3000000000LL;
        QTest::newRow("-3e9") << -3e9 << -32768 << -2147483648LL << -3000000000LL << -3000000000LL;
        QTest::newRow("1e30") << 1e30 << 32767 << 2147483647LL << std::numeric_limits<long long>::max()
                              << std::numeric_limits<long long>::max();
        QTest::newRow("-inf") << -k_inf << -32768 << -2147483648LL << std::numeric_limits<long long>::min()
                              << std::numeric_limits<long long>::min();
        QTest::newRow("nan") << k_nan << 0 << 0LL << 0LL << 0LL;
    }

    void round_to_integer()
    {
        QFETCH(double, value);
        QFETCH(int, cint);
        QFETCH(long long, clng);
        QFETCH(long long, fix);
        QFETCH(long long, int_floor);
        QCOMPARE(numtext::cint(value), cint);
        // The cast lets clng's result compare with the long long column whatever its own integer
        // type.
        QCOMPARE(static_cast<long long>(numtext::clng(value)), clng);
        QCOMPARE(numtext::fix(value), fix);
        QCOMPARE(numtext::int_floor(value), int_floor);
    }

    void pad_right()
    {
        // The command is built as the program sends it, the value coming from str_single with its
        // leading blank.
        const QString cmd = QStringLiteral("GRPRD") + numtext::str_single(0.01f);
        const QString padded = numtext::pad_right(cmd, 30);
        QCOMPARE(padded.size(), 30);
        QCOMPARE(padded, QStringLiteral("GRPRD .01") + QString(21, QLatin1Char(' ')));
        // A longer text is cut to the width; a zero or negative width gives an empty string, and
        // an empty text becomes all blanks.
        QCOMPARE(numtext::pad_right(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
        QCOMPARE(numtext::pad_right(QStringLiteral("abc"), 3), QStringLiteral("abc"));
        QCOMPARE(numtext::pad_right(QStringLiteral("abc"), 0), QString());
        QCOMPARE(numtext::pad_right(QStringLiteral("abc"), -4), QString());
        QCOMPARE(numtext::pad_right(QString(), 2), QStringLiteral("  "));
    }

    void well_formed_numbers()
    {
        // Sign, a point with digits on either side, a signed exponent and leading zeros are all
        // accepted.
        for (const char* yes : {"2", "-10.00", "+.5", "5.", "1e-3", "2.5E+09", "0", "007"})
            QVERIFY2(numtext::is_well_formed_number(QString::fromUtf8(yes)), yes);
        // Half-typed, several numbers or commands, words, blanks, overflow, other scripts' digits.
        for (const char* no : {"", "-", ".", "+-1", "1.2.3", "1e", "1e+", "e5", "1;*RST", "1,5", " 2", "2 ",
                               "abc", "nan", "inf", "1e999", "-1e400", "1d3", "&H10", "\u0663", "\uff11"})
            QVERIFY2(!numtext::is_well_formed_number(QString::fromUtf8(no)), no);
    }

    // What a box may send: trimmed text, one number a single holds, within the limits of its kind as the
    // windows ship them.
    void box_text_sent_to_an_instrument()
    {
        using namespace meter_limits;
        // Default limits, used by rows that test only the text and the single's range.
        const entry::Limits any{};
        const QString digits = QStringLiteral("0.") + QString(22, u'0') + QStringLiteral("1");
        const struct {
            QString text;
            const entry::Limits& limits;
            // Accepted text is compared exactly: it is only trimmed, so "1E+02" and "0e-400" go
            // out as typed. The rows show nonzero values below a single's smallest normal
            // magnitude, such as 1e-40, being refused, and steps refusing any fraction.
            const char* sent;  // nullptr: refused
        } rows[] = {
            {" 2", any, "2"},          {"2 ", any, "2"},           {"0.5\t", any, "0.5"},      {"\t-5 ", any, "-5"},
            {"  ", any, nullptr},      {"1 2", any, nullptr},      {"1e39", any, nullptr},     {"-1e39", any, nullptr},
            {"0", any, "0"},           {"0e-400", any, "0e-400"},  {"1e-400", any, nullptr},   {"1e-46", any, nullptr},
            {"-1e-40", any, nullptr},  {"1e-37", any, "1e-37"},    {digits, any, nullptr},     {"0000000000000000000001", any, "0000000000000000000001"},
            {"-5", kSeconds, nullptr}, {"0", kSeconds, nullptr},   {"1e-3", kSeconds, "1e-3"}, {"1000.5", kSeconds, nullptr},
            {"-50", kTriggerLevelDbm, "-50"}, {"-50.1", kTriggerLevelDbm, nullptr}, {"25", kTriggerLevelDbm, "25"},
            {"-150", kGeneratorLevelDbm, "-150"}, {"-151", kGeneratorLevelDbm, nullptr}, {"55", kGeneratorLevelDbm, nullptr},
            {"110", kFrequencyGhz, "110"}, {"110.1", kFrequencyGhz, nullptr}, {"1e-44", kFrequencyGhz, nullptr},
            {"50", kSweepSteps, "50"}, {"2.5", kSweepSteps, nullptr}, {"0.5", kSweepSteps, nullptr},
            {"1e-300", kSweepSteps, nullptr}, {"1E+02", kSweepSteps, "1E+02"},
        };
        for (const auto& r : rows) {
            const auto got = entry::sendable(r.text, r.limits);
            // Refused rows compare with an empty string; the next check separates a refusal from
            // an accepted text that is empty.
            QCOMPARE(got ? got->text : QString(), QString::fromUtf8(r.sent));
            QVERIFY2(bool(got) == (r.sent != nullptr), qPrintable(r.text));
        }
        // Worked-out values written as singles; ranges only with the start below the stop as singles.
        QVERIFY(entry::fits_single(8e-3, kCollectionPeriodMs) && entry::fits_single(0));
        // 8000 lies outside the collection period's limits, and 8e-38 too small for them.
        QVERIFY(!entry::fits_single(8e-38, kCollectionPeriodMs) && !entry::fits_single(8000, kCollectionPeriodMs));
        QVERIFY(!entry::fits_single(1e39) && !entry::fits_single(std::nan("")) && !entry::fits_single(1e-40));
        QVERIFY(entry::sendable_range(" 1", "2 ", kFrequencyGhz));
        // A range with start equal to or above the stop is refused.
        QVERIFY(!entry::sendable_range("2", "2", kFrequencyGhz) && !entry::sendable_range("20", "10"));
        // 0.1 and 0.100000001 become the same single, so the start is not below the stop once
        // written as singles.
        QVERIFY(!entry::sendable_range("0.1", "0.100000001"));
    }
};

// No QApplication is made: the tests use only locales and text, no widgets or events.
QTEST_APPLESS_MAIN(TestNumberText)
#include "test_number_text.moc"
